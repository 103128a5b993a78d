/*
 * Turns bank questions into quiz JSON, draws random question samples, marks answers and reports
 * which years and papers a subject has. A quiz's questions start in `matching_questions`, which
 * filters a subject's questions by year and paper; `draw` then samples them. `start_reply_text`
 * assembles the start reply by hand. It uses the per-question texts cached by `prepare_quiz_texts`
 * in `bank.quiz_texts` when that cache is as long as `bank.questions`. `mark_quiz` scores answers
 * through `chosen_option`, and `availability` counts questions per year and paper.
 */
#include "routes/quiz_logic.hpp"

#include "json_body.hpp"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Option texts compare trimmed and without regard to letter case.
std::string fold(std::string_view text) {
    // Only ASCII capitals are lowered; other bytes stay as they are. For example, "  B " folds to
    // "b".
    std::string out = trim(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

json image_or_null(const std::optional<std::string>& v) {
    return v ? json(*v) : json(nullptr);
}

json options_json(const Question& q, bool with_answers) {
    json out = json::array();
    for (std::size_t i = 0; i < q.options.size(); ++i) {
        json o{{"text", q.options[i].text}, {"image", image_or_null(q.options[i].image)}};
        if (with_answers) {
            // Only the option whose index equals `q.correct` is flagged; if `correct` is outside
            // the options, none is.
            o["isCorrect"] = static_cast<int>(i) == q.correct;
        }
        out.push_back(std::move(o));
    }
    return out;
}

}  // namespace

std::vector<const Question*> matching_questions(const Bank& bank, const SubjectRequest& r) {
    std::vector<const Question*> out;
    const Subject* s = bank.subject(r.subject_id);
    if (!s) {
        return out;
    }
    // `s->questions` holds indexes into `bank.questions`, not the questions themselves.
    for (const auto i : s->questions) {
        const Question& q = bank.questions[i];
        if (r.year && q.year != *r.year) {
            continue;
        }
        // A paper narrows the match only together with a year. A request with a paper but no year
        // gets every year's questions.
        if (r.year && r.paper && q.paper != *r.paper) {
            continue;
        }
        out.push_back(&q);
    }
    return out;
}

std::vector<const Question*> draw(std::vector<const Question*> pool, std::size_t count,
                                  std::mt19937_64& rng) {
    // Asking for more than the pool holds returns the whole pool in random order: a pool of 5 with
    // a count of 8 gives 5 questions.
    count = std::min(count, pool.size());
    // Partial Fisher-Yates: the first `count` places end up a uniform random sample.
    for (std::size_t i = 0; i < count; ++i) {
        // The range is inclusive and starts at `i`, so a question may stay in place. For example,
        // at i = 0 with 5 questions, any of places 0 to 4 can be picked.
        std::uniform_int_distribution<std::size_t> pick(i, pool.size() - 1);
        std::swap(pool[i], pool[pick(rng)]);
    }
    pool.resize(count);
    return pool;
}

std::string option_letter(int index) {
    // The index is not range-checked: 0 gives "a" and 2 gives "c".
    return std::string(1, static_cast<char>('a' + index));
}

json question_for_quiz(const Question& q, bool with_answers) {
    json images = json::array();
    if (q.image) {
        images.push_back({{"url", *q.image}, {"position", q.image_position}});
    }
    // The id is written both as `id` and as `_id`.
    json out{{"id", q.id},           {"_id", q.id},
             {"question", q.text},   {"options", options_json(q, with_answers)},
             {"images", images},     {"imagePosition", q.image_position},
             {"topic", q.topic},     {"year", q.year},
             {"paperModel", q.paper}};
    if (with_answers) {
        out["correctOption"] = option_letter(q.correct);
        out["explanation"] = q.explanation;
        out["explanationImage"] = image_or_null(q.explanation_image);
    }
    return out;
}

void prepare_quiz_texts(Bank& bank) {
    bank.quiz_texts.clear();
    bank.quiz_texts.reserve(bank.questions.size());
    for (const auto& q : bank.questions) {
        // Each entry holds two dumps: index false is without answers and index true is with
        // answers. Entries follow the order of `bank.questions`, so entry i belongs to question i.
        // After `bank.questions` changes, this must run again, or `start_reply_text` stops using
        // the cache.
        bank.quiz_texts.push_back(
            {question_for_quiz(q, false).dump(), question_for_quiz(q, true).dump()});
    }
}

std::string start_reply_text(const Bank& bank, const std::string& id, const std::string& mode,
                             std::optional<std::int64_t> duration, const std::string& started_at,
                             const std::vector<DrawnGroup>& groups) {
    // Correct options and explanations are sent in every mode but exam.
    const bool answers = mode != "exam";
    // A cache of another length than the bank is ignored, and each question is dumped on the fly
    // instead.
    const bool prepared = bank.quiz_texts.size() == bank.questions.size();
    auto or_null = [](const auto& v) { return v ? json(*v).dump() : std::string("null"); };
    std::size_t total = 0;
    // The size is an estimate for `reserve` only: 256 for the envelope, plus each question's
    // cached text and comma, or 1024 when there is no cache. A longer reply still fits.
    std::size_t size = 256;
    for (const auto& g : groups) {
        total += g.questions.size();
        for (const Question* q : g.questions) {
            size +=
                prepared
                    ? bank.quiz_texts[static_cast<std::size_t>(q - bank.questions.data())][answers]
                              .size() +
                          1
                    : 1024;
        }
    }
    std::string out;
    out.reserve(size);
    // Keys in the order nlohmann::json prints an object's: sorted.
    out += R"({"quiz":{"_id":)" + json(id).dump() + R"(,"durationInMinutes":)" + or_null(duration) +
           R"(,"groupedQuestions":[)";
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const auto& g = groups[i];
        // A comma goes before every group but the first.
        out += i ? "," : "";
        out += R"({"name":)" + json(g.subject->name).dump() + R"(,"numberOfQuestions":)" +
               std::to_string(g.questions.size()) + R"(,"paperModel":)" + or_null(g.paper) +
               R"(,"questions":[)";
        for (std::size_t k = 0; k < g.questions.size(); ++k) {
            const Question* q = g.questions[k];
            out += k ? "," : "";
            if (prepared) {
                out +=
                    bank.quiz_texts[static_cast<std::size_t>(q - bank.questions.data())][answers];
            } else {
                out += question_for_quiz(*q, answers).dump();
            }
        }
        out += R"(],"subjectId":)" + std::to_string(g.subject->id) + R"(,"year":)" +
               or_null(g.year) + "}";
    }
    out += R"(],"id":)" + json(id).dump() + R"(,"mode":)" + json(mode).dump() + R"(,"startedAt":)" +
           json(started_at).dump() + R"(,"totalQuestions":)" + std::to_string(total) + "}}";
    return out;
}

json question_for_pack(const Question& q) {
    json options = json::array();
    for (const auto& o : q.options) {
        options.push_back({{"text", o.text}, {"image", image_or_null(o.image)}});
    }
    return json{{"id", q.id},
                {"question", q.text},
                {"options", options},
                {"answer", option_letter(q.correct)},
                {"explanation", q.explanation},
                {"image", image_or_null(q.image)},
                {"imagePosition", q.image_position},
                {"explanationImage", image_or_null(q.explanation_image)},
                {"topic", q.topic},
                {"year", q.year},
                {"paperModel", q.paper}};
}

int chosen_option(const Question& q, std::string_view answer) {
    const std::string wanted = fold(answer);
    for (std::size_t i = 0; i < q.options.size(); ++i) {
        if (fold(q.options[i].text) == wanted) {
            return static_cast<int>(i);
        }
    }
    // The letter is tried only after no option's text matched. If an option's folded text is
    // itself "b", that option wins over the second option. With 3 options, only "a" to "c" are
    // accepted.
    if (wanted.size() == 1 && wanted[0] >= 'a' &&
        wanted[0] < static_cast<char>('a' + q.options.size())) {
        return wanted[0] - 'a';
    }
    // -1 never equals a valid `correct` index, so an unmatched answer counts as answered but
    // wrong.
    return -1;
}

json mark_quiz(const MarkInput& in) {
    json subject_results = json::array();
    json detailed = json::array();
    std::int64_t right_total = 0;
    std::int64_t question_total = 0;
    std::int64_t seconds_total = 0;
    for (const auto& s : in.subjects) {
        std::int64_t right = 0;
        std::int64_t answered_count = 0;
        for (const Question* q : s.questions) {
            const auto a = in.answers.find(q->id);
            // The answers map holds no nulls, because `read_answers` skips them. A question is
            // therefore unanswered only when its id is absent from the map.
            const bool answered = a != in.answers.end();
            const bool correct = answered && chosen_option(*q, a->second) == q->correct;
            right += correct ? 1 : 0;
            answered_count += answered ? 1 : 0;
            detailed.push_back({{"questionId", q->id},
                                {"subjectId", s.subject_id},
                                {"userAnswer", answered ? json(a->second) : json(nullptr)},
                                {"correctAnswer", option_letter(q->correct)},
                                {"isCorrect", correct},
                                {"explanation", q->explanation},
                                {"options", options_json(*q, true)},
                                {"explanationImage", image_or_null(q->explanation_image)},
                                {"topic", q->topic}});
        }
        const auto t = in.seconds.find(s.subject_id);
        // A subject with no time reported counts 0 seconds.
        const std::int64_t seconds = t == in.seconds.end() ? 0 : t->second;
        subject_results.push_back({{"subjectId", s.subject_id},
                                   {"subjectName", s.name},
                                   {"score", right},
                                   {"outOf", s.questions.size()},
                                   {"answered", answered_count},
                                   {"timeSpentSeconds", seconds}});
        right_total += right;
        question_total += static_cast<std::int64_t>(s.questions.size());
        seconds_total += seconds;
    }
    // The percentage rounds half away from zero: 2 right out of 3 is 66.67, which gives 67. A quiz
    // with no questions gives 0 instead of dividing by zero.
    const auto percentage =
        question_total == 0
            ? 0
            : static_cast<std::int64_t>(std::lround(100.0 * static_cast<double>(right_total) /
                                                    static_cast<double>(question_total)));
    return json{{"quizId", in.quiz_id},           {"mode", in.mode},
                {"totalScore", right_total},      {"totalQuestions", question_total},
                {"totalPercentage", percentage},  {"totalTimeSpentSeconds", seconds_total},
                {"completedAt", in.completed_at}, {"subjectResults", subject_results},
                {"detailedResults", detailed}};
}

json availability(const Bank& bank, const Subject& s) {
    // `std::greater<>` lists years newest first, while each year's papers stay in ascending order.
    std::map<int, std::map<int, int>, std::greater<>> counts;
    for (const auto i : s.questions) {
        const auto& q = bank.questions[i];
        ++counts[q.year][q.paper];
    }
    json years = json::array();
    json papers = json::array();
    json count_rows = json::array();
    for (const auto& [year, models] : counts) {
        years.push_back(year);
        json model_list = json::array();
        json model_counts = json::array();
        int year_count = 0;
        for (const auto& [model, n] : models) {
            model_list.push_back(model);
            model_counts.push_back({{"model", model}, {"count", n}});
            year_count += n;
        }
        papers.push_back({{"year", year}, {"models", model_list}});
        // A year's count is the sum of its papers' counts: papers holding 10 and 5 questions give
        // 15.
        count_rows.push_back({{"year", year}, {"count", year_count}, {"models", model_counts}});
    }
    return json{{"subjectId", s.id},
                {"years", years},
                {"papers", papers},
                {"counts", count_rows},
                {"total", s.questions.size()}};
}
