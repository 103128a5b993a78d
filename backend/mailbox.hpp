// The development mailbox: each e-mail becomes one file in a folder instead of being sent.
#pragma once

#include <filesystem>
#include <string>

struct Mailbox {
    std::filesystem::path folder;
};

// Creates the folder (owner-only) when it is missing.
void prepare_mailbox(const Mailbox& box);
// Writes one message file atomically; answers false when it could not be written.
bool deliver(const Mailbox& box, const std::string& to, const std::string& subject,
             const std::string& text);
