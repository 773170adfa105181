#include "demo/demo.hpp"

#include "common/time.hpp"
#include "modules/auth/password.hpp"

namespace korvex::demo {

namespace {

int64_t addUser(db::Connection& c, int64_t enterpriseId, const std::string& username,
                const std::string& displayName, const std::string& email, const std::string& hash,
                const std::string& scopes) {
    int64_t id = c.insert(
        "INSERT INTO users (enterprise_id, username, display_name, email, password_hash, "
        "created_at)"
        " VALUES (?, ?, ?, ?, ?, ?)",
        {enterpriseId, username, displayName, email, hash, nowMillis()});
    c.exec("INSERT INTO memberships (enterprise_id, user_id, scopes) VALUES (?, ?, ?)",
           {enterpriseId, id, scopes});
    return id;
}

}  // namespace

DemoResult load(db::Database& db, const DemoOptions& options) {
    DemoResult result;
    // Hash outside the transaction: argon2 is deliberately slow.
    std::string hash = auth::hashPassword(options.password);
    db.transaction([&](db::Connection& c) {
        auto existing =
            c.query("SELECT id FROM enterprises WHERE name = ?", {std::string(kCompany)});
        if (!existing.empty()) {
            result.enterpriseId = existing.rows[0].getInt(0);
            return;
        }
        result.created = true;
        result.enterpriseId = c.insert("INSERT INTO enterprises (name, created_at) VALUES (?, ?)",
                                       {std::string(kCompany), nowMillis()});
        addUser(c, result.enterpriseId, "demo", "演示财务", "demo@demo-trading.example", hash,
                "platform:admin launcher:finance:read finance:read finance:write finance:review");
        addUser(c, result.enterpriseId, "reviewer", "复核会计", "reviewer@demo-trading.example",
                hash, "launcher:finance:read finance:read finance:write finance:review");
    });
    return result;
}

}  // namespace korvex::demo
