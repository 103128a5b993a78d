// Reading upload bodies: fields and files by name, bytes kept exactly, malformed bodies refused.
#include "multipart.hpp"

#include <gtest/gtest.h>

TEST(Multipart, ReadsFieldsAndFilesWithTheirBytesExactly) {
    // A file whose bytes hold line breaks and a near-delimiter must come back whole.
    const std::string pdf = std::string("%PDF-1.4\r\n--xyz not the end\r\n\0\xff", 30) + "%%EOF";
    const std::string body =
        "preamble to ignore\r\n--xyz\r\n"
        "Content-Disposition: form-data; name=\"pdf\"; filename=\"notes.pdf\"\r\n"
        "Content-Type: application/pdf\r\n\r\n" +
        pdf +
        "\r\n--xyz\r\n"
        "Content-Disposition: form-data; name=count\r\n\r\n"
        "10\r\n--xyz--\r\n";
    for (const char* type : {"multipart/form-data; boundary=xyz",
                             "multipart/form-data; charset=utf-8; boundary=\"xyz\""}) {
        const auto parts = parse_multipart(type, body);
        ASSERT_TRUE(parts) << type;
        ASSERT_EQ(parts->size(), 2u);
        EXPECT_EQ((*parts)[0].name, "pdf");
        EXPECT_EQ((*parts)[0].filename, "notes.pdf");
        EXPECT_EQ((*parts)[0].content_type, "application/pdf");
        EXPECT_EQ((*parts)[0].body, pdf);
        EXPECT_EQ((*parts)[1].name, "count");
        EXPECT_EQ((*parts)[1].filename, "");
        EXPECT_EQ((*parts)[1].body, "10");
    }
}

TEST(Multipart, RefusesWhatIsNotAWholeBody) {
    const std::string part = "--b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx";
    struct Case {
        const char* type;
        std::string body;
    };
    for (const Case& c : {
             Case{"multipart/form-data", part + "\r\n--b--"},                   // no boundary
             Case{"multipart/form-data; boundary=", part + "\r\n--b--"},        // an empty one
             Case{"multipart/form-data; boundary=b", part},                     // cut short
             Case{"multipart/form-data; boundary=b", "--b\r\n\r\nx\r\n--b--"},  // no name
             Case{"multipart/form-data; boundary=b", "no delimiter at all"},
             Case{
                 "multipart/form-data; boundary=b",
                 "--b\r\nContent-Disposition: form-data; name=\"a\"\r\nx\r\n--b--"},  // no head end
         }) {
        EXPECT_FALSE(parse_multipart(c.type, c.body)) << c.type << " / " << c.body;
    }
    // No parts at all is a whole (empty) form.
    const auto empty = parse_multipart("multipart/form-data; boundary=b", "--b--\r\n");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}
