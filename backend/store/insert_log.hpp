// Rows of one INSERT that a request must not wait for the database to take, yet must never lose:
// each is appended to a log file before the request is answered, and a thread of its own writes
// them to the database in batches.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "store/database.hpp"

namespace db {

class InsertLog {
  public:
    // `sql` is the INSERT with one parameter per row value; it must ignore a row that is already
    // in the database (INSERT OR IGNORE, on a unique key), since a row may be written twice after
    // a crash. The log is two files, `<base>.0` and `<base>.1`; rows an earlier run left in them
    // (it was killed before writing them) are written to the database before this returns.
    // Throws Error when the files cannot be opened or the rows left cannot be written.
    InsertLog(Pool& pool, std::filesystem::path base, std::string sql);
    ~InsertLog();
    InsertLog(const InsertLog&) = delete;
    InsertLog& operator=(const InsertLog&) = delete;

    // Appends the row to the log and hands it on. When this returns the row is in the operating
    // system's hands, so it outlives this process however it ends (it is as safe as a database
    // commit, which does not wait for the disk either). Throws StorageError when the log cannot
    // be written; the row is then not kept.
    void add(const std::vector<Value>& row);

    // Waits until every row added before the call has been written to the database, or the
    // database has refused it (a row whose account has gone meanwhile), for at most `limit`.
    // For a reader that must see a row just added. Answers whether all were written.
    bool settle(std::chrono::milliseconds limit = std::chrono::seconds(10));

  private:
    class File;
    struct Pending {
        std::uint64_t number = 0;
        std::size_t file = 0;
        std::vector<Value> row;
    };

    void write_loop();
    // Writes the rows in one transaction: true when it committed. A row the database refuses on
    // its own is left out (it would be refused again after a restart).
    bool write_rows(const std::vector<Pending>& rows);

    std::unique_ptr<Connection> connection_;
    std::string sql_;
    // Rows are appended to files_[active_]. The writer turns to the other file once every row of
    // that one is in the database and it has been emptied, so neither grows without end.
    std::unique_ptr<File> files_[2];
    std::size_t unwritten_[2] = {0, 0};

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable written_;
    std::size_t active_ = 0;
    std::vector<Pending> pending_;  // in the order added
    std::uint64_t added_ = 0;
    std::uint64_t done_ = 0;  // every row numbered up to this one is written or refused
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace db
