/*
 * Implements the driver-independent parts of the storage layer: typed reads of a result row, and
 * transaction, query and exec, which borrow a pooled connection through the driver's
 * withConnection. open picks the driver from the target text.
 */
#include "db/database.hpp"

#include <charconv>

namespace korvex::db {

bool DbError::isUniqueViolation() const {
    // SQLITE_CONSTRAINT_UNIQUE = 2067, SQLITE_CONSTRAINT_PRIMARYKEY = 1555; PostgreSQL 23505.
    return code_ == "2067" || code_ == "1555" || code_ == "23505";
}

int64_t Row::getInt(size_t i) const {
    const Value& v = values_.at(i);
    if (auto p = std::get_if<int64_t>(&v)) return *p;
    // A floating value is truncated toward zero by the cast.
    if (auto p = std::get_if<double>(&v)) return static_cast<int64_t>(*p);
    if (auto p = std::get_if<std::string>(&v)) {
        int64_t out = 0;
        // The whole text must be an integer: "12x" leaves ptr short of the end, so it throws.
        auto [ptr, ec] = std::from_chars(p->data(), p->data() + p->size(), out);
        if (ec != std::errc() || ptr != p->data() + p->size())
            throw std::runtime_error("column " + std::to_string(i) + " is not an integer");
        return out;
    }
    throw std::runtime_error("column " + std::to_string(i) + " is null");
}

double Row::getDouble(size_t i) const {
    const Value& v = values_.at(i);
    if (auto p = std::get_if<double>(&v)) return *p;
    if (auto p = std::get_if<int64_t>(&v)) return static_cast<double>(*p);
    if (auto p = std::get_if<std::string>(&v)) return std::stod(*p);
    throw std::runtime_error("column " + std::to_string(i) + " is null");
}

std::string Row::getString(size_t i) const {
    const Value& v = values_.at(i);
    if (auto p = std::get_if<std::string>(&v)) return *p;
    if (auto p = std::get_if<int64_t>(&v)) return std::to_string(*p);
    if (auto p = std::get_if<double>(&v)) return std::to_string(*p);
    // A null column reads as the empty string; optString tells null apart.
    return {};
}

size_t Row::indexOf(std::string_view column) const {
    // Linear search; with repeated column names, the first one wins.
    for (size_t i = 0; i < columns_->size(); ++i)
        if ((*columns_)[i] == column) return i;
    throw std::runtime_error("no column " + std::string(column));
}

void Database::transaction(const std::function<void(Connection&)>& fn, bool write) {
    withConnection([&](Connection& c) {
        c.begin(write);
        try {
            fn(c);
        } catch (...) {
            // A failing rollback is swallowed so that the exception fn threw is the one that
            // propagates.
            try {
                c.rollback();
            } catch (...) {
            }
            throw;
        }
        // Reached only when fn returned normally.
        c.commit();
    });
}

Result Database::query(std::string_view sql, const std::vector<Value>& params) {
    Result r;
    // withConnection returns nothing, so the result is copied out through the captured variable.
    withConnection([&](Connection& c) { r = c.query(sql, params); });
    return r;
}

int64_t Database::exec(std::string_view sql, const std::vector<Value>& params) {
    int64_t n = 0;
    withConnection([&](Connection& c) { n = c.exec(sql, params); });
    return n;
}

std::unique_ptr<Database> Database::open(const std::string& target, unsigned poolSize) {
    // rfind with position 0 is a prefix test.
    if (target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0)
        return openPostgres(target, poolSize);
    return openSqlite(target, poolSize);
}

}  // namespace korvex::db
