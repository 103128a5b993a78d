// Video lessons and flashcards over HTTP: the library in one request, the per-topic requests a
// backend without it offers, the subject topics with their videos, and the deck; plus the data.
#include <algorithm>
#include <regex>
#include <set>

#include "seed/videos.hpp"
#include "server_fixture.hpp"

namespace {

class VideosTest : public ServerTest {
  protected:
    // Records a failure when the status isn't 200 but still returns the body, so the caller
    // carries on with whatever came back.
    json subjects() {
        const Res r = call("GET", "/video-subjects");
        EXPECT_EQ(r.status, 200);
        return r.body;
    }

    // An unknown name records a failure and returns 0. Any later request built with that 0 then
    // fails, so the test fails again there as well.
    std::int64_t subject_id(const std::string& name) {
        for (const auto& s : subjects()) {
            if (s["name"] == name) {
                return s["id"].get<std::int64_t>();
            }
        }
        ADD_FAILURE() << "no video subject " << name;
        return 0;
    }
};

// The bank's subjects that the data has lessons for are listed, in the bank's order and with
// its ids; one without lessons is left out and its library is not found.
TEST_F(VideosTest, EverySeededSubjectWithLessonsListsThemWithCounts) {
    const json list = subjects();
    const VideoCatalogue videos = load_videos();
    // next walks the listed subjects while the loop goes through the bank in order. A bank subject
    // that has lessons must show up at position next.
    std::size_t next = 0;
    for (const auto& b : call("GET", "/subjects").body) {
        if (!videos.subject(b["name"].get<std::string>())) {
            // A bank subject that has no lesson data must not be served through the library
            // either.
            EXPECT_EQ(call("GET", "/video-subjects/" + b["id"].dump() + "/library").status, 404);
            continue;
        }
        ASSERT_LT(next, list.size()) << b["name"];
        EXPECT_EQ(list[next]["id"], b["id"]);
        EXPECT_EQ(list[next]["name"], b["name"]);
        ++next;
    }
    // After the walk, every listed entry has been matched, so the list holds nothing the bank
    // lacks.
    EXPECT_EQ(next, list.size());
    EXPECT_GE(list.size(), 6u);
    for (const auto& s : list) {
        const Res lib = call("GET", "/video-subjects/" + s["id"].dump() + "/library");
        ASSERT_EQ(lib.status, 200) << s["name"];
        const json& topics = lib.body["topics"];
        // The counts in the listing must agree with the library itself. topicCount is the number
        // of topics, and videoCount is the lessons summed over all topics.
        EXPECT_EQ(s["topicCount"], topics.size());
        std::size_t lessons = 0;
        for (const auto& t : topics) {
            lessons += t["videos"].size();
        }
        EXPECT_EQ(s["videoCount"], lessons);
    }
    EXPECT_EQ(next, list.size()) << "a listed subject out of the bank's order or not in it";
}

TEST_F(VideosTest, LibraryLessonsHaveTheShapeThePlayerReads) {
    const Res r =
        call("GET", "/video-subjects/" + std::to_string(subject_id("Physics")) + "/library");
    ASSERT_EQ(r.status, 200);
    const json& topic = r.body["topics"][0];
    EXPECT_EQ(topic["title"], "Motion");
    EXPECT_TRUE(topic["description"].is_string());
    const json& lesson = topic["videos"][0];
    EXPECT_TRUE(lesson["id"].is_number_integer());
    EXPECT_EQ(lesson["title"], "Distance-time and velocity-time graphs");
    EXPECT_EQ(lesson["duration"], 640);
    // The address must end in an eleven-character id made of letters, digits, underscore or
    // hyphen.
    EXPECT_TRUE(
        std::regex_match(lesson["youtubeUrl"].get<std::string>(),
                         std::regex(R"(https://www\.youtube\.com/watch\?v=[A-Za-z0-9_-]{11})")));
}

TEST_F(VideosTest, PerTopicRequestsGiveTheSameLessonsAsTheLibrary) {
    const auto id = std::to_string(subject_id("Economics"));
    const json library = call("GET", "/video-subjects/" + id + "/library").body["topics"];
    const Res topics = call("GET", "/video-topics?subjectId=" + id);
    ASSERT_EQ(topics.status, 200);
    // The two ways of reading the lessons are compared topic by topic and must line up by
    // position.
    ASSERT_EQ(topics.body.size(), library.size());
    for (std::size_t i = 0; i < library.size(); ++i) {
        EXPECT_EQ(topics.body[i]["id"], library[i]["id"]);
        EXPECT_EQ(topics.body[i]["title"], library[i]["title"]);
        EXPECT_FALSE(topics.body[i].contains("videos"));
        const Res lessons = call("GET", "/video-tutorials?topicId=" + topics.body[i]["id"].dump());
        ASSERT_EQ(lessons.status, 200);
        EXPECT_EQ(lessons.body, library[i]["videos"]);
    }
}

TEST_F(VideosTest, SubjectTopicsCarryTheirFirstVideo) {
    const Res r =
        call("GET", "/subjects/" + std::to_string(subject_id("Use of English")) + "/topics");
    ASSERT_EQ(r.status, 200);
    ASSERT_FALSE(r.body.empty());
    const json& t = r.body[0];
    EXPECT_EQ(t["title"], "Comprehension");
    EXPECT_EQ(t["content"], t["description"]);
    // The first topic's first lesson has a video, so its address is the one expected here.
    EXPECT_EQ(t["videoUrl"], "https://www.youtube.com/watch?v=mveng-01-01");
    EXPECT_TRUE(t["_id"].is_number_integer());
}

// Malformed ids are refused, well-formed ones that name nothing are not found.
TEST_F(VideosTest, UnknownOrMalformedIdsAreRefused) {
    // Bad ids in a path get 404, because path_id reports an unknown subject, while bad query ids
    // get 400 from required_query_id. Every error still has to come back as an object with a
    // message.
    const std::vector<std::pair<std::string, int>> cases = {
        {"/video-subjects/999/library", 404},
        {"/video-subjects/abc/library", 404},
        {"/video-subjects/-1/library", 404},
        {"/subjects/999/topics", 404},
        {"/subjects/1x/topics", 404},
        {"/video-topics?subjectId=999", 404},
        {"/video-topics?subjectId=abc", 400},
        {"/video-topics", 400},
        {"/video-tutorials?topicId=99999", 404},
        {"/video-tutorials?topicId=0", 400},
        {"/video-tutorials?topicId=1%27%20OR%201", 400},
        {"/video-tutorials", 400},
    };
    for (const auto& [path, status] : cases) {
        const Res r = call("GET", path);
        EXPECT_EQ(r.status, status) << path;
        EXPECT_TRUE(r.body.is_object() && r.body.contains("message")) << path;
    }
}

TEST_F(VideosTest, FlashcardDeckIsAListOfCards) {
    const Res r = call("GET", "/flashcards/app");
    ASSERT_EQ(r.status, 200);
    ASSERT_TRUE(r.body.is_array());
    EXPECT_GE(r.body.size(), 40u);
    std::set<std::int64_t> ids;
    for (const auto& c : r.body) {
        EXPECT_TRUE(ids.insert(c["id"].get<std::int64_t>()).second);
        EXPECT_FALSE(c["question"].get<std::string>().empty());
        EXPECT_FALSE(c["answer"].get<std::string>().empty());
    }
}

class NoVideoLibraryTest : public VideosTest {
  protected:
    // The flag has to be set before the base SetUp starts the server, or the server would run with
    // the library on.
    void SetUp() override {
        adjust_settings = [](Settings& s) { s.video_library = false; };
        VideosTest::SetUp();
    }
};

TEST_F(NoVideoLibraryTest, LibraryAnswers404WhileThePerTopicRequestsWork) {
    const auto id = std::to_string(subject_id("Biology"));
    // Only the one-request library is switched off. The per-topic route and the tutorial route
    // still answer 200 with lessons.
    EXPECT_EQ(call("GET", "/video-subjects/" + id + "/library").status, 404);
    const Res topics = call("GET", "/video-topics?subjectId=" + id);
    ASSERT_EQ(topics.status, 200);
    ASSERT_FALSE(topics.body.empty());
    const Res lessons = call("GET", "/video-tutorials?topicId=" + topics.body[0]["id"].dump());
    ASSERT_EQ(lessons.status, 200);
    EXPECT_FALSE(lessons.body.empty());
}

// The data files: every seeded subject has lessons to show, and TeX stays inside $…$.
TEST(VideoData, EverySubjectHasSeveralTopicsOfTwoToFourLessons) {
    const VideoCatalogue videos = load_videos();
    // Collects the video ids across all six subjects, so a video reused anywhere, even in another
    // subject, fails the test.
    std::set<std::string> ids;
    for (const char* name :
         {"Use of English", "Mathematics", "Physics", "Chemistry", "Biology", "Economics"}) {
        const VideoSubjectEntry* s = videos.subject(name);
        ASSERT_TRUE(s) << name;
        EXPECT_GE(s->topics.size(), 2u) << name;
        for (const auto& t : s->topics) {
            EXPECT_GE(t.lessons.size(), 2u) << t.title;
            EXPECT_LE(t.lessons.size(), 4u) << t.title;
            for (const auto& l : t.lessons) {
                EXPECT_EQ(l.video_id.size(), 11u) << l.title;
                EXPECT_TRUE(ids.insert(l.video_id).second) << l.video_id;
            }
        }
    }
}

TEST(FlashcardData, CardsCoverTheSubjectsAndKeepTeXInsideMaths) {
    const auto cards = load_flashcards();
    std::set<std::string> subjects;
    bool any_tex = false;
    for (const auto& c : cards) {
        subjects.insert(c.subject);
        for (const auto& text : {c.question, c.answer}) {
            // An odd number of dollar signs would leave a maths stretch unclosed.
            const auto dollars = std::count(text.begin(), text.end(), '$');
            EXPECT_EQ(dollars % 2, 0) << text;
            any_tex = any_tex || dollars > 0;
            // Outside maths (the even stretches) no TeX command appears.
            bool in_maths = false;
            for (std::size_t i = 0; i < text.size(); ++i) {
                // Each dollar sign flips the state. In "$\frac{1}{2}$" the backslash falls inside
                // maths and passes, while a bare "\alpha" outside the dollars fails.
                in_maths = text[i] == '$' ? !in_maths : in_maths;
                EXPECT_TRUE(in_maths || text[i] != '\\') << text;
            }
        }
    }
    EXPECT_TRUE(any_tex);
    // The deck must span exactly six distinct subjects.
    EXPECT_EQ(subjects.size(), 6u);
}

}  // namespace
