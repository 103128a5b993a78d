#include "mailbox.hpp"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "crypto.hpp"

namespace fs = std::filesystem;

void prepare_mailbox(const Mailbox& box) {
    fs::create_directories(box.folder);
    fs::permissions(box.folder, fs::perms::owner_all, fs::perm_options::replace);
}

bool deliver(const Mailbox& box, const std::string& to, const std::string& subject,
             const std::string& text) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    // Time first so that a directory listing sorts oldest first: milliseconds, then the rest of
    // the time to the nanosecond (six digits), so two messages of one millisecond keep their order.
    char within[8];
    std::snprintf(within, sizeof within, "%06lld", static_cast<long long>(ns % 1000000));
    const std::string name =
        std::to_string(ns / 1000000) + "-" + within + "-" + crypto::random_id().substr(0, 8);
    const fs::path part = box.folder / (name + ".part");
    const fs::path done = box.folder / (name + ".eml");
    {
        std::ofstream out(part, std::ios::binary);
        out << "To: " << to << "\r\nFrom: Mentorvale <no-reply@mentorvale.local>\r\n"
            << "Subject: " << subject << "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
            << text;
        if (!out) {
            return false;
        }
    }
    std::error_code ec;
    fs::permissions(part, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace,
                    ec);
    fs::rename(part, done, ec);
    return !ec;
}
