/*
 * Tests the readers of request bodies, ids, query values and e-mail addresses against the errors
 * they throw. The `failure` helper runs one call, checks that it threw an `ApiError` with status
 * 400, and hands that error back. Each test then compares the error's code, its `field` and its
 * exact message, and expects `developer_words` to find nothing in the message, since the message
 * is shown to the student.
 */
#include <gtest/gtest.h>

#include "json_body.hpp"
#include "student_text.hpp"

namespace {

// Returns the thrown `ApiError`. When `f` throws nothing, it returns an error with status 0 and
// the message "no failure", which matches no expected code or message, so the case fails instead
// of passing silently. Exceptions of any other type are not caught and fail the test.
ApiError failure(const std::function<void()>& f) {
    try {
        f();
    } catch (const ApiError& e) {
        EXPECT_EQ(e.status, 400);
        return e;
    }
    return ApiError(0, "no failure");
}

}  // namespace

// Empty and whitespace-only bodies both come back as an empty object. Truncated JSON, a top-level
// array and a bare string are each refused as INVALID_JSON.
TEST(JsonBody, BodiesMustBeJsonObjects) {
    EXPECT_TRUE(parse_object("").is_object());
    EXPECT_TRUE(parse_object("  ").is_object());
    for (const char* body : {"{\"a\":", "[1]", "\"text\""}) {
        const ApiError e = failure([&] { parse_object(body); });
        EXPECT_EQ(e.code, "INVALID_JSON") << body;
        EXPECT_EQ(developer_words(e.what()), std::vector<std::string>{}) << e.what();
    }
}

// Each refusal names the field for the app and tells the student, in the field's own words,
// what to do: type it, choose it, or send again; a range only where it is an amount they see.
TEST(JsonBody, FailuresNameTheFieldAndTellTheStudentWhatToDo) {
    // One body holds a wrong-typed value for each reader: a number where text is read, a fraction
    // where a whole number is read, null, a list where an object is read, blank text, and
    // non-numeric id text. Fields the body lacks, such as subjectId and events, test the missing
    // case.
    const json b =
        json::parse(R"({"phone": 3, "score": 2.5, "email": null, "answers": [1], "name": "  ",)"
                    R"( "zebraStripes": 1, "courseId": "x1"})");
    // A limit of 0 falls below the range 1 to 500 that the query case passes to `query_integer`.
    Request limit;
    limit.query.emplace("limit", "0");
    // The ending shared by every "couldn't read" message, which is the wording for a value of the
    // wrong type.
    const std::string update = ". Please update Mentorvale and try again.";
    struct Case {
        std::string name;
        std::function<void()> call;
        std::string field, message;
    };
    // Each case has a name for the failure output, a call that must throw, and the field and exact
    // message the error must carry.
    const std::vector<Case> cases = {
        {"typed, null", [&] { require_string(b, "email"); }, "email", "Enter your email address."},
        {"typed, blank", [&] { require_text(b, "name"); }, "name", "Enter your name."},
        {"chosen, absent", [&] { require_id(b, "subjectId"); }, "subjectId", "Choose a subject."},
        {"sent, absent", [&] { require_array(b, "events"); }, "events",
         "Your study activity didn't come through. Please try again."},
        {"a text that is a number", [&] { require_string(b, "phone"); }, "phone",
         "We couldn't read your phone number" + update},
        {"a fraction for a whole number", [&] { require_integer(b, "score"); }, "score",
         "We couldn't read the score" + update},
        {"a list for an object", [&] { require_object(b, "answers"); }, "answers",
         "We couldn't read your answers" + update},
        {"what was chosen, as sent", [&] { require_id(b, "courseId"); }, "courseId",
         "We couldn't read the course" + update},
        {"a number for true or false", [&] { optional_bool(b, "phone"); }, "phone",
         "We couldn't read your phone number" + update},
        {"a field without words of its own is never named",
         [&] { require_array(b, "zebraStripes"); }, "zebraStripes",
         "We couldn't read one of the details sent" + update},
        {"a path is named by its last part",
         [&] { throw field_missing("subjects[2].numberOfQuestions"); },
         "subjects[2].numberOfQuestions", "Choose the number of questions."},
        {"or else by its first", [&] { throw field_unreadable("answers.12"); }, "answers.12",
         "We couldn't read your answers" + update},
        {"plural, with a large number as it is read", [&] { throw field_too_long("text", 12000); },
         "text", "Your notes are too long. Use at most 12,000 characters."},
        {"singular", [&] { throw field_too_long("note", 600); }, "note",
         "Your note is too long. Use at most 600 characters."},
        {"an amount's range", [&] { throw field_out_of_range("year", 1900, 2100); }, "year",
         "The year needs to be from 1900 to 2100."},
        {"an id's range is not worth telling",
         [&] { throw field_out_of_range("universityId", 1, 1000000000); }, "universityId",
         "Choose a university."},
        {"a query value", [&] { query_integer(limit, "limit", 60, 1, 500); }, "limit",
         "The number to show needs to be from 1 to 500."},
        {"an e-mail address",
         [&] {
             // "ada@" has nothing after the at sign, so it is refused as an address.
             normalise_email(json{{"email", "ada@"}}, "email");
         },
         "email", "That email address doesn't look right. Check it and try again."},
    };
    // Every case must give VALIDATION_ERROR; the status of 400 is already checked inside
    // `failure`.
    for (const auto& c : cases) {
        const ApiError e = failure(c.call);
        EXPECT_EQ(e.code, "VALIDATION_ERROR") << c.name;
        EXPECT_EQ(e.field, c.field) << c.name;
        EXPECT_EQ(std::string(e.what()), c.message) << c.name;
        EXPECT_EQ(developer_words(e.what()), std::vector<std::string>{}) << c.name;
    }
    // Well-formed input is read back without a throw, and an absent optional field gives an empty
    // optional rather than an error.
    EXPECT_EQ(require_integer(json{{"n", 3}}, "n"), 3);
    EXPECT_FALSE(optional_string(b, "missing"));
}

// Ids accept a whole number, its digits as text (even with surrounding spaces), and a double with
// no fraction. They refuse text with anything after the digits, empty text, a fraction, a boolean
// and an array, each giving an empty optional.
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
    // The address is trimmed of spaces and lower-cased throughout.
    EXPECT_EQ(normalise_email(json{{"email", "  Ada@Example.COM "}}, "email"), "ada@example.com");
    // The refused addresses are: empty, no at sign, nothing after it, nothing before it, a domain
    // without a dot, a space, a doubled at sign, and a trailing dot.
    for (const char* bad : {"", "ada", "ada@", "@example.com", "ada@example", "a b@example.com",
                            "ada@@example.com", "ada@example.com."}) {
        const ApiError e = failure([&] { normalise_email(json{{"email", bad}}, "email"); });
        EXPECT_EQ(e.field, "email") << bad;
        EXPECT_EQ(std::string(e.what()),
                  "That email address doesn't look right. Check it and try again.")
            << bad;
    }
}
