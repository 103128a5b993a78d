// Video lessons by subject and topic, and the flashcard deck; open to guests and students
// alike. Subjects are the bank's, matched to the lesson data by name, so their ids agree.
#include <memory>

#include "api.hpp"
#include "json_body.hpp"
#include "routes/routes.hpp"
#include "seed/bank.hpp"
#include "seed/videos.hpp"

namespace {

using Catalogue = std::shared_ptr<const VideoCatalogue>;

// A query id that must be a positive whole number; 400 asking for the choice otherwise.
std::int64_t required_query_id(const Request& r, const std::string& name) {
    // A missing parameter, a value id_value rejects, and zero or a negative number all take the
    // same field_missing path. For example, topicId=0 parses but still fails the positive check.
    const auto text = r.query_value(name);
    const auto id = text ? id_value(json(trim(*text))) : std::nullopt;
    if (!id || *id <= 0) {
        throw field_missing(name);
    }
    return *id;
}

// Looks the id up in the bank first, then finds the lesson data by that subject's name. An unknown
// id and a bank subject with no lessons both end in the same 404, so callers cannot tell them
// apart.
const VideoSubjectEntry& subject_lessons(const VideoCatalogue& videos, App& app, std::int64_t id) {
    const Subject* s = app.bank.subject(id);
    const VideoSubjectEntry* entry = s ? videos.subject(s->name) : nullptr;
    if (!entry) {
        throw ApiError(404, kNoSuchSubject, "NOT_FOUND");
    }
    return *entry;
}

// The address is built from the lesson's video id. An empty description is left out of the object
// rather than sent as an empty string.
json lesson_json(const VideoLessonEntry& l) {
    json out = {{"id", l.id},
                {"topicId", l.topic_id},
                {"title", l.title},
                {"youtubeUrl", youtube_url(l.video_id)},
                {"duration", l.duration}};
    if (!l.description.empty()) {
        out["description"] = l.description;
    }
    return out;
}

// Only the library and the per-topic tutorial route ask for lessons. The topic list leaves out the
// "videos" key, and the tests check that it is absent.
json topic_json(const VideoTopicEntry& t, bool with_lessons) {
    json out = {{"id", t.id}, {"title", t.title}, {"description", t.description}};
    if (with_lessons) {
        json lessons = json::array();
        for (const auto& l : t.lessons) {
            lessons.push_back(lesson_json(l));
        }
        out["videos"] = lessons;
    }
    return out;
}

// Walks the bank's subjects in the bank's order, so the list keeps that order and those ids.
// Subjects that have no lesson data are skipped silently.
Reply video_subjects(const VideoCatalogue& videos, App& app) {
    json out = json::array();
    for (const auto& s : app.bank.subjects) {
        const VideoSubjectEntry* entry = videos.subject(s.name);
        if (!entry) {
            continue;
        }
        // For example, two topics holding 3 and 2 lessons give videoCount 5 and topicCount 2.
        std::size_t count = 0;
        for (const auto& t : entry->topics) {
            count += t.lessons.size();
        }
        out.push_back({{"id", s.id},
                       {"name", s.name},
                       {"videoCount", count},
                       {"topicCount", entry->topics.size()},
                       {"description", entry->description}});
    }
    return json_reply(out);
}

Reply library(const VideoCatalogue& videos, App& app, const Request& r) {
    // The path id is checked before the flag, so a malformed id is refused by path_id even when
    // the library is switched off.
    const auto id = path_id(r, "subjectId", kNoSuchSubject);
    if (!app.video_library) {
        // Switched off to serve as a backend without the one-request library.
        throw ApiError(404, "This video library isn't available.", "NOT_FOUND");
    }
    const auto& entry = subject_lessons(videos, app, id);
    json topics = json::array();
    for (const auto& t : entry.topics) {
        topics.push_back(topic_json(t, true));
    }
    return json_reply(json{{"subjectId", id}, {"topics", topics}});
}

// The same topics as the library, in the same order, but without lessons. A client fetches each
// topic's lessons through /video-tutorials.
Reply video_topics(const VideoCatalogue& videos, App& app, const Request& r) {
    const auto& entry = subject_lessons(videos, app, required_query_id(r, "subjectId"));
    json out = json::array();
    for (const auto& t : entry.topics) {
        out.push_back(topic_json(t, false));
    }
    return json_reply(out);
}

// The topic is found straight from the catalogue by its own id, so this needs neither the bank nor
// the subject.
Reply video_tutorials(const VideoCatalogue& videos, const Request& r) {
    const VideoTopicEntry* t = videos.topic(required_query_id(r, "topicId"));
    if (!t) {
        throw ApiError(404, "We couldn't find that topic.", "NOT_FOUND");
    }
    // Returns only the "videos" array, and it is exactly what the library shows for that topic.
    return json_reply(topic_json(*t, true)["videos"]);
}

// A subject's topics, each with the address of its first lesson that has a video.
Reply subject_topics(const VideoCatalogue& videos, App& app, const Request& r) {
    const auto& entry = subject_lessons(videos, app, path_id(r, "subjectId", kNoSuchSubject));
    json out = json::array();
    for (const auto& t : entry.topics) {
        std::string url;
        // Lessons with an empty video id are passed over. If no lesson in a topic has one,
        // videoUrl stays an empty string.
        for (const auto& l : t.lessons) {
            if (!l.video_id.empty()) {
                url = youtube_url(l.video_id);
                break;
            }
        }
        // "content" and "description" both carry the topic description, and the id goes under
        // "_id".
        out.push_back({{"_id", t.id},
                       {"title", t.title},
                       {"content", t.description},
                       {"description", t.description},
                       {"videoUrl", url}});
    }
    return json_reply(out);
}

}  // namespace

void add_video_routes(Router& r) {
    // The catalogue and the deck are loaded once, when the routes are registered. Every handler
    // shares them read-only through the captured const shared_ptr.
    const Catalogue videos = std::make_shared<const VideoCatalogue>(load_videos());
    const auto cards = std::make_shared<const std::vector<Flashcard>>(load_flashcards());
    r.add("GET", "/video-subjects",
          [videos](App& app, const Request&) { return video_subjects(*videos, app); });
    r.add("GET", "/video-subjects/:subjectId/library",
          [videos](App& app, const Request& req) { return library(*videos, app, req); });
    r.add("GET", "/video-topics",
          [videos](App& app, const Request& req) { return video_topics(*videos, app, req); });
    r.add("GET", "/video-tutorials",
          [videos](App&, const Request& req) { return video_tutorials(*videos, req); });
    r.add("GET", "/subjects/:subjectId/topics",
          [videos](App& app, const Request& req) { return subject_topics(*videos, app, req); });
    // The card's subject is kept out of the deck reply; each card gives only its id, question and
    // answer.
    r.add("GET", "/flashcards/app", [cards](App&, const Request&) {
        json out = json::array();
        for (const auto& c : *cards) {
            out.push_back({{"id", c.id}, {"question", c.question}, {"answer", c.answer}});
        }
        return json_reply(out);
    });
}
