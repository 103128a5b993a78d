// Reading the video lessons and the flashcard deck from their data files.
#include "seed/videos.hpp"

#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <stdexcept>

#include "json_body.hpp"
#include "seed/files.hpp"

namespace {

using json = nlohmann::json;

json parse_file(const char* name) {
    const std::string_view text = seed_file(name);
    if (text.empty()) {
        throw std::runtime_error(std::string("seed data file missing: ") + name);
    }
    return json::parse(text);
}

void check(bool ok, const std::string& where, const std::string& what) {
    if (!ok) {
        throw std::runtime_error("bad seed data in " + where + ": " + what);
    }
}

std::string text_field(const json& o, const char* field, const std::string& where,
                       std::size_t max) {
    const auto text = o.at(field).get<std::string>();
    check(!trim(text).empty(), where, std::string(field) + " is empty");
    check(text_length(text) <= max, where,
          std::string(field) + " is longer than " + std::to_string(max) + " characters");
    return text;
}

}  // namespace

const VideoSubjectEntry* VideoCatalogue::subject(const std::string& name) const {
    for (const auto& s : subjects) {
        if (s.subject == name) {
            return &s;
        }
    }
    return nullptr;
}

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
    return video_id.empty() ? std::string() : "https://www.youtube.com/watch?v=" + video_id;
}

VideoCatalogue load_videos() {
    static const std::regex video_id("[A-Za-z0-9_-]{11}");
    VideoCatalogue out;
    std::string where = "videos.json";
    try {
        const json doc = parse_file("videos.json");
        std::set<std::string> names;
        std::int64_t topic_id = 0;
        std::int64_t lesson_id = 0;
        for (const auto& s : doc.at("subjects")) {
            where = "videos.json, subject " + std::to_string(out.subjects.size() + 1);
            VideoSubjectEntry subject{
                text_field(s, "subject", where, 100), text_field(s, "description", where, 200), {}};
            check(names.insert(subject.subject).second, where, "the subject is listed twice");
            for (const auto& t : s.at("topics")) {
                where = "videos.json, " + subject.subject + ", topic " +
                        std::to_string(subject.topics.size() + 1);
                VideoTopicEntry topic{++topic_id,
                                      text_field(t, "title", where, 120),
                                      text_field(t, "description", where, 300),
                                      {}};
                for (const auto& l : t.at("lessons")) {
                    const auto at = where + ", lesson " + std::to_string(topic.lessons.size() + 1);
                    VideoLessonEntry lesson;
                    lesson.id = ++lesson_id;
                    lesson.topic_id = topic.id;
                    lesson.title = text_field(l, "title", at, 160);
                    lesson.description = l.value("description", "");
                    lesson.video_id = l.at("videoId").get<std::string>();
                    check(lesson.video_id.empty() || std::regex_match(lesson.video_id, video_id),
                          at, "videoId must be 11 letters, digits, \"_\" or \"-\", or empty");
                    lesson.duration = l.at("duration").get<int>();
                    check(lesson.duration > 0, at, "duration must be a positive number of seconds");
                    topic.lessons.push_back(std::move(lesson));
                }
                check(!topic.lessons.empty(), where, "a topic needs lessons");
                subject.topics.push_back(std::move(topic));
            }
            check(!subject.topics.empty(), where, "a subject needs topics");
            out.subjects.push_back(std::move(subject));
        }
    } catch (const json::exception& e) {
        throw std::runtime_error("bad seed data in " + where + ": " + e.what());
    }
    return out;
}

std::vector<Flashcard> load_flashcards() {
    std::vector<Flashcard> out;
    std::string where = "flashcards.json";
    try {
        const json doc = parse_file("flashcards.json");
        std::set<std::string> questions;
        for (const auto& c : doc.at("cards")) {
            where = "flashcards.json, card " + std::to_string(out.size() + 1);
            Flashcard card{
                static_cast<std::int64_t>(out.size() + 1), text_field(c, "subject", where, 100),
                text_field(c, "question", where, 400), text_field(c, "answer", where, 600)};
            check(questions.insert(card.question).second, where, "the question is a repeat");
            out.push_back(std::move(card));
        }
    } catch (const json::exception& e) {
        throw std::runtime_error("bad seed data in " + where + ": " + e.what());
    }
    return out;
}
