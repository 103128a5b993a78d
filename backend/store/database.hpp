// Thin RAII layer over SQLite: connections, prepared statements with bound parameters,
// transactions and a small connection pool. Nothing else in the backend includes sqlite3.h.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The storage under the database or a file beside it failed: the disk is full, a file passed the
// process's size limit, or an input/output error. Nothing of the failed write was kept.
struct StorageError : Error {
    using Error::Error;
};

// A value bound to a statement parameter.
using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

class Statement;

class Connection {
  public:
    explicit Connection(const std::filesystem::path& file);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one or more statements without parameters (schema set-up only).
    void exec_script(const std::string& sql);
    // A statement of this SQL. Each connection keeps the statements it has prepared and hands
    // them out again, reset and cleared, so that SQL run on every request is parsed once.
    Statement prepare(std::string_view sql);
    std::int64_t last_insert_id() const;
    int changes() const;
    // Inside a transaction: a failed statement can end one (a full disk, say) as well as COMMIT.
    bool in_transaction() const;

    // Connections of one pool share this lock, so that their writes queue in order instead of
    // polling SQLite's busy handler (which sleeps up to 100 ms at a time): a Transaction holds
    // it throughout, a write outside one for its step.
    std::mutex* writer = nullptr;

  private:
    friend class Statement;
    friend class Transaction;
    // Runs a statement whose write the caller already holds the pool's lock for.
    void run_holding_lock(std::string_view sql);

    // Prepared statements not in use, by their SQL. Only SQL written in the code comes here;
    // past the cap (SQL built with a varying number of parameters, say) statements are dropped.
    static constexpr std::size_t kKeptStatements = 64;
    std::unordered_map<std::string, sqlite3_stmt*> kept_;
    sqlite3* handle_ = nullptr;
};

class Statement {
  public:
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;

    // Binds parameters 1..n in order.
    Statement& bind_all(const std::vector<Value>& values);
    Statement& bind(int index, const Value& value);
    // Advances to the next row; false when done.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    bool is_null(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    std::optional<std::string> optional_text(int column) const;
    std::optional<std::int64_t> optional_integer(int column) const;

  private:
    friend class Connection;
    Statement(Connection& connection, sqlite3_stmt* stmt, std::string sql);

    Connection* home_ = nullptr;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    std::string sql_;
    std::mutex* writer_ = nullptr;
    std::unique_lock<std::mutex> write_lock_;
};

// Runs a query with parameters and gives every row to the callback.
template <typename F>
void for_each(Connection& c, std::string_view sql, const std::vector<Value>& params, F&& row) {
    auto st = c.prepare(sql);
    st.bind_all(params);
    while (st.step()) {
        row(st);
    }
}

// Runs a statement that returns no rows; answers the number of changed rows.
int execute(Connection& c, std::string_view sql, const std::vector<Value>& params = {});

// BEGIN IMMEDIATE ... COMMIT; rolls back when destroyed without commit().
class Transaction {
  public:
    explicit Transaction(Connection& c);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

  private:
    Connection& c_;
    std::unique_lock<std::mutex> lock_;
    bool done_ = false;
};

// A fixed set of connections to one database file, lent out one request at a time. A thread of
// its own folds the write-ahead log back into the database every so often, so that no request
// pays for a checkpoint (copying pages and waiting for the disk) inside its write.
class Pool {
  public:
    Pool(const std::filesystem::path& file, std::size_t size);
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    class Lease {
      public:
        Lease(Pool& pool, std::unique_ptr<Connection> c) : pool_(&pool), c_(std::move(c)) {}
        ~Lease();
        Lease(Lease&& other) noexcept = default;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;
        Connection& operator*() const { return *c_; }
        Connection* operator->() const { return c_.get(); }

      private:
        Pool* pool_;
        std::unique_ptr<Connection> c_;
    };

    Lease acquire();

    // A connection of its own to the pool's database, whose writes queue on the pool's lock as
    // the lent ones do: for a thread that writes in the background.
    std::unique_ptr<Connection> connect();

  private:
    void fold_log();

    std::filesystem::path file_;
    std::mutex writer_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::unique_ptr<Connection> checkpoints_;
    std::mutex stop_mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread folder_;
};

}  // namespace db
