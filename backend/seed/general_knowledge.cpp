/*
 * Parses the general-knowledge question file into LadderQuestion records, checking each entry as
 * it goes: the id's form and uniqueness, a question not asked twice once folded, 2 to 6 options
 * that differ once folded, an answer equal to one option's text, and a known difficulty. Json
 * errors from parsing, at() and get() are caught once around the whole read and rethrown as a
 * runtime_error naming `where`, which always holds the file and the 1-based question being read.
 * seeded_ladder_questions runs the embedded file through the same reader.
 */
#include "seed/general_knowledge.hpp"

#include <regex>
#include <set>
#include <stdexcept>

#include "json_body.hpp"
#include "seed/seed_data.hpp"

using json = nlohmann::json;

namespace {

// Both the name looked up among the embedded files and the name shown in messages.
constexpr const char* kFile = "general_knowledge.json";

// An option as the game shows it: a text as written, a whole number in decimal.
std::string option_text(const json& o, const std::string& where) {
    // A string option is checked and returned as written. A number must be an integer, and dump()
    // gives its decimal text, so 36 becomes "36" and -4 becomes "-4"; 3.5 fails the check below.
    if (o.is_string()) {
        const std::string text = o.get<std::string>();
        check_seed(!trim(text).empty(), where, "an option is empty");
        check_seed(trim(text) == text, where, "an option has blanks around it");
        check_seed(text_length(text) <= 120, where, "an option is longer than 120 characters");
        return text;
    }
    check_seed(o.is_number_integer(), where, "an option must be a text or a whole number");
    return o.dump();
}

// Texts that a student would read as the same: trimmed, letter case ignored.
std::string folded(const std::string& text) {
    // Used for both the repeated-question and the repeated-option checks.
    return lower_ascii(trim(text));
}

}  // namespace

std::vector<LadderQuestion> read_ladder_questions(std::string_view text, const std::string& file) {
    // Compiled once. "capital-of-peru" matches; "Capital", "-a" and "a--b" do not.
    static const std::regex id_form("[a-z0-9]+(-[a-z0-9]+)*");
    static const std::set<std::string> difficulties = {"easy", "medium", "hard"};
    std::vector<LadderQuestion> out;
    std::set<std::string> ids;
    std::set<std::string> questions;
    // Starts as the bare file name, so a parse error or a missing "questions" key is reported
    // against the file alone.
    std::string where = file;
    try {
        const json doc = json::parse(text);
        const json& list = doc.at("questions");
        check_seed(list.is_array(), where, "questions must be a list");
        for (const auto& e : list) {
            where = file + ", question " + std::to_string(out.size() + 1);
            check_seed(e.is_object(), where, "must be an object");
            LadderQuestion q;
            q.id = e.at("id").get<std::string>();
            check_seed(std::regex_match(q.id, id_form), where,
                       "id must be lower-case words joined by hyphens");
            check_seed(ids.insert(q.id).second, where, "id " + q.id + " is used twice");
            q.question = seed_text(e, "question", where, 300);
            // Compared folded but stored as written.
            check_seed(questions.insert(folded(q.question)).second, where,
                       "the question is asked twice");
            // Kept as json, so numeric options reach the client as numbers.
            q.options = e.at("options");
            check_seed(q.options.is_array() && q.options.size() >= 2 && q.options.size() <= 6,
                       where, "options must be a list of 2 to 6");
            std::set<std::string> seen;
            for (const auto& o : q.options) {
                check_seed(seen.insert(folded(option_text(o, where))).second, where,
                           "two options read the same");
            }
            // The answer must be a string even when the options are numbers, and it is matched
            // exactly, not folded: "paris" does not match the option "Paris".
            q.answer = e.at("answer").get<std::string>();
            bool found = false;
            for (const auto& o : q.options) {
                found = found || option_text(o, where) == q.answer;
            }
            check_seed(found, where, "the answer is not among the options");
            q.difficulty = e.at("difficulty").get<std::string>();
            check_seed(difficulties.count(q.difficulty) > 0, where,
                       "difficulty must be easy, medium or hard");
            out.push_back(std::move(q));
        }
    } catch (const json::exception& e) {
        throw std::runtime_error("bad seed data in " + where + ": " + e.what());
    }
    return out;
}

std::vector<LadderQuestion> seeded_ladder_questions() {
    return read_ladder_questions(required_seed_file(kFile), kFile);
}
