// Video lessons by subject and topic, and the flashcard deck, both seeded as data
// (videos.json, flashcards.json). The lessons' video ids are samples an operator replaces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VideoLessonEntry {
    std::int64_t id = 0;
    std::int64_t topic_id = 0;
    std::string title;
    std::string description;  // may be empty
    std::string video_id;     // 11 characters, or empty for a lesson not available yet
    int duration = 0;         // seconds
};

struct VideoTopicEntry {
    std::int64_t id = 0;
    std::string title;
    std::string description;
    std::vector<VideoLessonEntry> lessons;  // in display order
};

// Lessons of one bank subject, matched to it by name.
struct VideoSubjectEntry {
    std::string subject;
    std::string description;
    std::vector<VideoTopicEntry> topics;  // in display order
};

struct VideoCatalogue {
    std::vector<VideoSubjectEntry> subjects;

    const VideoSubjectEntry* subject(const std::string& name) const;
    const VideoTopicEntry* topic(std::int64_t id) const;
};

struct Flashcard {
    std::int64_t id = 0;
    std::string subject;
    std::string question;
    std::string answer;
};

// Read and check the data files; a bad entry stops the start with the entry it names.
VideoCatalogue load_videos();
std::vector<Flashcard> load_flashcards();

// The address a lesson is answered with; empty for a lesson without a video.
std::string youtube_url(const std::string& video_id);
