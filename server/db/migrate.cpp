#include <regex>
#include <set>

#include "common/time.hpp"
#include "db/database.hpp"
#include "db/migrations_table.hpp"

namespace korvex::db {

static std::string forDialect(std::string sql, Dialect d) {
    auto replaceAll = [&](const std::string& from, const std::string& to) {
        for (size_t pos = 0; (pos = sql.find(from, pos)) != std::string::npos; pos += to.size())
            sql.replace(pos, from.size(), to);
    };
    bool pg = d == Dialect::Postgres;
    replaceAll("{{id}}", pg ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT");
    replaceAll("{{bigint}}", pg ? "BIGINT" : "INTEGER");
    return sql;
}

static void ensureTable(Connection& c) {
    c.execScript(
        "CREATE TABLE IF NOT EXISTS schema_migrations ("
        " version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at BIGINT NOT NULL)");
}

int schemaVersion(Database& db) {
    int v = 0;
    db.withConnection([&](Connection& c) {
        ensureTable(c);
        auto r = c.query("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
        v = static_cast<int>(r.rows.at(0).getInt(0));
    });
    return v;
}

int migrate(Database& db) {
    db.withConnection([](Connection& c) { ensureTable(c); });
    int version = 0;
    db.transaction([&](Connection& c) {
        // Two servers starting at once on one PostgreSQL must not both migrate.
        if (c.dialect() == Dialect::Postgres) c.query("SELECT pg_advisory_xact_lock(7310001)");
        // Modules number their migrations in blocks of their own (funds 01xx,
        // accounting 02xx, ...), so a newer file may carry a lower number than
        // one already applied: apply every file not yet recorded, in order.
        std::set<int64_t> applied;
        for (const auto& row : c.query("SELECT version FROM schema_migrations").rows)
            applied.insert(row.getInt(0));
        for (const auto& m : migrations()) {
            if (applied.count(m.version)) continue;
            c.execScript(forDialect(m.sql, c.dialect()));
            c.exec("INSERT INTO schema_migrations (version, name, applied_at) VALUES (?, ?, ?)",
                   {static_cast<int64_t>(m.version), std::string(m.name), nowMillis()});
        }
        auto r = c.query("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
        version = static_cast<int>(r.rows.at(0).getInt(0));
    });
    return version;
}

}  // namespace korvex::db
