#include <gtest/gtest.h>

#include "json_body.hpp"

namespace {

std::string failure(const std::function<void()>& f) {
    try {
        f();
    } catch (const ApiError& e) {
        EXPECT_EQ(e.status, 400);
        return e.what();
    }
    return "no failure";
}

}  // namespace

TEST(JsonBody, BodiesMustBeJsonObjects) {
    EXPECT_TRUE(parse_object("").is_object());
    EXPECT_TRUE(parse_object("  ").is_object());
    EXPECT_EQ(failure([] { parse_object("{\"a\":"); }), "The request body is not valid JSON");
    EXPECT_EQ(failure([] { parse_object("[1]"); }), "The request body must be a JSON object");
    EXPECT_EQ(failure([] { parse_object("\"text\""); }), "The request body must be a JSON object");
}

TEST(JsonBody, FailuresNameTheField) {
    const json b = json::parse(R"({"n": 3, "s": "x", "f": 2.5, "nul": null, "list": [1]})");
    EXPECT_EQ(failure([&] { require_string(b, "email"); }), "email is required");
    EXPECT_EQ(failure([&] { require_string(b, "nul"); }), "nul is required");
    EXPECT_EQ(failure([&] { require_string(b, "n"); }), "n must be a string");
    EXPECT_EQ(failure([&] { require_integer(b, "f"); }), "f must be a whole number");
    EXPECT_EQ(failure([&] { require_array(b, "s"); }), "s must be a list");
    EXPECT_EQ(failure([&] { require_object(b, "list"); }), "list must be an object");
    EXPECT_EQ(failure([&] { optional_bool(b, "s"); }), "s must be true or false");
    EXPECT_EQ(require_integer(b, "n"), 3);
    EXPECT_FALSE(optional_string(b, "missing"));
}

TEST(JsonBody, IdsAcceptNumbersAndTheirDecimalText) {
    EXPECT_EQ(id_value(json(12)), 12);
    EXPECT_EQ(id_value(json("12")), 12);
    EXPECT_EQ(id_value(json(" 12 ")), 12);
    EXPECT_EQ(id_value(json(12.0)), 12);
    for (const auto& bad : {json("12a"), json("1; DROP TABLE quizzes"), json(""), json(1.5),
                            json(true), json::array()}) {
        EXPECT_FALSE(id_value(bad)) << bad.dump();
    }
}

TEST(JsonBody, EmailAddressesAreTrimmedAndLowerCased) {
    EXPECT_EQ(normalise_email(json{{"email", "  Ada@Example.COM "}}, "email"), "ada@example.com");
    for (const char* bad : {"", "ada", "ada@", "@example.com", "ada@example", "a b@example.com",
                            "ada@@example.com", "ada@example.com."}) {
        EXPECT_EQ(failure([&] {
                      normalise_email(json{{"email", bad}}, "email");
                  }),
                  "email must be an e-mail address")
            << bad;
    }
}
