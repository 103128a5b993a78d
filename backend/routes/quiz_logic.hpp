// Question selection, the start reply's question shape and marking: plain functions over the
// in-memory bank, so they are tested without a server.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "seed/bank.hpp"

using json = nlohmann::json;

struct SubjectRequest {
    std::int64_t subject_id = 0;
    std::optional<int> year;
    std::optional<int> paper;  // only counted together with a year
    int count = 0;
};

// The bank's questions of the subject that match year and paper, in id order.
std::vector<const Question*> matching_questions(const Bank& bank, const SubjectRequest& r);

// `count` distinct questions drawn uniformly from the pool, in random order.
std::vector<const Question*> draw(std::vector<const Question*> pool, std::size_t count,
                                  std::mt19937_64& rng);

// "a" for the first option.
std::string option_letter(int index);

// A question as the quiz start reply carries it; an exam carries no answers.
json question_for_quiz(const Question& q, bool with_answers);
// Prints every question of the bank as question_for_quiz makes it, with and without answers,
// once, so that a start only joins texts: building and printing a 180-question exam afresh
// took about 2 ms of a start's time.
void prepare_quiz_texts(Bank& bank);

struct DrawnGroup {
    const Subject* subject = nullptr;
    std::optional<int> year;
    std::optional<int> paper;  // only with a year
    std::vector<const Question*> questions;
};

// The start reply, {"quiz": {...}}, joined from the prepared texts: the same bytes that the reply
// built as JSON and printed would be (keys in order, as nlohmann::json prints them).
std::string start_reply_text(const Bank& bank, const std::string& id, const std::string& mode,
                             std::optional<std::int64_t> duration, const std::string& started_at,
                             const std::vector<DrawnGroup>& groups);

// A question as an offline pack carries it (always with its answer letter).
json question_for_pack(const Question& q);

// The option a chosen text names: the first option whose text matches ignoring surrounding
// blanks and letter case, else a one-character text read as a letter; -1 when none.
int chosen_option(const Question& q, std::string_view answer);

struct MarkSubject {
    std::int64_t subject_id = 0;
    std::string name;
    std::vector<const Question*> questions;
};

struct MarkInput {
    std::string quiz_id;
    std::string mode;
    std::vector<MarkSubject> subjects;
    std::map<std::int64_t, std::string> answers;   // question id -> chosen option text
    std::map<std::int64_t, std::int64_t> seconds;  // subject id -> seconds
    std::string completed_at;
};

// The scored quiz: every question counts, an unanswered one as wrong. Each subject's result also
// says how many of its questions were answered, which is what the study figures count.
json mark_quiz(const MarkInput& in);

// The years, papers and counts of one subject's bank.
json availability(const Bank& bank, const Subject& s);
