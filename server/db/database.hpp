// One storage interface over SQLite (embedded default) and PostgreSQL.
//
// SQL is written once with "?" placeholders; the PostgreSQL driver rewrites
// them to $1, $2, ... Values are always bound, never spliced into the text.
// Amounts are stored as integers (fixed-point), never as floating point.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvex::db {

enum class Dialect { Sqlite, Postgres };

using Value = std::variant<std::monostate, int64_t, double, std::string>;
inline Value null() {
    return std::monostate{};
}

// A failed statement. Carries the statement text and the driver's code
// (SQLite extended result code or PostgreSQL SQLSTATE).
class DbError : public std::runtime_error {
  public:
    DbError(const std::string& message, std::string statement, std::string code)
        : std::runtime_error(message), statement_(std::move(statement)), code_(std::move(code)) {}
    const std::string& statement() const { return statement_; }
    const std::string& code() const { return code_; }
    // A unique or primary-key constraint refused the row.
    bool isUniqueViolation() const;

  private:
    std::string statement_;
    std::string code_;
};

class Row {
  public:
    using Columns = std::shared_ptr<const std::vector<std::string>>;
    Row(Columns columns, std::vector<Value> values)
        : columns_(std::move(columns)), values_(std::move(values)) {}
    size_t size() const { return values_.size(); }
    bool isNull(size_t i) const { return std::holds_alternative<std::monostate>(values_.at(i)); }
    int64_t getInt(size_t i) const;
    double getDouble(size_t i) const;
    std::string getString(size_t i) const;
    std::optional<int64_t> optInt(size_t i) const {
        return isNull(i) ? std::nullopt : std::optional(getInt(i));
    }
    std::optional<std::string> optString(size_t i) const {
        return isNull(i) ? std::nullopt : std::optional(getString(i));
    }
    const Value& at(size_t i) const { return values_.at(i); }
    size_t indexOf(std::string_view column) const;
    int64_t getInt(std::string_view c) const { return getInt(indexOf(c)); }
    std::string getString(std::string_view c) const { return getString(indexOf(c)); }
    bool isNull(std::string_view c) const { return isNull(indexOf(c)); }

  private:
    Columns columns_;
    std::vector<Value> values_;
};

struct Result {
    std::vector<std::string> columns;
    std::vector<Row> rows;
    int64_t affected = 0;
    bool empty() const { return rows.empty(); }
};

class Connection {
  public:
    virtual ~Connection() = default;
    virtual Dialect dialect() const = 0;
    virtual Result query(std::string_view sql, const std::vector<Value>& params = {}) = 0;
    // Runs a statement; returns the number of rows it changed.
    virtual int64_t exec(std::string_view sql, const std::vector<Value>& params = {}) = 0;
    // Runs an INSERT and returns the new row's "id".
    virtual int64_t insert(std::string_view sql, const std::vector<Value>& params = {}) = 0;
    // Runs several statements without parameters (migrations).
    virtual void execScript(std::string_view sql) = 0;
    // write = true takes the write lock at once (SQLite BEGIN IMMEDIATE).
    virtual void begin(bool write) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
};

// A pool of connections. Thread-safe.
class Database {
  public:
    virtual ~Database() = default;
    virtual Dialect dialect() const = 0;
    // Runs fn on a connection of the pool (waiting for one if all are busy).
    virtual void withConnection(const std::function<void(Connection&)>& fn) = 0;

    // Runs fn in a transaction: committed when fn returns, rolled back when it
    // throws (the exception passes on).
    void transaction(const std::function<void(Connection&)>& fn, bool write = true);
    Result query(std::string_view sql, const std::vector<Value>& params = {});
    int64_t exec(std::string_view sql, const std::vector<Value>& params = {});

    // "postgresql://..." or "postgres://..." opens PostgreSQL; anything else is an
    // SQLite file path.
    static std::unique_ptr<Database> open(const std::string& target, unsigned poolSize = 4);
};

std::unique_ptr<Database> openSqlite(const std::string& path, unsigned poolSize);
std::unique_ptr<Database> openPostgres(const std::string& url, unsigned poolSize);

// Applies the migrations not yet applied; returns the schema version.
int migrate(Database& db);
int schemaVersion(Database& db);

}  // namespace korvex::db
