#include "bot/notes_text.hpp"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>

extern char** environ;

namespace notes {

namespace {

// Poppler reports every oddity of a damaged file on standard error; the job's own failure says
// what matters to the student, and the request log stays one line per request.
void quiet_poppler() {
    static std::once_flag once;
    std::call_once(
        once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

}  // namespace

std::vector<int> pages_to_read(int total) {
    std::vector<int> out;
    for (int i = 0; i < total && i < kFirstPages; ++i) {
        out.push_back(i);
    }
    const int rest = total - kFirstPages;
    if (rest <= 0) {
        return out;
    }
    if (rest <= kSpreadPages) {
        for (int i = kFirstPages; i < total; ++i) {
            out.push_back(i);
        }
        return out;
    }
    // Evenly across the rest: the middle page of each of 15 equal stretches.
    for (int k = 0; k < kSpreadPages; ++k) {
        const long long at =
            kFirstPages + (static_cast<long long>(2 * k + 1) * rest) / (2 * kSpreadPages);
        out.push_back(static_cast<int>(at));
    }
    return out;
}

struct Pdf::Doc {
    std::unique_ptr<poppler::document> document;
};

Pdf::Pdf(std::string bytes) : bytes_(std::move(bytes)), doc_(std::make_unique<Doc>()) {
    quiet_poppler();
    if (bytes_.rfind("%PDF-", 0) != 0) {
        throw NotesError("That file is not a PDF.");
    }
    doc_->document.reset(
        poppler::document::load_from_raw_data(bytes_.data(), static_cast<int>(bytes_.size())));
    if (!doc_->document) {
        throw NotesError("Vale could not open that PDF: it may be damaged. Try saving it again.");
    }
    if (doc_->document->is_locked()) {
        throw NotesError("That PDF is locked with a password. Upload a copy without one.");
    }
}

Pdf::~Pdf() = default;

int Pdf::pages() const {
    return doc_->document->pages();
}

std::string Pdf::page_text(int index) const {
    const std::unique_ptr<poppler::page> page(doc_->document->create_page(index));
    if (!page) {
        return "";
    }
    const auto utf8 = page->text().to_utf8();
    return std::string(utf8.begin(), utf8.end());
}

std::string Pdf::title() const {
    const auto utf8 = doc_->document->info_key("Title").to_utf8();
    return std::string(utf8.begin(), utf8.end());
}

namespace {

// Runs a program found on PATH with the environment plus OMP_THREAD_LIMIT=1 (Tesseract's
// OpenMP threads spin against each other: one page takes seconds with them, a fifth of a second
// without), standard error discarded; answers its standard output and whether it exited 0
// within the time allowed.
std::optional<std::string> run(const std::vector<std::string>& args, std::chrono::seconds limit) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> env_text = {"OMP_THREAD_LIMIT=1"};
    for (char** e = environ; *e; ++e) {
        if (std::string_view(*e).rfind("OMP_THREAD_LIMIT=", 0) != 0) {
            env_text.emplace_back(*e);
        }
    }
    std::vector<char*> env, argv;
    for (auto& e : env_text) {
        env.push_back(e.data());
    }
    env.push_back(nullptr);
    std::vector<std::string> copy = args;
    for (auto& a : copy) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return std::nullopt;
    }
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool timed_out = false;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timed_out = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    if (timed_out) {
        kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (timed_out || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

bool ocr_available() {
    static const bool available = [] {
        const auto langs = run({"tesseract", "--list-langs"}, std::chrono::seconds(10));
        return langs && langs->find("\neng") != std::string::npos;
    }();
    return available;
}

std::string image_text(const std::string& bytes) {
    if (!ocr_available()) {
        throw NotesError(
            "This server cannot read photos: text recognition (Tesseract, with its English "
            "data) is not installed. Type or paste your notes, or upload a PDF.");
    }
    const bool png = bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0;
    const bool jpeg = bytes.rfind("\xff\xd8\xff", 0) == 0;
    if (!png && !jpeg) {
        throw NotesError("Vale could not open that photo: it is not a JPEG or PNG image.");
    }
    std::string file = (std::filesystem::temp_directory_path() / "mv-photo-XXXXXX").string();
    const int fd = mkstemp(file.data());
    if (fd < 0) {
        throw NotesError("Vale could not read that photo just now. Please try again.");
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    close(fd);
    std::optional<std::string> text;
    if (written == bytes.size()) {
        // A photo without a resolution is read as 300 dpi, the size Tesseract's models expect.
        text = run({"tesseract", file, "stdout", "-l", "eng", "--dpi", "300"},
                   std::chrono::seconds(60));
    }
    std::filesystem::remove(file);
    if (!text) {
        throw NotesError(
            "Vale could not read that photo. Try another one, flat and in good light.");
    }
    return *text;
}

}  // namespace notes
