/*
 * Gives each test an isolated database. For PostgreSQL it creates a schema named from the process
 * id and a process-wide counter, and reaches it through search_path in the connection URL. For
 * SQLite it creates a fresh temporary directory holding one file. The destructor closes the pool
 * first, then drops the schema or removes the directory.
 */
#include "testing/test_db.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

namespace korvex::testing {

namespace fs = std::filesystem;

static std::atomic<int> g_counter{0};

TestDatabase::TestDatabase(db::Dialect dialect, unsigned pool) : dialect_(dialect) {
    std::string tag = std::to_string(::getpid()) + "_" + std::to_string(g_counter++);
    if (dialect == db::Dialect::Postgres) {
        const char* url = std::getenv("KORVEX_TEST_PG_URL");
        // Without the variable db_ stays null, so available() is false and the caller can skip.
        if (!url || !*url) return;
        baseUrl_ = url;
        schema_ = "kt_" + tag;
        db::openPostgres(baseUrl_, 1)->withConnection([&](db::Connection& c) {
            c.execScript("CREATE SCHEMA " + schema_);
        });
        // Adds "?" or "&" depending on whether the URL already has a query; the options parameter
        // sets search_path, so every pooled connection lands in the private schema.
        target_ = baseUrl_ + (baseUrl_.find('?') == std::string::npos ? "?" : "&") +
                  "options=-csearch_path%3D" + schema_;
        db_ = db::openPostgres(target_, pool);
    } else {
        dir_ = (fs::temp_directory_path() / ("korvex-test-" + tag)).string();
        // Clears anything left by an earlier run that had the same process id and counter.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        target_ = (fs::path(dir_) / "korvex.db").string();
        db_ = db::openSqlite(target_, pool);
    }
}

std::unique_ptr<db::Database> TestDatabase::release() {
    return std::move(db_);
}

TestDatabase::~TestDatabase() {
    // Closes the pool before dropping, so no open connection holds the schema or file; a failed
    // drop is ignored.
    db_.reset();
    try {
        if (!schema_.empty())
            db::openPostgres(baseUrl_, 1)->withConnection([&](db::Connection& c) {
                c.execScript("DROP SCHEMA " + schema_ + " CASCADE");
            });
    } catch (...) {
    }
    if (!dir_.empty()) fs::remove_all(dir_);
}

}  // namespace korvex::testing
