// The pool on a real database file.
#include "store/database.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "crypto.hpp"

namespace fs = std::filesystem;

TEST(Pool, FoldsTheLogBackWithoutAWriterWaitingForIt) {
    const fs::path dir = fs::temp_directory_path() / ("mv-pool-" + crypto::random_id());
    fs::create_directories(dir);
    {
        db::Pool pool(dir / "p.db", 2);
        {
            auto c = pool.acquire();
            db::execute(*c, "CREATE TABLE notes (body TEXT NOT NULL)");
        }
        // About 1.6 MB in autocommitted writes: less than any writer checkpoints itself for.
        const std::string body(8000, 'n');
        for (int i = 0; i < 200; ++i) {
            auto c = pool.acquire();
            db::execute(*c, "INSERT INTO notes (body) VALUES (?)", {body});
        }
        // The pages reach the database file from the pool's own thread.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (fs::file_size(dir / "p.db") < 1'600'000 &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_GE(fs::file_size(dir / "p.db"), 1'600'000u);
        auto c = pool.acquire();
        auto st = c->prepare("SELECT COUNT(*) FROM notes");
        st.step();
        EXPECT_EQ(st.integer(0), 200);
    }
    fs::remove_all(dir);
}

TEST(Pool, AWriterWaitsForAWriteThatIsStillGivingRows) {
    // A write with RETURNING keeps its implicit transaction open while it gives rows; another
    // writer must queue behind it, not find the database locked (and, holding the queue, keep
    // the first from finishing).
    const fs::path dir = fs::temp_directory_path() / ("mv-pool-" + crypto::random_id());
    fs::create_directories(dir);
    {
        db::Pool pool(dir / "p.db", 2);
        auto first = pool.acquire();
        auto second = pool.acquire();
        db::execute(*first, "CREATE TABLE counts (name TEXT PRIMARY KEY, n INTEGER NOT NULL)");
        auto giving =
            first->prepare("INSERT INTO counts (name, n) VALUES ('a', 1), ('b', 1) RETURNING n");
        ASSERT_TRUE(giving.step());
        std::atomic<bool> refused{false};
        std::thread other([&] {
            try {
                db::execute(*second, "INSERT INTO counts (name, n) VALUES ('c', 1)");
            } catch (const db::Error&) {
                refused = true;
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        while (giving.step()) {
        }
        other.join();
        EXPECT_FALSE(refused.load());
        auto st = second->prepare("SELECT COUNT(*) FROM counts");
        st.step();
        EXPECT_EQ(st.integer(0), 3);
    }
    fs::remove_all(dir);
}
