// SQLite driver: WAL journal, foreign keys on, a busy timeout, and
// synchronous=FULL so a commit that returned survives a power cut.
#include <sqlite3.h>

#include <map>

#include "db/pool.hpp"

namespace korvex::db {

namespace {

// Wraps one sqlite3 handle opened with NOMUTEX, so SQLite does no locking of its own; the pool
// hands each connection to one caller at a time. Prepared statements are cached per SQL text.
class SqliteConnection : public Connection {
  public:
    explicit SqliteConnection(const std::string& path) {
        int rc = sqlite3_open_v2(path.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        // A failed open may still allocate a handle, so its message is read before the handle is
        // closed; a null handle means allocation itself failed.
        if (rc != SQLITE_OK) {
            std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw DbError("cannot open SQLite database " + path + ": " + msg, "", "connection");
        }
        // With extended result codes on, DbError codes here can tell apart kinds of failure such
        // as distinct constraint violations.
        sqlite3_extended_result_codes(db_, 1);
        // A locked database is retried for up to 10 seconds before a step fails with SQLITE_BUSY.
        sqlite3_busy_timeout(db_, 10000);
        execScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
        // 16 MiB of page cache per connection (the default is 2 MiB): a ledger
        // page deep into a busy subject walks a few MiB of one index, which
        // should stay in memory between requests.
        execScript("PRAGMA cache_size=-16384;");
    }
    // Cached statements are finalized before the handle; otherwise close_v2 would defer the close
    // until they were.
    ~SqliteConnection() override {
        for (auto& [sql, st] : cache_) sqlite3_finalize(st);
        sqlite3_close_v2(db_);
    }

    Dialect dialect() const override { return Dialect::Sqlite; }

    // Types are read per value, because a SQLite column can hold different types from row to row;
    // text and blob both become std::string. For a SELECT, sqlite3_changes64 still reports the
    // last INSERT, UPDATE or DELETE on this connection.
    Result query(std::string_view sql, const std::vector<Value>& params) override {
        sqlite3_stmt* st = prepare(sql);
        bind(st, sql, params);
        Result r;
        int ncol = sqlite3_column_count(st);
        auto cols = std::make_shared<std::vector<std::string>>();
        for (int i = 0; i < ncol; ++i) cols->emplace_back(sqlite3_column_name(st, i));
        for (;;) {
            int rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) fail(st, sql);
            std::vector<Value> values;
            values.reserve(ncol);
            for (int i = 0; i < ncol; ++i) {
                switch (sqlite3_column_type(st, i)) {
                    case SQLITE_NULL:
                        values.emplace_back(std::monostate{});
                        break;
                    case SQLITE_INTEGER:
                        values.emplace_back(static_cast<int64_t>(sqlite3_column_int64(st, i)));
                        break;
                    case SQLITE_FLOAT:
                        values.emplace_back(sqlite3_column_double(st, i));
                        break;
                    default: {
                        auto p = static_cast<const char*>(sqlite3_column_blob(st, i));
                        int n = sqlite3_column_bytes(st, i);
                        values.emplace_back(std::string(p ? p : "", static_cast<size_t>(n)));
                    }
                }
            }
            r.rows.emplace_back(cols, std::move(values));
        }
        r.columns = *cols;
        r.affected = sqlite3_changes64(db_);
        // Resetting releases the statement's read and readies the cached statement for the next
        // call.
        sqlite3_reset(st);
        return r;
    }

    int64_t exec(std::string_view sql, const std::vector<Value>& params) override {
        sqlite3_stmt* st = prepare(sql);
        bind(st, sql, params);
        int rc;
        // Any rows the statement returns are stepped through and discarded.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) fail(st, sql);
        sqlite3_reset(st);
        return sqlite3_changes64(db_);
    }

    // Returns the rowid of the last successful insert on this connection; for an INTEGER PRIMARY
    // KEY table, that is the new id.
    int64_t insert(std::string_view sql, const std::vector<Value>& params) override {
        exec(sql, params);
        return sqlite3_last_insert_rowid(db_);
    }

    // sqlite3_exec runs several statements and binds nothing. Error reports carry at most 200
    // characters of the script.
    void execScript(std::string_view sql) override {
        char* err = nullptr;
        std::string text(sql);
        if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err ? err : "error";
            sqlite3_free(err);
            throw DbError(msg, text.substr(0, 200), std::to_string(sqlite3_extended_errcode(db_)));
        }
    }

    // BEGIN IMMEDIATE takes the write lock at once. A writer therefore waits at BEGIN under the
    // busy timeout, instead of failing with SQLITE_BUSY when a deferred transaction tries to
    // upgrade.
    void begin(bool write) override { exec(write ? "BEGIN IMMEDIATE" : "BEGIN", {}); }
    void commit() override { exec("COMMIT", {}); }
    void rollback() override {
        // Autocommit being off means a transaction is open; otherwise a ROLLBACK would itself
        // fail.
        if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK", {});
    }

  private:
    // Statements are keyed by exact SQL text, so text spaced differently is prepared again. Past
    // 512 entries, the whole cache is finalized and cleared before the new statement is added.
    sqlite3_stmt* prepare(std::string_view sql) {
        std::string key(sql);
        auto it = cache_.find(key);
        if (it != cache_.end()) return it->second;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, key.data(), static_cast<int>(key.size()), &st, nullptr) !=
            SQLITE_OK)
            throw DbError(sqlite3_errmsg(db_), key, std::to_string(sqlite3_extended_errcode(db_)));
        if (cache_.size() > 512) {
            for (auto& [s, old] : cache_) sqlite3_finalize(old);
            cache_.clear();
        }
        cache_.emplace(std::move(key), st);
        return st;
    }

    // Earlier bindings are cleared because statements are reused. A count mismatch throws with
    // code "bind" before anything is bound, and SQLITE_TRANSIENT makes SQLite copy each string.
    void bind(sqlite3_stmt* st, std::string_view sql, const std::vector<Value>& params) {
        sqlite3_clear_bindings(st);
        if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(st))
            throw DbError("wrong number of parameters", std::string(sql), "bind");
        for (size_t i = 0; i < params.size(); ++i) {
            int idx = static_cast<int>(i) + 1, rc = SQLITE_OK;
            const Value& v = params[i];
            if (std::holds_alternative<std::monostate>(v))
                rc = sqlite3_bind_null(st, idx);
            else if (auto p = std::get_if<int64_t>(&v))
                rc = sqlite3_bind_int64(st, idx, *p);
            else if (auto p = std::get_if<double>(&v))
                rc = sqlite3_bind_double(st, idx, *p);
            else {
                auto& s = std::get<std::string>(v);
                rc =
                    sqlite3_bind_text64(st, idx, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            }
            if (rc != SQLITE_OK) fail(st, sql);
        }
    }

    // The statement is reset before throwing so the cached copy stays usable.
    [[noreturn]] void fail(sqlite3_stmt* st, std::string_view sql) {
        std::string msg = sqlite3_errmsg(db_);
        std::string code = std::to_string(sqlite3_extended_errcode(db_));
        sqlite3_reset(st);
        throw DbError(msg, std::string(sql), code);
    }

    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*> cache_;
};

}  // namespace

std::unique_ptr<Database> openSqlite(const std::string& path, unsigned poolSize) {
    return std::make_unique<PooledDatabase>(
        Dialect::Sqlite, [path] { return std::make_unique<SqliteConnection>(path); }, poolSize);
}

}  // namespace korvex::db
