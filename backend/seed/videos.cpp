// Reading the video lessons and the flashcard deck from their data files.
#include "seed/videos.hpp"

#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <stdexcept>

#include "json_body.hpp"
#include "seed/seed_data.hpp"

namespace {

using json = nlohmann::json;

}  // namespace

// Scans the subjects in order and returns the first whose name matches, or nullptr. The pointer
// points into `subjects`, so it stays valid only while that vector is left unchanged.
// `load_videos` rejects repeated names, so at most one entry can match.
const VideoSubjectEntry* VideoCatalogue::subject(const std::string& name) const {
    for (const auto& s : subjects) {
        if (s.subject == name) {
            return &s;
        }
    }
    return nullptr;
}

// Searches every topic of every subject. `load_videos` numbers topics from 1 across the whole
// catalogue, so each id is unique and 0 or an unknown id yields nullptr.
const VideoTopicEntry* VideoCatalogue::topic(std::int64_t id) const {
    for (const auto& s : subjects) {
        for (const auto& t : s.topics) {
            if (t.id == id) {
                return &t;
            }
        }
    }
    return nullptr;
}

std::string youtube_url(const std::string& video_id) {
    // An empty id gives an empty address, so a lesson with no video never gets a bare watch
    // prefix.
    return video_id.empty() ? std::string() : "https://www.youtube.com/watch?v=" + video_id;
}

VideoCatalogue load_videos() {
    // The pattern is compiled once. `regex_match` must cover the whole string, so the id must be
    // exactly 11 of these characters.
    static const std::regex video_id("[A-Za-z0-9_-]{11}");
    VideoCatalogue out;
    // `where` always names the entry being read, so a JSON error caught below can be reported
    // against that entry.
    std::string where = "videos.json";
    try {
        const json doc = seed_json("videos.json");
        std::set<std::string> names;
        // These counters are not reset for each subject, so ids run on through the whole file.
        // With two topics in the first subject, the second subject's first topic gets id 3.
        std::int64_t topic_id = 0;
        std::int64_t lesson_id = 0;
        for (const auto& s : doc.at("subjects")) {
            where = "videos.json, subject " + std::to_string(out.subjects.size() + 1);
            VideoSubjectEntry subject{
                seed_text(s, "subject", where, 100), seed_text(s, "description", where, 200), {}};
            // `insert(...).second` is false when the name is already in the set, and that rejects
            // a repeated subject.
            check_seed(names.insert(subject.subject).second, where, "the subject is listed twice");
            for (const auto& t : s.at("topics")) {
                where = "videos.json, " + subject.subject + ", topic " +
                        std::to_string(subject.topics.size() + 1);
                VideoTopicEntry topic{++topic_id,
                                      seed_text(t, "title", where, 120),
                                      seed_text(t, "description", where, 300),
                                      {}};
                for (const auto& l : t.at("lessons")) {
                    // The lesson position is kept in its own string, so `where` still names the
                    // topic when the empty-topic check below runs.
                    const auto at = where + ", lesson " + std::to_string(topic.lessons.size() + 1);
                    VideoLessonEntry lesson;
                    lesson.id = ++lesson_id;
                    lesson.topic_id = topic.id;
                    lesson.title = seed_text(l, "title", at, 160);
                    // `description` is optional and defaults to empty. `videoId` and `duration`
                    // are required, and a missing key throws a JSON error while `where` names the
                    // topic.
                    lesson.description = l.value("description", "");
                    lesson.video_id = l.at("videoId").get<std::string>();
                    check_seed(
                        lesson.video_id.empty() || std::regex_match(lesson.video_id, video_id), at,
                        "videoId must be 11 letters, digits, \"_\" or \"-\", or empty");
                    lesson.duration = l.at("duration").get<int>();
                    check_seed(lesson.duration > 0, at,
                               "duration must be a positive number of seconds");
                    topic.lessons.push_back(std::move(lesson));
                }
                check_seed(!topic.lessons.empty(), where, "a topic needs lessons");
                subject.topics.push_back(std::move(topic));
            }
            check_seed(!subject.topics.empty(), where, "a subject needs topics");
            out.subjects.push_back(std::move(subject));
        }
    } catch (const json::exception& e) {
        // Only JSON errors are rewrapped here, with the position prefixed. Errors raised by the
        // seed checks pass through unchanged.
        throw std::runtime_error("bad seed data in " + where + ": " + e.what());
    }
    return out;
}

std::vector<Flashcard> load_flashcards() {
    std::vector<Flashcard> out;
    std::string where = "flashcards.json";
    try {
        const json doc = seed_json("flashcards.json");
        std::set<std::string> questions;
        for (const auto& c : doc.at("cards")) {
            where = "flashcards.json, card " + std::to_string(out.size() + 1);
            // The id is taken before the push, so cards are numbered from 1 in file order.
            Flashcard card{
                static_cast<std::int64_t>(out.size() + 1), seed_text(c, "subject", where, 100),
                seed_text(c, "question", where, 400), seed_text(c, "answer", where, 600)};
            // Two cards with the same question text stop the load, even when their subjects
            // differ.
            check_seed(questions.insert(card.question).second, where, "the question is a repeat");
            out.push_back(std::move(card));
        }
    } catch (const json::exception& e) {
        throw std::runtime_error("bad seed data in " + where + ": " + e.what());
    }
    return out;
}
