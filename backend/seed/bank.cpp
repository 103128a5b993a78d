/*
 * Reads the question bank out of SQLite into a Bank, and brings a stored bank up to the seed.
 * load_bank fills the subjects and questions and builds the id-to-index maps that subject() and
 * question() search. It then lists each subject's live questions by index, and only after that
 * hashes each subject into a version string. refresh_seed_bank compares the database with
 * seed_bank() inside one transaction, matching subjects by name and questions by text within their
 * subject. seed_columns and stored_columns give both sides the same value list in kSeedColumns
 * order, so the two can be compared directly.
 */
#include "seed/bank.hpp"

#include <map>
#include <utility>

#include <nlohmann/json.hpp>

using json = nlohmann::json;

// Returns a pointer into subjects, or nullptr for an unknown id. The pointer stays valid only
// while subjects is not resized.
const Subject* Bank::subject(std::int64_t id) const {
    const auto it = subject_index.find(id);
    return it == subject_index.end() ? nullptr : &subjects[it->second];
}

const Question* Bank::question(std::int64_t id) const {
    const auto it = question_index.find(id);
    return it == question_index.end() ? nullptr : &questions[it->second];
}

namespace {

// FNV-1a over everything a pack holds of the subject's questions, their years and papers
// included: a pack version that follows every change of content or layout.
std::string version_of(const Bank& bank, const Subject& s) {
    std::uint64_t h = 1469598103934665603ULL;
    // Each field ends with a 0xff byte, so adjacent fields cannot run into one another: "ab" then
    // "c" hashes differently from "a" then "bc".
    auto mix = [&](const std::string& text) {
        for (unsigned char c : text) {
            h = (h ^ c) * 1099511628211ULL;
        }
        h = (h ^ 0xff) * 1099511628211ULL;
    };
    auto mix_optional = [&](const std::optional<std::string>& text) {
        // A "1" or "0" prefix keeps an absent value apart from a present empty one.
        mix(text ? "1" + *text : "0");
    };
    // Only s.questions is walked, so retired questions never change the version, and load_bank
    // must have filled those lists first.
    for (const auto i : s.questions) {
        const auto& q = bank.questions[i];
        mix(std::to_string(q.id));
        mix(std::to_string(q.year));
        mix(std::to_string(q.paper));
        mix(q.topic);
        mix(q.text);
        mix(q.explanation);
        mix(std::to_string(q.correct));
        mix_optional(q.image);
        mix(q.image_position);
        mix_optional(q.explanation_image);
        for (const auto& o : q.options) {
            mix(o.text);
            mix_optional(o.image);
        }
    }
    // Sixteen lowercase hex digits plus the terminating null.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

std::optional<std::string> opt(const db::Statement& st, int col) {
    return st.optional_text(col);
}

}  // namespace

Bank load_bank(db::Connection& c) {
    Bank bank;
    db::for_each(c, "SELECT id, name FROM subjects ORDER BY position, id", {},
                 [&](const db::Statement& st) {
                     // The index is taken before the push, so it equals the slot the new subject
                     // lands in. Ordering by position, then id, gives the display order.
                     bank.subject_index[st.integer(0)] = bank.subjects.size();
                     bank.subjects.push_back(Subject{st.integer(0), st.text(1), {}, {}});
                 });
    // Ordered by id, so each subject's list of indices, built below, comes out in id order.
    db::for_each(c,
                 "SELECT id, subject_id, year, paper, topic, question, options, correct, "
                 "explanation, image, image_position, explanation_image, retired FROM questions "
                 "ORDER BY id",
                 {}, [&](const db::Statement& st) {
                     Question q;
                     q.id = st.integer(0);
                     q.subject_id = st.integer(1);
                     q.year = static_cast<int>(st.integer(2));
                     q.paper = static_cast<int>(st.integer(3));
                     q.topic = st.text(4);
                     q.text = st.text(5);
                     // The options column holds a JSON array of objects. A missing text reads as
                     // empty, and an image is kept only when it is a string. Malformed JSON makes
                     // json::parse throw, which ends the load.
                     for (const auto& o : json::parse(st.text(6))) {
                         Option option{o.value("text", ""), std::nullopt};
                         if (o.contains("image") && o["image"].is_string()) {
                             option.image = o["image"].get<std::string>();
                         }
                         q.options.push_back(std::move(option));
                     }
                     q.correct = static_cast<int>(st.integer(7));
                     q.explanation = st.text(8);
                     q.image = opt(st, 9);
                     // A NULL position falls back to "above", the same as the struct default.
                     q.image_position = st.optional_text(10).value_or("above");
                     q.explanation_image = opt(st, 11);
                     q.retired = st.integer(12) != 0;
                     bank.question_index[q.id] = bank.questions.size();
                     bank.questions.push_back(std::move(q));
                 });
    // Questions whose subject was not loaded, and retired ones, can still be found through
    // question_index but join no subject's list.
    for (std::size_t i = 0; i < bank.questions.size(); ++i) {
        const auto it = bank.subject_index.find(bank.questions[i].subject_id);
        if (it != bank.subject_index.end() && !bank.questions[i].retired) {
            bank.subjects[it->second].questions.push_back(i);
        }
    }
    // This runs after every list is complete, because version_of reads those lists.
    for (auto& s : bank.subjects) {
        s.version = version_of(bank, s);
    }
    return bank;
}

namespace {

// An absent value binds as SQL NULL.
db::Value optional_value(const std::optional<std::string>& v) {
    return v ? db::Value(*v) : db::Value(nullptr);
}

// The columns of a question that the seed decides, in this order.
constexpr const char* kSeedColumns =
    "year, paper, topic, options, correct, explanation, image, image_position, explanation_image";
// Must equal the number of names in kSeedColumns and of values seed_columns returns.
// is_integer_column numbers the same list, where 0, 1 and 4 are year, paper and correct.
constexpr int kSeedColumnCount = 9;
constexpr bool is_integer_column(int i) {
    return i == 0 || i == 1 || i == 4;
}

// Options are written back as a compact JSON array, with an image only when one is present. A
// stored options text formatted any other way compares unequal and is rewritten on refresh.
std::vector<db::Value> seed_columns(const Question& q) {
    json options = json::array();
    for (const auto& o : q.options) {
        json item{{"text", o.text}};
        if (o.image) {
            item["image"] = *o.image;
        }
        options.push_back(std::move(item));
    }
    return {std::int64_t{q.year},    std::int64_t{q.paper},   q.topic,
            options.dump(),          std::int64_t{q.correct}, q.explanation,
            optional_value(q.image), q.image_position,        optional_value(q.explanation_image)};
}

// The seed's columns of a stored row, read from column `first` on.
std::vector<db::Value> stored_columns(const db::Statement& st, int first) {
    // Types follow the column's place, not its stored type, so the values compare equal to what
    // seed_columns gives: NULL stays null, integer columns read as integers, and the rest read as
    // text.
    std::vector<db::Value> out;
    for (int i = 0; i < kSeedColumnCount; ++i) {
        const int col = first + i;
        if (st.is_null(col)) {
            out.emplace_back(nullptr);
        } else if (is_integer_column(i)) {
            out.emplace_back(st.integer(col));
        } else {
            out.emplace_back(st.text(col));
        }
    }
    return out;
}

// matched marks a stored row already claimed by a seed question, so a second seed question with
// the same text is added instead of sharing that row.
struct StoredQuestion {
    std::int64_t id = 0;
    std::vector<db::Value> columns;  // as seed_columns gives them
    bool retired = false;
    bool matched = false;
};

}  // namespace

// seed_bank() is built before the transaction opens. Stored subjects the seed no longer names are
// left as they are, neither moved nor retired.
BankRefresh refresh_seed_bank(db::Connection& c) {
    const auto seed = seed_bank();
    BankRefresh done;
    db::Transaction t(c);
    // Every stored subject's name mapped to its id and position.
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> stored_subjects;  // id, position
    db::for_each(c, "SELECT name, id, position FROM subjects", {}, [&](const db::Statement& st) {
        stored_subjects[st.text(0)] = {st.integer(1), st.integer(2)};
    });
    auto add_subject = c.prepare("INSERT INTO subjects (name, position) VALUES (?, ?)");
    auto move_subject = c.prepare("UPDATE subjects SET position = ? WHERE id = ?");
    auto read_questions = c.prepare(std::string("SELECT id, question, retired, ") + kSeedColumns +
                                    " FROM questions WHERE subject_id = ? ORDER BY id");
    auto add_question = c.prepare(std::string("INSERT INTO questions (subject_id, question, ") +
                                  kSeedColumns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    auto change_question = c.prepare(
        "UPDATE questions SET year = ?, paper = ?, topic = ?, options = ?, correct = ?, "
        "explanation = ?, image = ?, image_position = ?, explanation_image = ?, retired = 0 "
        "WHERE id = ?");
    auto retire_question = c.prepare("UPDATE questions SET retired = 1 WHERE id = ?");
    // Positions count from 1 in seed order.
    std::int64_t position = 0;
    for (const auto& s : seed) {
        ++position;
        std::int64_t subject_id = 0;
        if (const auto it = stored_subjects.find(s.name); it != stored_subjects.end()) {
            subject_id = it->second.first;
            if (it->second.second != position) {
                move_subject.reset();
                move_subject.bind_all({position, subject_id}).run();
                ++done.subjects_moved;
            }
        } else {
            add_subject.reset();
            add_subject.bind_all({s.name, position}).run();
            subject_id = c.last_insert_id();
            ++done.subjects_added;
        }
        // The first stored question of each text is the one a seed question keeps.
        std::vector<StoredQuestion> stored;
        std::map<std::string, std::size_t> by_text;
        read_questions.reset();
        read_questions.bind_all({subject_id});
        while (read_questions.step()) {
            by_text.emplace(read_questions.text(1), stored.size());
            // Columns 0 to 2 are id, text and retired; the seed columns start at 3.
            stored.push_back({read_questions.integer(0), stored_columns(read_questions, 3),
                              read_questions.integer(2) != 0, false});
        }
        for (const auto& q : s.questions) {
            auto columns = seed_columns(q);
            const auto it = by_text.find(q.text);
            // Example: if the seed holds two questions with one text and the store holds one, the
            // first seed question updates the stored row and the second is inserted.
            if (it == by_text.end() || stored[it->second].matched) {
                std::vector<db::Value> values = {subject_id, q.text};
                values.insert(values.end(), columns.begin(), columns.end());
                add_question.reset();
                add_question.bind_all(values).run();
                ++done.questions_added;
                continue;
            }
            StoredQuestion& old = stored[it->second];
            old.matched = true;
            // A retired row that the seed holds again is rewritten even when its content is
            // unchanged, because the update also sets retired back to 0.
            if (old.columns != columns || old.retired) {
                // The id goes last, filling the WHERE placeholder after the nine SET values.
                columns.emplace_back(old.id);
                change_question.reset();
                change_question.bind_all(columns).run();
                ++done.questions_changed;
            }
        }
        // Stored rows that no seed question claimed are retired, not deleted, so ids named
        // elsewhere still resolve. Rows already retired are left alone.
        for (const auto& old : stored) {
            if (!old.matched && !old.retired) {
                retire_question.reset();
                retire_question.bind_all({old.id}).run();
                ++done.questions_retired;
            }
        }
    }
    t.commit();
    return done;
}
