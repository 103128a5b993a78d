/*
 * Wraps the SQLite C interface. A Connection opens the file in WAL mode and caches prepared
 * statements by SQL text: prepare lends one out, and the Statement destructor resets it and hands
 * it back. Writes are serialised on one mutex shared by a pool's connections; Statement::step
 * takes it for a write outside a transaction, and Transaction holds it for its whole life and runs
 * BEGIN, COMMIT and ROLLBACK through run_holding_lock so it is not taken twice. Pool lends idle
 * connections behind a condition variable, while a thread checkpoints the log every 50 ms on a
 * separate connection.
 */
#include "store/database.hpp"

#include <sqlite3.h>

namespace db {

namespace {

// Masking with 0xff reduces an extended result code to its primary one, so any SQLITE_IOERR_*
// variant counts as SQLITE_IOERR; a null handle means SQLite could not allocate one and is treated
// as SQLITE_NOMEM.
[[noreturn]] void fail(sqlite3* handle, std::string_view what) {
    std::string message =
        std::string(what) + ": " + (handle ? sqlite3_errmsg(handle) : "out of memory");
    // A full disk, a file-size limit (a write past it fails with EFBIG, or is cut short, which
    // SQLite reports as full) or an input/output error.
    const int code = (handle ? sqlite3_errcode(handle) : SQLITE_NOMEM) & 0xff;
    if (code == SQLITE_FULL || code == SQLITE_IOERR) {
        throw StorageError(message);
    }
    throw Error(message);
}

}  // namespace

Connection::Connection(const std::filesystem::path& file) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &handle_, flags, nullptr) != SQLITE_OK) {
        std::string message = handle_ ? sqlite3_errmsg(handle_) : "out of memory";
        // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed before the
        // throw; the message is copied first because it lives in that handle.
        sqlite3_close(handle_);
        handle_ = nullptr;
        throw Error("cannot open database " + file.string() + ": " + message);
    }
    sqlite3_busy_timeout(handle_, 10000);
    exec_script(
        "PRAGMA journal_mode = WAL;"
        "PRAGMA synchronous = NORMAL;"
        "PRAGMA foreign_keys = ON;"
        "PRAGMA secure_delete = ON;"
        // The pool's own thread checkpoints; a writer does only when the log has grown past
        // 40 MB without it.
        "PRAGMA wal_autocheckpoint = 10000;");
}

Connection::~Connection() {
    for (const auto& [sql, stmt] : kept_) {
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(handle_);
}

void Connection::exec_script(const std::string& sql) {
    char* message = nullptr;
    if (const int rc = sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, &message);
        rc != SQLITE_OK) {
        std::string text = "SQL script failed: " + std::string(message ? message : "unknown error");
        sqlite3_free(message);
        if ((rc & 0xff) == SQLITE_FULL || (rc & 0xff) == SQLITE_IOERR) {
            throw StorageError(text);
        }
        throw Error(text);
    }
}

Statement Connection::prepare(std::string_view sql) {
    std::string text(sql);
    // The cached statement is taken out of kept_, so a second prepare of the same SQL while this
    // one is in use compiles a fresh statement instead of sharing it.
    if (const auto kept = kept_.find(text); kept != kept_.end()) {
        sqlite3_stmt* stmt = kept->second;
        kept_.erase(kept);
        return Statement(*this, stmt, std::move(text));
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) !=
        SQLITE_OK) {
        fail(handle_, "prepare");
    }
    return Statement(*this, stmt, std::move(text));
}

void Connection::run_holding_lock(std::string_view sql) {
    Statement st = prepare(sql);
    // Clearing writer_ stops step from locking the pool's mutex, which the Transaction already
    // holds; std::mutex is not recursive, and BEGIN IMMEDIATE is not read-only, so step would
    // otherwise try to take it a second time.
    st.writer_ = nullptr;
    st.run();
}

std::int64_t Connection::last_insert_id() const {
    return sqlite3_last_insert_rowid(handle_);
}

int Connection::changes() const {
    return sqlite3_changes(handle_);
}

bool Connection::in_transaction() const {
    return sqlite3_get_autocommit(handle_) == 0;
}

// The writer pointer is copied when the statement is made, so a statement from a connection with
// no pool mutex never takes a lock.
Statement::Statement(Connection& connection, sqlite3_stmt* stmt, std::string sql)
    : home_(&connection),
      db_(connection.handle_),
      stmt_(stmt),
      sql_(std::move(sql)),
      writer_(connection.writer) {}

Statement::~Statement() {
    if (stmt_) {
        // Resetting (or finalizing) ends a write's implicit transaction, so the lock goes after.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        auto& kept = home_->kept_;
        if (kept.size() < Connection::kKeptStatements && kept.emplace(sql_, stmt_).second) {
            stmt_ = nullptr;
        } else {
            // The same SQL is kept already (two of it were in use at once), or the cap is reached.
            sqlite3_finalize(stmt_);
        }
    }
    write_lock_ = {};
}

Statement::Statement(Statement&& other) noexcept
    : home_(other.home_),
      db_(other.db_),
      stmt_(other.stmt_),
      sql_(std::move(other.sql_)),
      writer_(other.writer_),
      write_lock_(std::move(other.write_lock_)) {
    other.stmt_ = nullptr;
}

Statement& Statement::bind_all(const std::vector<Value>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        bind(static_cast<int>(i) + 1, values[i]);
    }
    return *this;
}

Statement& Statement::bind(int index, const Value& value) {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(value)) {
        rc = sqlite3_bind_null(stmt_, index);
    } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
        rc = sqlite3_bind_int64(stmt_, index, *i);
    } else if (const auto* d = std::get_if<double>(&value)) {
        rc = sqlite3_bind_double(stmt_, index, *d);
    } else {
        const auto& s = std::get<std::string>(value);
        rc =
            sqlite3_bind_text(stmt_, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) {
        fail(db_, "bind");
    }
    return *this;
}

bool Statement::step() {
    // A write outside a transaction holds the lock until it is done: one with RETURNING keeps
    // its implicit transaction open while it gives rows. Inside a Transaction, that holds it.
    if (writer_ && !write_lock_ && !sqlite3_stmt_readonly(stmt_) && sqlite3_get_autocommit(db_)) {
        write_lock_ = std::unique_lock(*writer_);
    }
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    // Reached on completion or failure: the lock is released either way before fail() throws.
    write_lock_ = {};
    if (rc == SQLITE_DONE) {
        return false;
    }
    fail(db_, "step");
}

void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    write_lock_ = {};
}

bool Statement::is_null(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double Statement::real(int column) const {
    return sqlite3_column_double(stmt_, column);
}

std::string Statement::text(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int n = sqlite3_column_bytes(stmt_, column);
    // A NULL column gives a null pointer and comes back as an empty string; the pointer is fetched
    // before the byte count, the order SQLite documents for text.
    return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

std::optional<std::string> Statement::optional_text(int column) const {
    if (is_null(column)) {
        return std::nullopt;
    }
    return text(column);
}

std::optional<std::int64_t> Statement::optional_integer(int column) const {
    if (is_null(column)) {
        return std::nullopt;
    }
    return integer(column);
}

int execute(Connection& c, std::string_view sql, const std::vector<Value>& params) {
    auto st = c.prepare(sql);
    st.bind_all(params);
    st.run();
    return c.changes();
}

Transaction::Transaction(Connection& c) : c_(c) {
    if (c_.writer) {
        lock_ = std::unique_lock(*c_.writer);
    }
    c_.run_holding_lock("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (!done_) {
        try {
            // lock_ is destroyed only after this body, so the ROLLBACK still runs under the writer
            // mutex.
            c_.run_holding_lock("ROLLBACK");
        } catch (const Error&) {
            // Nothing more can be done; the connection rolls back when it closes.
        }
    }
}

void Transaction::commit() {
    c_.run_holding_lock("COMMIT");
    // done_ is set only after COMMIT succeeds; if COMMIT throws, the destructor still issues
    // ROLLBACK.
    done_ = true;
}

Pool::Pool(const std::filesystem::path& file, std::size_t size) : file_(file) {
    for (std::size_t i = 0; i < size; ++i) {
        idle_.push_back(connect());
    }
    // The checkpoint connection never gets writer set, so its checkpoints do not queue behind
    // writes; the thread starts last, after everything it uses exists.
    checkpoints_ = std::make_unique<Connection>(file);
    folder_ = std::thread([this] { fold_log(); });
}

Pool::~Pool() {
    {
        std::lock_guard lock(stop_mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    folder_.join();
}

void Pool::fold_log() {
    std::unique_lock lock(stop_mutex_);
    // wait_for returns true only once stopping_ is set, ending the loop; otherwise it times out
    // every 50 ms and runs a checkpoint with stop_mutex_ held, so the destructor waits for at most
    // one checkpoint to finish.
    while (!stop_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopping_; })) {
        try {
            // PASSIVE: copies what it can while writers go on appending to the log.
            checkpoints_->exec_script("PRAGMA wal_checkpoint(PASSIVE)");
        } catch (const Error&) {
            // Tried again at the next turn; writers fall back to checkpointing themselves.
        }
    }
}

Pool::Lease Pool::acquire() {
    std::unique_lock lock(mutex_);
    // Blocks until a Lease gives a connection back; idle_ is used as a stack, so the connection
    // returned most recently goes out next.
    available_.wait(lock, [this] { return !idle_.empty(); });
    auto c = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(c));
}

std::unique_ptr<Connection> Pool::connect() {
    auto c = std::make_unique<Connection>(file_);
    c->writer = &writer_;
    return c;
}

Pool::Lease::~Lease() {
    // A moved-from Lease holds no connection and gives nothing back.
    if (c_) {
        std::lock_guard lock(pool_->mutex_);
        pool_->idle_.push_back(std::move(c_));
        pool_->available_.notify_one();
    }
}

}  // namespace db
