// Runs against SQLite always, and against PostgreSQL when KORVEX_TEST_PG_URL
// names a throw-away database.
#include "db/database.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "db/migrations_table.hpp"
#include "testing/test_db.hpp"

using namespace korvex::db;

namespace korvex::db {
// Declared here because the test calls this driver function directly.
std::string toPostgresPlaceholders(std::string_view sql);
}

// Each test runs once per dialect, on a fresh test database with the migrations applied and a
// scratch table t.
class DatabaseTest : public ::testing::TestWithParam<Dialect> {
  protected:
    void SetUp() override {
        testDb = std::make_unique<korvex::testing::TestDatabase>(GetParam());
        // PostgreSQL runs only when a test database is configured; otherwise the case is skipped.
        if (!testDb->available()) GTEST_SKIP() << "KORVEX_TEST_PG_URL not set";
        db = &testDb->db();
        migrate(*db);
        // The auto-increment id syntax differs per dialect. The UNIQUE constraint on name is what
        // the duplicate test relies on.
        db->exec("CREATE TABLE t (id " +
                 std::string(GetParam() == Dialect::Postgres
                                 ? "BIGSERIAL PRIMARY KEY"
                                 : "INTEGER PRIMARY KEY AUTOINCREMENT") +
                 ", name TEXT NOT NULL UNIQUE, amount BIGINT)");
    }
    std::unique_ptr<korvex::testing::TestDatabase> testDb;
    Database* db = nullptr;
};

TEST_P(DatabaseTest, migrationsAreAppliedOnce) {
    // Every embedded file once; the version is the highest number (modules
    // number their files in blocks, so numbers have gaps).
    int v = schemaVersion(*db);
    EXPECT_EQ(v, migrations().back().version);
    // A second migrate applies nothing and returns the same version.
    EXPECT_EQ(migrate(*db), v);
    auto r = db->query("SELECT COUNT(*) FROM schema_migrations");
    // There is one bookkeeping row per migration.
    EXPECT_EQ(r.rows[0].getInt(0), static_cast<int64_t>(migrations().size()));
}

TEST_P(DatabaseTest, bindsValuesNeverSplicesThem) {
    // The text holds a quote, a semicolon, a comment marker, "?" and "$1", so splicing or naive
    // placeholder rewriting would change the statement.
    const std::string hostile = "x'); DROP TABLE t; -- ? $1 \"q\"";
    int64_t id = 0;
    db->withConnection([&](Connection& c) {
        id = c.insert("INSERT INTO t (name, amount) VALUES (?, ?)",
                      {hostile, int64_t{-123456789012}});
    });
    EXPECT_GT(id, 0);
    // The '?' inside string literals must not count as placeholders, which leaves exactly one
    // placeholder for the one bound value.
    auto r = db->query("SELECT id, name, amount FROM t WHERE name = ? AND '?' = '?'", {hostile});
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0].getInt("id"), id);
    EXPECT_EQ(r.rows[0].getString("name"), hostile);
    // Checks that a value beyond 32 bits round-trips.
    EXPECT_EQ(r.rows[0].getInt("amount"), -123456789012);
    EXPECT_TRUE(db->query("SELECT amount FROM t WHERE name = ?", {std::string("nobody")}).empty());
    auto n = db->query("SELECT NULL AS n");
    EXPECT_TRUE(n.rows[0].isNull(0));
}

TEST_P(DatabaseTest, transactionRollsBackOnThrowAndReportsUniqueViolations) {
    EXPECT_THROW(db->transaction([](Connection& c) {
        c.exec("INSERT INTO t (name) VALUES (?)", {std::string("a")});
        throw std::runtime_error("abort");
    }),
                 std::runtime_error);
    // The insert made inside the thrown-out transaction was rolled back.
    EXPECT_EQ(db->query("SELECT COUNT(*) FROM t").rows[0].getInt(0), 0);

    db->exec("INSERT INTO t (name) VALUES (?)", {std::string("a")});
    try {
        db->exec("INSERT INTO t (name) VALUES (?)", {std::string("a")});
        FAIL() << "duplicate accepted";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isUniqueViolation()) << e.code();
        // The error keeps the text of the statement that failed.
        EXPECT_NE(e.statement().find("INSERT INTO t"), std::string::npos);
    }
    // The connection that failed is still usable.
    EXPECT_EQ(db->query("SELECT COUNT(*) FROM t").rows[0].getInt(0), 1);
}

TEST_P(DatabaseTest, concurrentWritersLoseNothing) {
    std::vector<std::thread> threads;
    threads.reserve(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < 25; ++i) {
                db->transaction([&](Connection& c) {
                    c.exec("INSERT INTO t (name, amount) VALUES (?, ?)",
                           {"w" + std::to_string(t) + "-" + std::to_string(i), int64_t{1}});
                });
            }
        });
    }
    for (auto& th : threads) th.join();
    // 4 threads × 25 one-unit inserts, each in its own write transaction, must sum to 100.
    EXPECT_EQ(db->query("SELECT SUM(amount) FROM t").rows[0].getInt(0), 100);
}

// A read transaction reads one snapshot: a write committed meanwhile by
// another connection shows only after it.
TEST_P(DatabaseTest, readTransactionSeesOneSnapshot) {
    db->exec("INSERT INTO t (name, amount) VALUES ('first', 1)");
    db->transaction(
        [&](Connection& c) {
            EXPECT_EQ(c.query("SELECT COUNT(*) FROM t").rows[0].getInt(0), 1);
            // This insert runs on another pooled connection and commits while the read transaction
            // is still open.
            std::thread([&] {
                db->exec("INSERT INTO t (name, amount) VALUES ('second', 2)");
            }).join();
            EXPECT_EQ(c.query("SELECT COUNT(*) FROM t").rows[0].getInt(0), 1);
            EXPECT_EQ(c.query("SELECT SUM(amount) FROM t").rows[0].getInt(0), 1);
        },
        false);
    // Once the read transaction ends, the second row is visible.
    EXPECT_EQ(db->query("SELECT COUNT(*) FROM t").rows[0].getInt(0), 2);
}

INSTANTIATE_TEST_SUITE_P(Drivers, DatabaseTest,
                         ::testing::Values(Dialect::Sqlite, Dialect::Postgres),
                         [](const auto& info) { return korvex::testing::dialectName(info.param); });

TEST(PostgresPlaceholders, skipQuotedText) {
    // Question marks inside single or double quotes stay as written; only bare ones are numbered.
    EXPECT_EQ(toPostgresPlaceholders("SELECT ? , '?', \"a?\", ?"), "SELECT $1 , '?', \"a?\", $2");
    // A doubled quote stays inside the literal, so its '?' is not counted.
    EXPECT_EQ(toPostgresPlaceholders("x = 'it''s ?' AND y = ?"), "x = 'it''s ?' AND y = $1");
}
