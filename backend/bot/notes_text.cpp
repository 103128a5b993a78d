#include "bot/notes_text.hpp"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <tuple>

#include "settings.hpp"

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

// Why a PDF could not be opened: the reader process passes on the number, the server says the
// sentence.
enum class Unopenable { not_pdf = 1, damaged = 2, locked = 3 };

const char* message(Unopenable why) {
    switch (why) {
        case Unopenable::not_pdf:
            return "That file is not a PDF.";
        case Unopenable::damaged:
            return "Vale could not open that PDF: it may be damaged. Try saving it again.";
        case Unopenable::locked:
            return "That PDF is locked with a password. Upload a copy without one.";
    }
    return "Vale could not make a quiz from that PDF.";
}

struct UnopenableError : NotesError {
    explicit UnopenableError(Unopenable w) : NotesError(message(w)), why(w) {}
    Unopenable why;
};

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
        throw UnopenableError(Unopenable::not_pdf);
    }
    doc_->document.reset(
        poppler::document::load_from_raw_data(bytes_.data(), static_cast<int>(bytes_.size())));
    if (!doc_->document) {
        throw UnopenableError(Unopenable::damaged);
    }
    if (doc_->document->is_locked()) {
        throw UnopenableError(Unopenable::locked);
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

using Deadline = std::chrono::steady_clock::time_point;

// The time allowed ran out; the process is ended.
struct TimedOut {};

// Waits until `fd` can be read (or is closed). Throws TimedOut once the deadline passes and
// ReadCancelled once `cancel_fd` (when not -1) can be read.
void wait_readable(int fd, Deadline deadline, int cancel_fd) {
    while (true) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            throw TimedOut{};
        }
        // poll skips a negative descriptor.
        pollfd p[2] = {{fd, POLLIN, 0}, {cancel_fd, POLLIN, 0}};
        const int n = poll(p, 2, static_cast<int>(std::min<std::int64_t>(left.count(), 60000)));
        if (n < 0 && errno != EINTR) {
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        }
        if (n > 0 && p[1].revents != 0) {
            throw ReadCancelled{};
        }
        if (n > 0 && p[0].revents != 0) {
            return;
        }
    }
}

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A program whose standard output is read back. It runs in a process group of its own, so that
// ending it ends whatever it started too; its standard input is `input` (or /dev/null), its
// standard error is discarded, and it gets none of the server's other descriptors nor its blocked
// or ignored signals, nor the chat service's key. `extra_env` entries replace the environment's
// of the same name.
class Child {
  public:
    Child(const std::vector<std::string>& args, int input,
          const std::vector<std::string>& extra_env = {}) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (input >= 0) {
            posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        }
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &all);
        posix_spawnattr_setpgroup(&attr, 0);
        posix_spawnattr_setflags(
            &attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        std::vector<std::string> env_text = extra_env;
        const std::string withheld = std::string(kChatKeyVariable) + "=";
        for (char** e = environ; *e; ++e) {
            const std::string_view entry(*e);
            if (entry.starts_with(withheld)) {
                continue;
            }
            const bool replaced =
                std::any_of(extra_env.begin(), extra_env.end(), [&](const std::string& x) {
                    return entry.substr(0, entry.find('=') + 1) == x.substr(0, x.find('=') + 1);
                });
            if (!replaced) {
                env_text.emplace_back(entry);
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
        const int spawned = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        close(out[1]);
        if (spawned != 0) {
            close(out[0]);
            return;
        }
        pid_ = pid;
        out_ = out[0];
        // By the system call: glibc 2.36 declares its wrapper without C linkage.
        pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (pidfd_ < 0) {
            // Without it its end cannot be awaited within a time limit.
            reap();
        }
    }

    ~Child() {
        if (pid_ > 0 && !reaped_) {
            reap();
        }
        if (out_ >= 0) {
            close(out_);
        }
        if (pidfd_ >= 0) {
            close(pidfd_);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0 && !reaped_; }

    // Reads at most `n` bytes of its output into `into`: the count, 0 once the output is closed.
    std::size_t read(char* into, std::size_t n, Deadline deadline, int cancel_fd) {
        wait_readable(out_, deadline, cancel_fd);
        while (true) {
            const ssize_t got = ::read(out_, into, n);
            if (got >= 0 || errno != EINTR) {
                return got > 0 ? static_cast<std::size_t>(got) : 0;
            }
        }
    }

    // Its wait status once it has ended.
    int exit_status(Deadline deadline, int cancel_fd) {
        wait_readable(pidfd_, deadline, cancel_fd);
        return reap();
    }

  private:
    // Ends the group (the program, if it still runs, and anything it left behind) and collects it.
    int reap() {
        kill(-pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        return status;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int pidfd_ = -1;
    bool reaped_ = false;
};

struct Ran {
    bool ok = false;  // exited 0 within the time allowed
    bool timed_out = false;
    std::string out;
};

// Runs a program found on PATH with the environment plus OMP_THREAD_LIMIT=1 (Tesseract's
// OpenMP threads spin against each other: one page takes seconds with them, a fifth of a second
// without); answers its standard output, at most `max_output` bytes (more fails), and whether it
// exited 0 within the time allowed.
Ran run(const std::vector<std::string>& args, std::chrono::milliseconds limit,
        std::size_t max_output) {
    Ran ran;
    Child child(args, -1, {"OMP_THREAD_LIMIT=1"});
    if (!child.started()) {
        return ran;
    }
    const Deadline deadline = std::chrono::steady_clock::now() + limit;
    try {
        char buffer[4096];
        while (const std::size_t n = child.read(buffer, sizeof buffer, deadline, -1)) {
            if (ran.out.size() + n > max_output) {
                return ran;
            }
            ran.out.append(buffer, n);
        }
        const int status = child.exit_status(deadline, -1);
        ran.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    } catch (const TimedOut&) {
        ran.timed_out = true;
    }
    return ran;
}

const char* const kPdfTryAgain = "Vale could not read that PDF just now. Please try again.";
const char* const kPdfTooSlow =
    "Vale took too long reading that PDF, so it stopped. Try a shorter PDF, or just the chapter "
    "you need.";
const char* const kPdfTooComplex =
    "That PDF is too large or complex for Vale to read. Try saving it again as a new PDF, or "
    "upload just the chapter you need.";
const char* const kPageTooLong =
    "A page of that PDF holds more text than Vale can read on one page. Upload just the chapter "
    "you need, or type or paste your notes.";
const char* const kPdfFailed = "Vale could not make a quiz from that PDF.";

// The reader's output broke off (then how it ended says why) or did not follow its form.
struct Broken {
    bool cut_short = false;
};

const char* ended(int status) {
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) {
        return kPdfTooSlow;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return kPdfFailed;
    }
    // Only the reader's own limits say the file was too much: its memory ran out (it exits 3 on
    // a failed allocation; Poppler aborts, or crashes on a failed one it does not check). Any
    // other end came from outside (killed by someone, or by the system short of memory) or from
    // a failure of its pipes, and says nothing of the file.
    if ((WIFEXITED(status) && WEXITSTATUS(status) == 3) ||
        (WIFSIGNALED(status) && (WTERMSIG(status) == SIGABRT || WTERMSIG(status) == SIGSEGV ||
                                 WTERMSIG(status) == SIGBUS))) {
        return kPdfTooComplex;
    }
    return kPdfTryAgain;
}

// The reader's records: a line "<kind> <number>", then for a title or a page that many bytes.
class Records {
  public:
    Records(Child& child, Deadline deadline, int cancel_fd)
        : child_(child), deadline_(deadline), cancel_fd_(cancel_fd) {}

    std::pair<std::string, std::int64_t> header() {
        std::string line;
        while (true) {
            if (pos_ == buffer_.size() && !fill()) {
                throw Broken{true};
            }
            const char ch = buffer_[pos_++];
            if (ch == '\n') {
                break;
            }
            if (line.size() >= 32) {
                throw Broken{};
            }
            line += ch;
        }
        const auto space = line.find(' ');
        std::int64_t n = -1;
        const char* end = line.data() + line.size();
        if (space == std::string::npos ||
            std::from_chars(line.data() + space + 1, end, n).ptr != end || n < 0) {
            throw Broken{};
        }
        return {line.substr(0, space), n};
    }

    std::string take(std::size_t n) {
        std::string out;
        while (out.size() < n) {
            if (pos_ == buffer_.size() && !fill()) {
                throw Broken{true};
            }
            const std::size_t k = std::min(n - out.size(), buffer_.size() - pos_);
            out.append(buffer_, pos_, k);
            pos_ += k;
        }
        return out;
    }

    bool at_end() { return pos_ == buffer_.size() && !fill(); }

  private:
    bool fill() {
        buffer_.resize(65536);
        buffer_.resize(child_.read(buffer_.data(), buffer_.size(), deadline_, cancel_fd_));
        pos_ = 0;
        return !buffer_.empty();
    }

    Child& child_;
    Deadline deadline_;
    int cancel_fd_;
    std::string buffer_;
    std::size_t pos_ = 0;
};

bool send(std::string_view kind, std::size_t number, std::string_view payload = {}) {
    return write_all(STDOUT_FILENO, std::string(kind) + " " + std::to_string(number) + "\n") &&
           write_all(STDOUT_FILENO, payload);
}

bool limit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit r{soft, hard};
    return setrlimit(resource, &r) == 0;
}

}  // namespace

int read_pdf_main() {
    // The limits come first, before a byte of the file is looked at; without them nothing is read.
    // The server is multi-threaded, so they are set here, after exec, rather than by the server.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (!limit(RLIMIT_AS, kReaderMemoryBytes, kReaderMemoryBytes) ||
        !limit(RLIMIT_CPU, kReaderCpuSeconds, kReaderCpuSeconds + 1) || !limit(RLIMIT_CORE, 0, 0) ||
        !limit(RLIMIT_FSIZE, 0, 0)) {
        return 2;
    }
    try {
        std::string bytes;
        struct stat st {};
        if (fstat(STDIN_FILENO, &st) == 0 && st.st_size > 0) {
            bytes.reserve(static_cast<std::size_t>(st.st_size));
        }
        char buffer[65536];
        while (true) {
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                return 2;
            }
            if (n == 0) {
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        std::unique_ptr<Pdf> pdf;
        try {
            pdf = std::make_unique<Pdf>(std::move(bytes));
        } catch (const UnopenableError& e) {
            return send("fail", static_cast<std::size_t>(e.why)) ? 0 : 2;
        }
        const int total = pdf->pages();
        std::string title = pdf->title();
        if (title.size() > kMaxTitleBytes) {
            title.resize(kMaxTitleBytes);
        }
        if (!send("pages", static_cast<std::size_t>(std::max(total, 0))) ||
            !send("title", title.size(), title)) {
            return 2;
        }
        // As the server keeps them: pages until the text reaches its limit, blank pages after.
        std::size_t kept = 0;
        for (const int page : pages_to_read(total)) {
            const std::string text = kept < kMaxTextBytes ? pdf->page_text(page) : "";
            kept += text.size() + 2;
            if (!send("page", text.size(), text)) {
                return 2;
            }
        }
        return 0;
    } catch (const std::bad_alloc&) {
        return 3;
    }
}

PdfText read_pdf(std::string bytes, const PdfReading& how) {
    const Deadline deadline = std::chrono::steady_clock::now() + how.time_limit;
    // The reader gets the file as an anonymous in-memory file: nothing of it on disk, and no pipe
    // for the server to keep filling.
    const int input = memfd_create("mv-pdf", MFD_CLOEXEC);
    if (input < 0) {
        throw NotesError(kPdfTryAgain);
    }
    const bool copied = write_all(input, bytes) && lseek(input, 0, SEEK_SET) == 0;
    std::string().swap(bytes);
    std::optional<Child> reader;
    if (copied) {
        reader.emplace(std::vector<std::string>{how.program.string(), std::string(kReadPdfFlag)},
                       input);
    }
    close(input);
    if (!reader || !reader->started()) {
        throw NotesError(kPdfTryAgain);
    }
    Records in(*reader, deadline, how.cancel_fd);
    PdfText out;
    try {
        auto [kind, n] = in.header();
        if (kind == "fail") {
            throw NotesError(message(static_cast<Unopenable>(std::min<std::int64_t>(n, 1000))));
        }
        if (kind != "pages" || n > std::numeric_limits<int>::max()) {
            throw Broken{};
        }
        const auto pages = pages_to_read(static_cast<int>(n));
        if (pages.empty()) {
            throw NotesError("That PDF has no pages.");
        }
        if (how.on_open) {
            how.on_open(static_cast<int>(pages.size()));
        }
        std::tie(kind, n) = in.header();
        if (kind != "title" || static_cast<std::uint64_t>(n) > kMaxTitleBytes) {
            throw Broken{};
        }
        out.title = in.take(static_cast<std::size_t>(n));
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (how.before_page) {
                how.before_page(static_cast<int>(i));
            }
            std::tie(kind, n) = in.header();
            if (kind != "page") {
                throw Broken{};
            }
            if (static_cast<std::uint64_t>(n) > kMaxPageTextBytes) {
                throw NotesError(kPageTooLong);
            }
            const std::string text = in.take(static_cast<std::size_t>(n));
            if (out.text.size() < kMaxTextBytes) {
                out.text += text + "\n\n";
            }
            if (how.on_page) {
                how.on_page(static_cast<int>(i + 1));
            }
        }
        if (!in.at_end()) {
            throw Broken{};
        }
        const int status = reader->exit_status(deadline, how.cancel_fd);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            throw NotesError(ended(status));
        }
    } catch (const TimedOut&) {
        throw NotesError(kPdfTooSlow);
    } catch (const Broken& broken) {
        if (!broken.cut_short) {
            throw NotesError(kPdfFailed);
        }
        int status = 0;
        try {
            status = reader->exit_status(deadline, how.cancel_fd);
        } catch (const TimedOut&) {
            throw NotesError(kPdfTooSlow);
        }
        throw NotesError(ended(status));
    }
    return out;
}

std::optional<ImageSize> image_size(std::string_view b) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(b[i]) & 0xffu; };
    const auto be16 = [&](std::size_t i) { return (byte(i) << 8) | byte(i + 1); };
    if (b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) {
        // The first chunk is the header: length 13, "IHDR", width, height (at most 2^31 - 1).
        if (b.size() < 24 || b.substr(12, 4) != "IHDR") {
            return std::nullopt;
        }
        const std::uint32_t width = (be16(16) << 16) | be16(18);
        const std::uint32_t height = (be16(20) << 16) | be16(22);
        if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) {
            return std::nullopt;
        }
        return ImageSize{width, height};
    }
    if (b.substr(0, 3) != std::string_view("\xff\xd8\xff", 3)) {
        return std::nullopt;
    }
    // Markers up to the first frame header (SOF0 to SOF15 but DHT, JPG and DAC), which gives
    // the height and width.
    std::size_t i = 2;
    while (true) {
        if (i >= b.size() || byte(i) != 0xff) {
            return std::nullopt;
        }
        while (i < b.size() && byte(i) == 0xff) {
            ++i;
        }
        if (i >= b.size()) {
            return std::nullopt;
        }
        const std::uint32_t code = byte(i++);
        if (code == 0xd8 || code == 0x01 || (code >= 0xd0 && code <= 0xd7)) {
            continue;
        }
        // The end, or a scan, before any frame header.
        if (code == 0xd9 || code == 0xda || i + 2 > b.size()) {
            return std::nullopt;
        }
        const std::size_t length = be16(i);
        if (length < 2 || i + length > b.size()) {
            return std::nullopt;
        }
        if (code >= 0xc0 && code <= 0xcf && code != 0xc4 && code != 0xc8 && code != 0xcc) {
            if (length < 7) {
                return std::nullopt;
            }
            // Length, precision, then height and width. A height of 0 (given later) is refused.
            const std::uint32_t height = be16(i + 3);
            const std::uint32_t width = be16(i + 5);
            if (width == 0 || height == 0) {
                return std::nullopt;
            }
            return ImageSize{width, height};
        }
        i += length;
    }
}

Ocr::Ocr(std::string command, std::chrono::milliseconds time_limit)
    : command_(std::move(command)), time_limit_(time_limit) {}

bool Ocr::available() const {
    std::call_once(checked_, [this] {
        const Ran langs = run({command_, "--list-langs"}, std::chrono::seconds(10), 65536);
        available_ = langs.ok && langs.out.find("\neng") != std::string::npos;
    });
    return available_;
}

std::string Ocr::text(const std::string& bytes) const {
    if (!available()) {
        throw NotesError(
            "Vale can't read photos here: text recognition isn't installed. Type or paste your "
            "notes, or upload a PDF.");
    }
    if (!image_size(bytes)) {
        throw NotesError("Vale could not open that photo: it is not a JPEG or PNG image.");
    }
    std::string file = (std::filesystem::temp_directory_path() / "mv-photo-XXXXXX").string();
    const int fd = mkostemp(file.data(), O_CLOEXEC);
    if (fd < 0) {
        throw NotesError("Vale could not read that photo just now. Please try again.");
    }
    const bool written = write_all(fd, bytes);
    close(fd);
    Ran ran;
    if (written) {
        // A photo without a resolution is read as 300 dpi, the size Tesseract's models expect.
        ran = run({command_, file, "stdout", "-l", "eng", "--dpi", "300"}, time_limit_,
                  kMaxPhotoTextBytes);
    }
    std::filesystem::remove(file);
    if (ran.timed_out) {
        throw NotesError(
            "Vale took too long reading that photo, so it stopped. Try another one, flat and in "
            "good light, or type your notes instead.");
    }
    if (!ran.ok) {
        throw NotesError(
            "Vale could not read that photo. Try another one, flat and in good light.");
    }
    return ran.out;
}

}  // namespace notes
