// Throw-away databases for tests: a fresh SQLite file, or a private schema in
// the PostgreSQL named by KORVEX_TEST_PG_URL (tests may run in parallel).
#pragma once

#include <memory>
#include <string>

#include "db/database.hpp"

namespace korvex::testing {

class TestDatabase {
  public:
    // Skips the test (GTEST_SKIP in the caller) when postgres is asked for and
    // KORVEX_TEST_PG_URL is not set: check available() first.
    explicit TestDatabase(db::Dialect dialect, unsigned pool = 4);
    ~TestDatabase();
    bool available() const { return db_ != nullptr; }
    db::Database& db() { return *db_; }
    std::unique_ptr<db::Database> release();
    const std::string& target() const { return target_; }

  private:
    db::Dialect dialect_;
    std::unique_ptr<db::Database> db_;
    std::string dir_, schema_, baseUrl_, target_;
};

inline const char* dialectName(db::Dialect d) {
    return d == db::Dialect::Sqlite ? "Sqlite" : "Postgres";
}

}  // namespace korvex::testing
