// The question bank: seeded into SQLite once, then read into memory at start-up. It never
// changes while the server runs, so handlers share it read-only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/database.hpp"

struct Option {
    std::string text;
    std::optional<std::string> image;
};

struct Question {
    std::int64_t id = 0;
    std::int64_t subject_id = 0;
    int year = 0;
    int paper = 1;
    std::string topic;
    std::string text;
    std::vector<Option> options;
    int correct = 0;  // index into options
    std::string explanation;
    std::optional<std::string> image;
    std::string image_position = "above";
    std::optional<std::string> explanation_image;
};

struct Subject {
    std::int64_t id = 0;
    std::string name;
    std::vector<std::size_t> questions;  // indices into Bank::questions, in id order
    std::string version;                 // changes whenever the subject's questions change
};

struct Bank {
    std::vector<Subject> subjects;  // in display order
    std::vector<Question> questions;
    // Each question as a quiz start prints it, {exam, practice}, by index into `questions`;
    // made when the bank loads (prepare_quiz_texts in routes/quiz_logic).
    std::vector<std::array<std::string, 2>> quiz_texts;
    std::map<std::int64_t, std::size_t> question_index;
    std::map<std::int64_t, std::size_t> subject_index;

    const Subject* subject(std::int64_t id) const;
    const Question* question(std::int64_t id) const;
};

Bank load_bank(db::Connection& c);

// A subject of the seed, before it has ids.
struct SeedSubject {
    std::string name;
    std::vector<Question> questions;
};
std::vector<SeedSubject> seed_bank();
struct SeedMedia {
    std::string name;
    std::string content_type;
    std::string body;
};
std::vector<SeedMedia> seed_media();
// Brings the seeded pictures of a database seeded earlier up to date: adds the new ones and
// redraws the changed ones.
void refresh_seed_media(db::Connection& c);

// Writes subjects, questions and pictures into an empty bank; does nothing when one exists.
// Answers true when it seeded.
bool seed_bank_if_empty(db::Connection& c);
// Universities, courses and cut-off marks, likewise.
bool seed_admission_if_empty(db::Connection& c);
// The source line of every cut-off mark the stand-in makes up.
inline constexpr const char* kIllustrativeSource =
    "Illustrative mark made up by the local stand-in backend; not a published cut-off";
