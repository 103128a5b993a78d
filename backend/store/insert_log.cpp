#include "store/insert_log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

namespace db {

namespace {

using json = nlohmann::json;

constexpr auto kRetryPause = std::chrono::milliseconds(200);
// Rows left by an earlier run go in transactions of this many, so none holds the writer long.
constexpr std::size_t kReplayChunk = 500;

// A log that cannot be written is storage that failed (a full disk, the file-size limit).
[[noreturn]] void fail_io(const std::filesystem::path& path, std::string_view what) {
    throw StorageError("cannot " + std::string(what) + " " + path.string() + ": " +
                       std::strerror(errno));
}

// A row as one line of JSON: an array of its values.
std::string encode(const std::vector<Value>& row) {
    json values = json::array();
    for (const auto& v : row) {
        if (const auto* i = std::get_if<std::int64_t>(&v)) {
            values.push_back(*i);
        } else if (const auto* d = std::get_if<double>(&v)) {
            values.push_back(*d);
        } else if (const auto* s = std::get_if<std::string>(&v)) {
            values.push_back(*s);
        } else {
            values.push_back(nullptr);
        }
    }
    return values.dump() + "\n";
}

// Answers false for a line that is not a whole row: the last one, when a run was killed in the
// middle of appending it (it had not been answered for).
bool decode(const std::string& line, std::vector<Value>& row) {
    const json values = json::parse(line, nullptr, false);
    if (!values.is_array()) {
        return false;
    }
    row.clear();
    for (const auto& v : values) {
        if (v.is_null()) {
            row.emplace_back(nullptr);
        } else if (v.is_number_integer()) {
            row.emplace_back(v.get<std::int64_t>());
        } else if (v.is_number_float()) {
            row.emplace_back(v.get<double>());
        } else if (v.is_string()) {
            row.emplace_back(v.get<std::string>());
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

// One of the two log files, appended to with whole lines.
class InsertLog::File {
  public:
    explicit File(std::filesystem::path path) : path_(std::move(path)) {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            fail_io(path_, "open");
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0) {
            const int saved = errno;
            ::close(fd_);
            errno = saved;
            fail_io(path_, "read the size of");
        }
        size_ = static_cast<std::uint64_t>(st.st_size);
    }
    ~File() { ::close(fd_); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    const std::filesystem::path& path() const { return path_; }
    bool empty() const { return size_ == 0; }

    void append(const std::string& line) {
        // A part of a line left by a failed append would join this one and spoil it: this
        // one starts on a line of its own.
        const std::string text = torn_ ? "\n" + line : line;
        std::size_t written = 0;
        while (written < text.size()) {
            const ssize_t n = ::write(fd_, text.data() + written, text.size() - written);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                const int saved = errno != 0 ? errno : EIO;
                if (written > 0) {
                    // Taken back off where it can be.
                    if (::ftruncate(fd_, static_cast<off_t>(size_)) == 0) {
                        written = 0;
                    } else {
                        torn_ = true;
                    }
                }
                size_ += written;
                errno = saved;
                fail_io(path_, "append to");
            }
            written += static_cast<std::size_t>(n);
        }
        size_ += written;
        torn_ = false;
    }

    // Empties the file; answers false when it could not (its rows are then written again after
    // a restart, which the INSERT ignores).
    bool clear() {
        if (size_ == 0) {
            return true;
        }
        if (::ftruncate(fd_, 0) != 0) {
            return false;
        }
        size_ = 0;
        torn_ = false;
        return true;
    }

  private:
    std::filesystem::path path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    bool torn_ = false;
};

InsertLog::InsertLog(Pool& pool, std::filesystem::path base, std::string sql)
    : connection_(pool.connect()), sql_(std::move(sql)) {
    std::vector<Pending> left;
    for (std::size_t i = 0; i < 2; ++i) {
        std::filesystem::path path = base;
        path += "." + std::to_string(i);
        std::ifstream in(path);
        Pending p{0, i, {}};
        for (std::string line; std::getline(in, line);) {
            if (decode(line, p.row)) {
                left.push_back(p);
            }
        }
        files_[i] = std::make_unique<File>(path);
    }
    for (std::size_t from = 0; from < left.size(); from += kReplayChunk) {
        const auto to = std::min(left.size(), from + kReplayChunk);
        if (!write_rows({left.begin() + static_cast<std::ptrdiff_t>(from),
                         left.begin() + static_cast<std::ptrdiff_t>(to)})) {
            throw Error("cannot write the rows kept in " + files_[0]->path().string() + " and " +
                        files_[1]->path().string() + " to the database");
        }
    }
    // New lines must never follow a torn one, which would spoil them.
    for (const auto& f : files_) {
        if (!f->clear()) {
            fail_io(f->path(), "empty");
        }
    }
    writer_ = std::thread([this] { write_loop(); });
}

InsertLog::~InsertLog() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    writer_.join();
}

void InsertLog::add(const std::vector<Value>& row) {
    const std::string line = encode(row);
    std::lock_guard lock(mutex_);
    files_[active_]->append(line);
    pending_.push_back({++added_, active_, row});
    ++unwritten_[active_];
    wake_.notify_one();
}

bool InsertLog::settle(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    const auto target = added_;
    return written_.wait_for(lock, limit, [&] { return done_ >= target; });
}

void InsertLog::write_loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (pending_.empty()) {
            return;
        }
        std::vector<Pending> rows;
        rows.swap(pending_);
        // Rows added from now on go to the other file, once that one holds nothing unwritten.
        if (unwritten_[1 - active_] == 0) {
            active_ = 1 - active_;
        }
        lock.unlock();
        const bool stored = write_rows(rows);
        lock.lock();
        if (!stored) {
            // Tried again before the rows added meanwhile; all stay in their files until then,
            // and for the next start if this run stops first.
            pending_.insert(pending_.begin(), std::make_move_iterator(rows.begin()),
                            std::make_move_iterator(rows.end()));
            if (stopping_) {
                return;
            }
            wake_.wait_for(lock, kRetryPause, [this] { return stopping_; });
            continue;
        }
        for (const auto& p : rows) {
            --unwritten_[p.file];
        }
        done_ = rows.back().number;
        written_.notify_all();
        const std::size_t idle = 1 - active_;
        const bool clear = unwritten_[idle] == 0;
        lock.unlock();
        // Only this thread turns to the idle file, so nothing is appended to it meanwhile.
        if (clear) {
            files_[idle]->clear();
        }
        lock.lock();
    }
}

bool InsertLog::write_rows(const std::vector<Pending>& rows) {
    try {
        Transaction t(*connection_);
        auto st = connection_->prepare(sql_);
        for (const auto& p : rows) {
            st.reset();
            try {
                st.bind_all(p.row);
                st.run();
            } catch (const Error&) {
                // Refused on its own (its account was deleted meanwhile): left out. A failure that
                // ended the transaction fails the whole batch.
                if (!connection_->in_transaction()) {
                    return false;
                }
            }
        }
        t.commit();
        return true;
    } catch (const Error&) {
        return false;
    }
}

}  // namespace db
