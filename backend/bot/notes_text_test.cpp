// Reading notes: which pages of a long PDF are read, a PDF's text and failures, a photo's text.
#include "bot/notes_text.hpp"

#include <gtest/gtest.h>

#include "bot/test_documents.hpp"

TEST(NotesText, ReadsTheFirstPagesAndASpreadOfTheRest) {
    EXPECT_TRUE(notes::pages_to_read(0).empty());
    const auto few = notes::pages_to_read(12);
    ASSERT_EQ(few.size(), 12u);
    EXPECT_EQ(few.back(), 11);
    EXPECT_EQ(notes::pages_to_read(30).size(), 30u);
    for (const int total : {31, 50, 400}) {
        SCOPED_TRACE(total);
        const auto pages = notes::pages_to_read(total);
        ASSERT_EQ(pages.size(), 30u);
        for (int i = 0; i < 15; ++i) {
            EXPECT_EQ(pages[static_cast<std::size_t>(i)], i);
        }
        for (std::size_t i = 1; i < pages.size(); ++i) {
            EXPECT_LT(pages[i - 1], pages[i]);
        }
        EXPECT_LT(pages.back(), total);
        // The spread reaches the end of the document, not just the pages after the first 15.
        EXPECT_GE(pages.back(), total - (total - 15) / 15 - 1);
    }
}

TEST(NotesText, ReadsAPdfsPagesAndTitle) {
    const notes::Pdf pdf(test_documents::pdf(
        {"Osmosis is the movement of water through a selectively permeable membrane.", "",
         "Diffusion needs no energy from the cell."},
        "Biology notes"));
    ASSERT_EQ(pdf.pages(), 3);
    EXPECT_NE(pdf.page_text(0).find("selectively permeable membrane"), std::string::npos)
        << pdf.page_text(0);
    EXPECT_EQ(pdf.page_text(1).find_first_not_of(" \n\r\f"), std::string::npos);
    EXPECT_NE(pdf.page_text(2).find("Diffusion needs no energy"), std::string::npos);
    EXPECT_EQ(pdf.title(), "Biology notes");
}

TEST(NotesText, ABadPdfFailsWithAReason) {
    const std::string good = test_documents::pdf({"A page of notes."});
    for (const std::string& bytes :
         {std::string("Hello, not a PDF"), std::string("%PDF-1.4\nnothing else here"),
          good.substr(0, 40)}) {
        try {
            notes::Pdf pdf(bytes);
            // A file that opens must at least say it has no pages to read.
            EXPECT_EQ(pdf.pages(), 0) << bytes.substr(0, 20);
        } catch (const notes::NotesError& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
        }
    }
    EXPECT_THROW(notes::Pdf("Hello, not a PDF"), notes::NotesError);
}

TEST(NotesText, ReadsThePhotoOfAPage) {
    if (!notes::ocr_available()) {
        EXPECT_THROW(notes::image_text(test_documents::png("Osmosis")), notes::NotesError);
        GTEST_SKIP() << "no text recognition on this machine";
    }
    const std::string text = notes::image_text(
        test_documents::png("Osmosis is the movement of water through a selectively permeable "
                            "membrane from a dilute solution to a concentrated one."));
    for (const char* word : {"Osmosis", "movement", "water", "permeable", "membrane"}) {
        EXPECT_NE(text.find(word), std::string::npos) << word << " in: " << text;
    }
    EXPECT_THROW(notes::image_text("not an image at all"), notes::NotesError);
}
