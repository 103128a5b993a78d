#include "seed/bank.hpp"

#include <nlohmann/json.hpp>

using json = nlohmann::json;

const Subject* Bank::subject(std::int64_t id) const {
    const auto it = subject_index.find(id);
    return it == subject_index.end() ? nullptr : &subjects[it->second];
}

const Question* Bank::question(std::int64_t id) const {
    const auto it = question_index.find(id);
    return it == question_index.end() ? nullptr : &questions[it->second];
}

namespace {

// FNV-1a over the subject's question rows: a pack version that follows content changes.
std::string version_of(const Bank& bank, const Subject& s) {
    std::uint64_t h = 1469598103934665603ULL;
    auto mix = [&](const std::string& text) {
        for (unsigned char c : text) {
            h = (h ^ c) * 1099511628211ULL;
        }
        h = (h ^ 0xff) * 1099511628211ULL;
    };
    for (const auto i : s.questions) {
        const auto& q = bank.questions[i];
        mix(std::to_string(q.id));
        mix(q.text);
        mix(q.explanation);
        mix(std::to_string(q.correct));
        for (const auto& o : q.options) {
            mix(o.text);
        }
    }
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
                     bank.subject_index[st.integer(0)] = bank.subjects.size();
                     bank.subjects.push_back(Subject{st.integer(0), st.text(1), {}, {}});
                 });
    db::for_each(c,
                 "SELECT id, subject_id, year, paper, topic, question, options, correct, "
                 "explanation, image, image_position, explanation_image FROM questions ORDER BY id",
                 {}, [&](const db::Statement& st) {
                     Question q;
                     q.id = st.integer(0);
                     q.subject_id = st.integer(1);
                     q.year = static_cast<int>(st.integer(2));
                     q.paper = static_cast<int>(st.integer(3));
                     q.topic = st.text(4);
                     q.text = st.text(5);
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
                     q.image_position = st.optional_text(10).value_or("above");
                     q.explanation_image = opt(st, 11);
                     bank.question_index[q.id] = bank.questions.size();
                     bank.questions.push_back(std::move(q));
                 });
    for (std::size_t i = 0; i < bank.questions.size(); ++i) {
        const auto it = bank.subject_index.find(bank.questions[i].subject_id);
        if (it != bank.subject_index.end()) {
            bank.subjects[it->second].questions.push_back(i);
        }
    }
    for (auto& s : bank.subjects) {
        s.version = version_of(bank, s);
    }
    return bank;
}

bool seed_bank_if_empty(db::Connection& c) {
    auto count = c.prepare("SELECT COUNT(*) FROM subjects");
    count.step();
    if (count.integer(0) > 0) {
        return false;
    }
    db::Transaction t(c);
    auto add_subject = c.prepare("INSERT INTO subjects (name, position) VALUES (?, ?)");
    auto add_question = c.prepare(
        "INSERT INTO questions (subject_id, year, paper, topic, question, options, correct, "
        "explanation, image, image_position, explanation_image) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    std::int64_t position = 0;
    for (const auto& s : seed_bank()) {
        add_subject.reset();
        add_subject.bind_all({s.name, ++position}).run();
        const auto subject_id = c.last_insert_id();
        for (const auto& q : s.questions) {
            json options = json::array();
            for (const auto& o : q.options) {
                json item{{"text", o.text}};
                if (o.image) {
                    item["image"] = *o.image;
                }
                options.push_back(std::move(item));
            }
            auto optional = [](const std::optional<std::string>& v) -> db::Value {
                return v ? db::Value(*v) : db::Value(nullptr);
            };
            add_question.reset();
            add_question
                .bind_all({subject_id, std::int64_t{q.year}, std::int64_t{q.paper}, q.topic, q.text,
                           options.dump(), std::int64_t{q.correct}, q.explanation,
                           optional(q.image), q.image_position, optional(q.explanation_image)})
                .run();
        }
    }
    auto add_media = c.prepare("INSERT INTO media (name, content_type, body) VALUES (?, ?, ?)");
    for (const auto& m : seed_media()) {
        add_media.reset();
        add_media.bind_all({m.name, m.content_type, m.body}).run();
    }
    t.commit();
    return true;
}
