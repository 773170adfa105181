/*
 * Creates the demo enterprise only once. If an enterprise named kCompany exists, load returns its
 * id with created false and writes nothing. Otherwise one transaction adds the enterprise, two
 * users sharing one password hash, five warehouses and a welcome notification. It then runs the
 * funds, accounting, books and commerce seeders in that order, with a SeedContext holding the new
 * ids, the scale and the last business day.
 */
#include "demo/demo.hpp"

#include <algorithm>

#include "app/notify.hpp"
#include "common/time.hpp"
#include "modules/accounting/module.hpp"
#include "modules/auth/password.hpp"
#include "modules/books/module.hpp"
#include "modules/commerce/module.hpp"
#include "modules/funds/module.hpp"

namespace korvex::demo {

namespace {

// Inserts the user, then a membership in the enterprise carrying the space-separated scopes
// string, and returns the new user id.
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
        // "demo" holds platform:admin on top of the scopes "reviewer" has; both sign in with
        // options.password.
        int64_t demoUser = addUser(
            c, result.enterpriseId, "demo", "演示财务", "demo@demo-trading.example", hash,
            "platform:admin launcher:finance:read finance:read finance:write finance:review");
        int64_t reviewerUser =
            addUser(c, result.enterpriseId, "reviewer", "复核会计", "reviewer@demo-trading.example",
                    hash, "launcher:finance:read finance:read finance:write finance:review");

        // Each warehouse is inserted with its code, name and a type of either "self" or "fba".
        struct Warehouse {
            const char *code, *name, *type;
        };
        for (const auto& w :
             {Warehouse{"SZ-LH", "深圳龙华仓", "self"}, Warehouse{"YW-01", "义乌仓", "self"},
              Warehouse{"FBA-US", "Amazon 美国 FBA", "fba"},
              Warehouse{"FBA-DE", "Amazon 德国 FBA", "fba"},
              Warehouse{"FBA-JP", "Amazon 日本 FBA", "fba"}})
            c.exec(
                "INSERT INTO warehouses (enterprise_id, code, name, warehouse_type) VALUES (?, ?, "
                "?, ?)",
                {result.enterpriseId, std::string(w.code), std::string(w.name),
                 std::string(w.type)});

        NotificationInput welcome;
        welcome.enterpriseId = result.enterpriseId;
        welcome.userId = demoUser;
        welcome.title = "欢迎使用 Korvex Finance";
        welcome.body = "演示企业已就绪：可以从资金日记账开始浏览。";
        welcome.data = {{"link", "/funds/journal"}};
        // The notification is raised through this transaction's connection.
        raiseNotification(c, welcome);

        SeedContext ctx;
        ctx.enterpriseId = result.enterpriseId;
        ctx.demoUserId = demoUser;
        ctx.reviewerUserId = reviewerUser;
        // A scale below 1 is raised to 1. Without options.today, the seeders end on the local
        // current day.
        ctx.scale = std::max(1, options.scale);
        ctx.today = options.today ? *options.today : todayLocal();
        funds::seedDemo(c, ctx);
        accounting::seedDemo(c, ctx);
        books::seedDemo(c, ctx);
        commerce::seedDemo(c, ctx);
    });
    return result;
}

}  // namespace korvex::demo
