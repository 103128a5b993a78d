// Migrations on a database that an older server left behind.
#include "store/schema.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "crypto.hpp"
#include "seed/bank.hpp"

namespace fs = std::filesystem;

namespace {

std::int64_t count(db::Connection& c, const std::string& sql) {
    auto st = c.prepare(sql);
    st.step();
    return st.integer(0);
}

}  // namespace

// Migrates a fresh file to the newest schema and seeds it. It then undoes by hand everything the
// later steps did and sets user_version back to 1, so the second migrate must replay every step
// after the first on a database that already holds data.
TEST(Schema, AnOlderDatabaseIsBroughtUpToDate) {
    const fs::path dir = fs::temp_directory_path() / ("mv-schema-" + crypto::random_id());
    fs::create_directories(dir);
    {
        db::Connection c(dir / "old.db");
        migrate(c);
        // Seeding gives cutoffs rows for the rewrite step to act on; with none, the two cut-off
        // checks below would hold trivially.
        ASSERT_TRUE(seed_admission_if_empty(c));
        // Since migrate sets user_version to i + 1 after step i, this is the number of entries in
        // kSteps, 16 here.
        const auto steps = count(c, "PRAGMA user_version");
        // As the first version left it: marks passed off as verified, a code hashed without the
        // server key, a result's subjects without their answered count.
        c.exec_script(
            "UPDATE cutoffs SET status = 'verified', source_name = 'Mentorvale development data' "
            "WHERE rowid % 6 <> 0;"
            "INSERT INTO accounts (email, name, password_hash, created_at) VALUES "
            "('old@example.com', 'Old', 'x', 0);"
            "INSERT INTO codes (account_id, purpose, salt, code_hash, expires_at) VALUES "
            "(1, 'verify', 's', 'h', 0);"
            "DROP TABLE limits;"
            "DROP TABLE banner_events;"
            "DROP TABLE referral_uses;"
            "DROP TABLE referral_partners;"
            "DROP TABLE study_group_opens;"
            "DROP TABLE push_tokens;"
            "DROP TABLE notifications;"
            "ALTER TABLE quiz_subjects DROP COLUMN answered;"
            "ALTER TABLE media DROP COLUMN fingerprint;"
            "ALTER TABLE questions DROP COLUMN retired;"
            "DROP TABLE ai_quiz_jobs;"
            "DROP TABLE ai_quizzes;"
            "DROP TABLE bot_passages;"
            "DROP TABLE bot_index;"
            "DROP TABLE game_results;"
            "DROP TABLE duel_answers;"
            "DROP TABLE duels;"
            "DROP TABLE challenge_attempts;"
            "INSERT INTO quizzes (id, account_id, mode, started_at, submitted_at, score, total, "
            "percentage, seconds, questions) VALUES ('q', 1, 'exam', 0, 1, 3, 10, 30, 60, '[]');"
            "INSERT INTO quiz_subjects (quiz_id, position, subject_id, score, out_of, seconds) "
            "VALUES ('q', 0, 2, 3, 10, 60);"
            "PRAGMA user_version = 1;");
        // Starts at index 1 because user_version reads 1. Each replayed CREATE TABLE or ADD COLUMN
        // must find its table or column gone, which is why every object from a later step was
        // dropped above.
        migrate(c);
        EXPECT_EQ(count(c, "PRAGMA user_version"), steps);
        EXPECT_EQ(count(c, "SELECT COUNT(*) FROM cutoffs WHERE status = 'verified'"), 0);
        // Holds only while the seed header's kIllustrativeSource equals the source_name the
        // cut-off step writes; a mismatch makes the two counts differ.
        EXPECT_EQ(count(c, "SELECT COUNT(*) FROM cutoffs WHERE source_name = '" +
                               std::string(kIllustrativeSource) + "'"),
                  count(c, "SELECT COUNT(*) FROM cutoffs"));
        // Replaying the step that empties codes removes the code inserted above.
        EXPECT_EQ(count(c, "SELECT COUNT(*) FROM codes"), 0);
        EXPECT_EQ(count(c, "SELECT COUNT(*) FROM limits"), 0);
        EXPECT_EQ(count(c, "SELECT COUNT(*) FROM banner_events"), 0);
        for (const char* table :
             {"notifications", "push_tokens", "study_group_opens", "referral_partners",
              "referral_uses", "ai_quizzes", "ai_quiz_jobs", "bot_passages", "bot_index",
              "game_results", "duels", "duel_answers", "challenge_attempts"}) {
            // Streaming the table name into the failure message shows which recreated table was
            // not empty.
            EXPECT_EQ(count(c, std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
        }
        // The stored result is kept, its answered count unknown.
        EXPECT_EQ(count(c,
                        "SELECT COUNT(*) FROM quiz_subjects WHERE out_of = 10 AND answered "
                        "IS NULL"),
                  1);
        // Pictures seeded before carry no fingerprint: they are not drawn library files.
        EXPECT_EQ(count(c, "SELECT COUNT(*) FROM media WHERE fingerprint IS NOT NULL"), 0);
        // Migrating again changes nothing.
        migrate(c);
        // user_version already equals kSteps.size(), so the loop in migrate runs no step;
        // replaying one would fail on a CREATE TABLE of a table that exists.
        EXPECT_EQ(count(c, "PRAGMA user_version"), steps);
    }
    // Runs after the block, so the connection has been destroyed and the file closed before its
    // folder is removed.
    fs::remove_all(dir);
}

// Rewinds only the four newest steps, from the game result id onward, over two identical results
// stored without an id. With 16 steps, user_version is set to 12 and indices 12 to 15 run again.
TEST(Schema, GameResultsStoredBeforeTheirIdsKeepCounting) {
    const fs::path dir = fs::temp_directory_path() / ("mv-schema-" + crypto::random_id());
    fs::create_directories(dir);
    {
        db::Connection c(dir / "old.db");
        migrate(c);
        const auto steps = count(c, "PRAGMA user_version");
        // As the steps before left it: results without the app's id, quizzes from notes without
        // the count asked for.
        c.exec_script(
            "DROP INDEX game_results_client;"
            "ALTER TABLE game_results DROP COLUMN client_result_id;"
            "ALTER TABLE ai_quizzes DROP COLUMN requested_count;"
            "ALTER TABLE questions DROP COLUMN retired;"
            "ALTER TABLE duels DROP COLUMN resumed_at;"
            "INSERT INTO accounts (email, name, password_hash, created_at) VALUES "
            "('old@example.com', 'Old', 'x', 0);"
            "INSERT INTO game_results (account_id, game_type, score, total_questions, won, at_ms) "
            "VALUES (1, 'survival', 4, 5, 1, 0), (1, 'survival', 4, 5, 1, 0);"
            "PRAGMA user_version = " +
            std::to_string(steps - 4) + ";");
        // The index was dropped before its column above because SQLite refuses to drop a column an
        // index uses; replaying the step recreates both.
        migrate(c);
        EXPECT_EQ(count(c, "PRAGMA user_version"), steps);
        // Both old results survive the new unique index because SQLite treats NULLs in a UNIQUE
        // index as distinct from each other.
        EXPECT_EQ(count(c, "SELECT COUNT(*) FROM game_results WHERE client_result_id IS NULL"), 2);
        // Results without an id never clash; one id is taken once per account.
        c.exec_script(
            "INSERT INTO game_results (account_id, game_type, score, total_questions, won, at_ms, "
            "client_result_id) VALUES (1, 'survival', 1, 2, 0, 0, NULL), "
            "(1, 'survival', 1, 2, 0, 0, 'r-1');");
        // A second 'r-1' for account 1 matches the first on (account_id, client_result_id), so the
        // index refuses it.
        EXPECT_THROW(c.exec_script("INSERT INTO game_results (account_id, game_type, score, "
                                   "total_questions, won, at_ms, client_result_id) VALUES (1, "
                                   "'survival', 1, 2, 0, 0, 'r-1');"),
                     std::exception);
        // Two old results, plus the NULL one and the first 'r-1': the refused insert added
        // nothing.
        EXPECT_EQ(count(c, "SELECT COUNT(*) FROM game_results"), 4);
    }
    fs::remove_all(dir);
}

// Rewinds the three newest steps (user_version 13 of 16). retired and resumed_at are dropped too,
// since replaying their ADD COLUMN steps would fail on a column that still exists.
TEST(Schema, QuizzesFromNotesKeptBeforeTheirAskedCountStayWithoutOne) {
    const fs::path dir = fs::temp_directory_path() / ("mv-schema-" + crypto::random_id());
    fs::create_directories(dir);
    {
        db::Connection c(dir / "old.db");
        migrate(c);
        const auto steps = count(c, "PRAGMA user_version");
        c.exec_script(
            "ALTER TABLE ai_quizzes DROP COLUMN requested_count;"
            "ALTER TABLE questions DROP COLUMN retired;"
            "ALTER TABLE duels DROP COLUMN resumed_at;"
            "INSERT INTO accounts (email, name, password_hash, created_at) VALUES "
            "('old@example.com', 'Old', 'x', 0);"
            "INSERT INTO ai_quizzes (account_id, title, source, questions, question_count, "
            "created_at) VALUES (1, 'Cells', 'text', '[]', 2, 0);"
            "PRAGMA user_version = " +
            std::to_string(steps - 3) + ";");
        migrate(c);
        EXPECT_EQ(count(c, "PRAGMA user_version"), steps);
        // ADD COLUMN gives existing rows NULL, so the quiz kept before reads as having no asked
        // count.
        EXPECT_EQ(count(c, "SELECT COUNT(*) FROM ai_quizzes WHERE requested_count IS NULL"), 1);
    }
    fs::remove_all(dir);
}
