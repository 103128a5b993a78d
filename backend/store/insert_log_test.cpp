// The insert log on a real database file: rows it answered for outlive the process, however it
// ends, and reach the database past rows the database refuses.
#include "store/insert_log.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "crypto.hpp"

namespace fs = std::filesystem;

namespace {

constexpr const char* kInsert =
    "INSERT OR IGNORE INTO notes (id, account_id, body) VALUES (?, ?, ?)";

struct Folder {
    fs::path dir = fs::temp_directory_path() / ("mv-insert-log-" + crypto::random_id());
    Folder() { fs::create_directories(dir); }
    ~Folder() { fs::remove_all(dir); }
    fs::path db() const { return dir / "n.db"; }
    fs::path log() const { return dir / "n.db.notes"; }
};

void create_tables(db::Pool& pool) {
    auto c = pool.acquire();
    c->exec_script(
        "CREATE TABLE IF NOT EXISTS accounts (id INTEGER PRIMARY KEY);"
        "INSERT OR IGNORE INTO accounts (id) VALUES (1);"
        "CREATE TABLE IF NOT EXISTS notes (id TEXT PRIMARY KEY, account_id INTEGER NOT NULL "
        "REFERENCES accounts(id), body TEXT);");
}

std::vector<std::string> stored(db::Pool& pool) {
    auto c = pool.acquire();
    std::vector<std::string> ids;
    db::for_each(*c, "SELECT id || ':' || IFNULL(body, 'null') FROM notes ORDER BY rowid", {},
                 [&](const db::Statement& st) { ids.push_back(st.text(0)); });
    return ids;
}

}  // namespace

TEST(InsertLog, RowsItAnsweredForReachTheDatabaseAfterTheProcessDies) {
    Folder f;
    {
        db::Pool pool(f.db(), 2);
        create_tables(pool);
    }
    // A process that adds rows while another connection holds the writer, so none can reach the
    // database, and then dies without running any clean-up, as under kill -9.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        db::Pool pool(f.db(), 2);
        auto holder = pool.acquire();
        db::Transaction held(*holder);
        db::InsertLog log(pool, f.log(), kInsert);
        log.add({std::string("a"), std::int64_t{1}, std::string("first")});
        log.add({std::string("b"), std::int64_t{1}, nullptr});
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    {
        db::Pool pool(f.db(), 2);
        EXPECT_TRUE(stored(pool).empty());
    }
    // It died in the middle of a third line: that one was never answered for.
    {
        std::ofstream torn(fs::path(f.log()) += ".0", std::ios::app);
        torn << "[\"c\",1,\"thi";
    }
    db::Pool pool(f.db(), 2);
    db::InsertLog log(pool, f.log(), kInsert);
    EXPECT_EQ(stored(pool), (std::vector<std::string>{"a:first", "b:null"}));
    log.add({std::string("d"), std::int64_t{1}, std::string("fourth")});
    EXPECT_TRUE(log.settle());
    EXPECT_EQ(stored(pool), (std::vector<std::string>{"a:first", "b:null", "d:fourth"}));
}

TEST(InsertLog, ARowTheDatabaseRefusesHoldsUpNoOther) {
    Folder f;
    db::Pool pool(f.db(), 2);
    create_tables(pool);
    db::InsertLog log(pool, f.log(), kInsert);
    log.add({std::string("a"), std::int64_t{1}, std::string("kept")});
    // Its account has gone: the foreign key refuses it.
    log.add({std::string("b"), std::int64_t{2}, std::string("refused")});
    log.add({std::string("c"), std::int64_t{1}, std::string("kept too")});
    ASSERT_TRUE(log.settle());
    EXPECT_EQ(stored(pool), (std::vector<std::string>{"a:kept", "c:kept too"}));
}
