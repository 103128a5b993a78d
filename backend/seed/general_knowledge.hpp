// Brain Ladder's general-knowledge questions (backend/seed/general_knowledge.json): read and
// checked once at start-up; a bad entry stops the start with a message naming it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

struct LadderQuestion {
    std::string id;
    std::string question;
    // Texts, or whole numbers for questions whose answers are numbers; sent as they are.
    nlohmann::json options;
    std::string answer;      // the right option as text ("36" for the number 36)
    std::string difficulty;  // "easy", "medium" or "hard"
};

// The questions of a data file's text, in file order; `file` names it in the messages. Throws
// "bad seed data in <file>, question <n>: <what>" for the first entry that is wrong.
std::vector<LadderQuestion> read_ladder_questions(std::string_view text, const std::string& file);

// The questions of the seeded file.
std::vector<LadderQuestion> seeded_ladder_questions();
