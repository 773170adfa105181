// The nine administration tables, driven by their descriptions.
#include "modules/coding/store.hpp"

namespace korvex::coding {

namespace {

// Compares each field's column with `column` as string views, so a `const char*` matches by
// content rather than by pointer. The insert and update paths use it to decide whether to write
// the `created_at` and `updated_at` stamps.
bool hasColumn(const Table& t, const char* column) {
    for (const auto& f : t.fields)
        if (std::string_view(f.column) == column) return true;
    return false;
}

// Yields " FOR UPDATE" only when a lock is requested and the connection is PostgreSQL. On any
// other dialect the same query is built with no row-lock clause, even when `lock` is true.
std::string lockClause(db::Connection& c, bool lock) {
    return lock && c.dialect() == db::Dialect::Postgres ? " FOR UPDATE" : "";
}

}  // namespace

// Paging and turning each row into JSON are left to `kit::queryPage`. `where.sql` is appended
// straight after the FROM clause, so it must be empty or start with its own WHERE, and
// `where.params` must match its placeholders in order.
kit::PageOfRows listRecords(db::Database& db, const Table& t, const Where& where,
                            const kit::Page& page) {
    return kit::queryPage(db, selectList(t), std::string(" FROM ") + t.sqlTable, where.sql,
                          t.orderBy, where.params, page,
                          [&t](const db::Row& r) { return json::value(rowJson(t, r)); });
}

std::vector<db::Row> allRecords(db::Database& db, const Table& t, const Where& where,
                                int64_t limit) {
    // The limit binds last because " LIMIT ?" is the final placeholder, after every placeholder in
    // `where.sql`.
    auto params = where.params;
    params.emplace_back(limit);
    return db
        .query(selectList(t) + " FROM " + t.sqlTable + where.sql + t.orderBy + " LIMIT ?", params)
        .rows;
}

std::optional<db::Row> findRecord(db::Connection& c, const Table& t, int64_t ent, int64_t id,
                                  bool lock) {
    // The query filters on enterprise as well as id, so an id that belongs to another enterprise
    // reads as not found.
    auto r = c.query(selectList(t) + " FROM " + t.sqlTable + " WHERE enterprise_id = ? AND id = ?" +
                         lockClause(c, lock),
                     {ent, id});
    if (r.empty()) return std::nullopt;
    return r.rows[0];
}

std::optional<db::Row> findRecordBy(db::Connection& c, const Table& t, int64_t ent,
                                    const char* column, const std::string& value, bool lock) {
    // `column` goes into the SQL text unquoted, while `value` is bound as a parameter. ORDER BY id
    // makes the lowest id win when several rows match.
    auto r = c.query(selectList(t) + " FROM " + t.sqlTable + " WHERE enterprise_id = ? AND " +
                         column + " = ? ORDER BY id" + lockClause(c, lock),
                     {ent, value});
    if (r.empty()) return std::nullopt;
    return r.rows[0];
}

int64_t insertRecord(db::Connection& c, const Table& t, int64_t ent, const Record& r,
                     const Columns& extra, int64_t now) {
    // Columns and values grow in step, in this order: enterprise_id first, then the writable
    // described fields present in the record, then the extra columns, then whichever stamps the
    // table has. Example: two writable fields, one extra column and both stamps give 6 values and
    // 6 placeholders.
    std::string columns = "enterprise_id";
    std::vector<db::Value> values{ent};
    for (const auto& f : t.fields) {
        auto it = r.find(f.key);
        // Fields missing from the record are skipped rather than written as null, and so are
        // read-only fields.
        if (it == r.end() || !f.writable) continue;
        columns += std::string(", ") + f.column;
        values.push_back(it->second);
    }
    for (const auto& [column, value] : extra) {
        columns += std::string(", ") + column;
        values.push_back(value);
    }
    for (const char* stamp : {"created_at", "updated_at"})
        if (hasColumn(t, stamp)) {
            columns += std::string(", ") + stamp;
            values.emplace_back(now);
        }
    std::string marks;
    // One placeholder per value, with a comma before each one after the first.
    for (size_t i = 0; i < values.size(); ++i) marks += i ? ", ?" : "?";
    return c.insert(
        std::string("INSERT INTO ") + t.sqlTable + " (" + columns + ") VALUES (" + marks + ")",
        values);
}

void updateRecord(db::Connection& c, const Table& t, int64_t ent, int64_t id, const Record& r,
                  const Columns& extra, int64_t now) {
    std::string set;
    std::vector<db::Value> values;
    // `add` appends "column = ?" and its value together, so the SET list and the bound values
    // never drift apart.
    auto add = [&](const char* column, const db::Value& v) {
        set += (set.empty() ? "" : ", ") + std::string(column) + " = ?";
        values.push_back(v);
    };
    for (const auto& f : t.fields) {
        auto it = r.find(f.key);
        if (it != r.end() && f.writable) add(f.column, it->second);
    }
    for (const auto& [column, value] : extra) add(column, value);
    // On a table with `updated_at`, `set` is never empty, so the UPDATE runs even when the record
    // and the extra columns are both empty.
    if (hasColumn(t, "updated_at")) add("updated_at", now);
    // With nothing to set, no statement runs, and the existence of the row is not checked.
    if (set.empty()) return;
    // The WHERE parameters follow the SET values, matching the order of the placeholders.
    values.emplace_back(ent);
    values.emplace_back(id);
    c.exec(
        std::string("UPDATE ") + t.sqlTable + " SET " + set + " WHERE enterprise_id = ? AND id = ?",
        values);
}

bool deleteRecord(db::Connection& c, const Table& t, int64_t ent, int64_t id) {
    // Returns true only if at least one row went; an unknown id, or an id of another enterprise,
    // gives false.
    return c.exec(std::string("DELETE FROM ") + t.sqlTable + " WHERE enterprise_id = ? AND id = ?",
                  {ent, id}) > 0;
}

int64_t countWhere(db::Connection& c, const char* sqlTable, int64_t ent, const char* column,
                   const std::string& value) {
    // COUNT(*) always returns exactly one row, so `rows[0]` is present even when nothing matches.
    return c
        .query(std::string("SELECT COUNT(*) FROM ") + sqlTable + " WHERE enterprise_id = ? AND " +
                   column + " = ?",
               {ent, value})
        .rows[0]
        .getInt(0);
}

int64_t deleteWhere(db::Connection& c, const char* sqlTable, int64_t ent, const char* column,
                    const std::string& value) {
    // Returns the affected-row figure from exec, which may be zero; `column` is pasted into the
    // SQL as in `countWhere`.
    return c.exec(
        std::string("DELETE FROM ") + sqlTable + " WHERE enterprise_id = ? AND " + column + " = ?",
        {ent, value});
}

}  // namespace korvex::coding
