// The question bank: seeded into SQLite once, then read into memory at start-up. It never
// changes while the server runs, so handlers share it read-only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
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
    // No longer in the seed: kept so that stored results, quizzes and duels still find it by id,
    // but never drawn, counted or offered again.
    bool retired = false;
};

struct Subject {
    std::int64_t id = 0;
    std::string name;
    std::vector<std::size_t> questions;  // indices into Bank::questions, in id order, retired aside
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
// The questions of a data file's `text` (`file` names it in errors) for `subject`, dealt over the
// years its top level names ("years": [2023]) in the paper it names ("paper"), by default one
// paper in each of 2021, 2022 and 2023. A malformed file throws, naming the file and the entry.
std::vector<Question> data_file_questions(std::string_view file, std::string_view text,
                                          std::string_view subject);
struct SeedMedia {
    std::string name;
    std::string content_type;
    std::string body;
};
std::vector<SeedMedia> seed_media();
// Brings the seeded pictures of a database seeded earlier up to date: adds the new ones and
// redraws the changed ones.
void refresh_seed_media(db::Connection& c);

// What refresh_seed_bank changed.
struct BankRefresh {
    int subjects_added = 0;
    int subjects_moved = 0;  // to the seed's display order
    int questions_added = 0;
    int questions_changed = 0;
    int questions_retired = 0;
    bool any() const {
        return subjects_added + subjects_moved + questions_added + questions_changed +
                   questions_retired >
               0;
    }
};
// Brings the bank up to the seed: seeds an empty one, and gives one seeded by an earlier version
// the seed's subjects, questions and layout while keeping every id that stored results, quizzes,
// duels and packs name. A subject is matched by its name and a question by its subject and text:
// a matched one takes the seed's year, paper and content, an unmatched seed question is added, and
// a stored question the seed no longer holds is retired. An unchanged start writes nothing.
BankRefresh refresh_seed_bank(db::Connection& c);
// Writes universities, courses and cut-off marks into an empty database; does nothing when they
// exist. Answers true when it seeded.
bool seed_admission_if_empty(db::Connection& c);
// The source line of every cut-off mark the stand-in makes up.
inline constexpr const char* kIllustrativeSource =
    "Illustrative mark made up by the local stand-in backend; not a published cut-off";
