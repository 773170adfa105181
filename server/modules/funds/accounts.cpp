// Payment methods and their order, fund accounts (default per method,
// archive and restore) and fee items.
#include "common/time.hpp"
#include "modules/funds/common.hpp"
#include "modules/funds/ledger.hpp"
#include "modules/funds/routes_internal.hpp"

namespace korvex::funds {

namespace {

constexpr const char* kNoAccount = "资金账户不存在";
constexpr const char* kNoMethod = "付款方式不存在";
constexpr const char* kNoItem = "费用项不存在";

int64_t visibleMethod(db::Connection& c, int64_t enterpriseId, int64_t methodId) {
    auto r = c.query(
        "SELECT id FROM fund_payment_methods WHERE id = ? AND (enterprise_id = 0 OR "
        "enterprise_id = ?)",
        {methodId, enterpriseId});
    if (r.empty()) throw HttpError(404, kNoMethod);
    return methodId;
}

std::string accountName(const json::object& body) {
    auto name = trimmedField(body, "name");
    if (!name) throw HttpError(400, "名称不能为空！");
    if (utf8Length(*name) > 50) throw HttpError(400, "账户名称不能超过 50 个字符");
    return *name;
}

void refuseDuplicateName(db::Connection& c, int64_t enterpriseId, const std::string& name,
                         int64_t exceptId) {
    auto r = c.query(
        "SELECT id FROM fund_accounts WHERE enterprise_id = ? AND name = ? AND archived_at IS "
        "NULL AND id <> ?",
        {enterpriseId, name, exceptId});
    if (!r.empty()) throw HttpError(409, "账户名称「" + name + "」已存在");
}

AccountInfo requireAccount(db::Connection& c, int64_t enterpriseId, int64_t id) {
    auto acc = findAccount(c, enterpriseId, id);
    if (!acc) throw HttpError(404, kNoAccount);
    return *acc;
}

std::string feeItemName(const json::object& body) {
    auto name = trimmedField(body, "name");
    if (!name) throw HttpError(400, "请输入费用项");
    if (utf8Length(*name) > 30) throw HttpError(400, "费用项名称不能超过 30 个字符");
    return *name;
}

void refuseDuplicateItem(db::Connection& c, int64_t enterpriseId, const std::string& name,
                         int64_t exceptId) {
    auto r = c.query(
        "SELECT id FROM fund_fee_items WHERE (enterprise_id = 0 OR enterprise_id = ?) AND name = "
        "? AND deleted_at IS NULL AND id <> ?",
        {enterpriseId, name, exceptId});
    if (!r.empty()) throw HttpError(409, "费用项「" + name + "」已存在");
}

// The item must be the enterprise's own and live; system items are refused.
void requireOwnItem(db::Connection& c, int64_t enterpriseId, int64_t id) {
    auto r = c.query(
        "SELECT enterprise_id, is_system FROM fund_fee_items WHERE id = ? AND (enterprise_id = 0 "
        "OR enterprise_id = ?) AND deleted_at IS NULL",
        {id, enterpriseId});
    if (r.empty()) throw HttpError(404, kNoItem);
    if (r.rows[0].getInt(1) != 0) throw HttpError(409, "系统费用项不能修改或删除");
}

// Query parameters as a JSON object (the GET calls of the fee item manager).
json::object queryObject(const http::Request& req) {
    json::object o;
    for (const auto& [k, v] : req.query) o[k] = v;
    return o;
}

}  // namespace

static json::array feeItemList(db::Database& db, int64_t enterpriseId) {
    auto r = db.query(
        "SELECT id, name, is_system FROM fund_fee_items WHERE (enterprise_id = 0 OR "
        "enterprise_id = ?) AND deleted_at IS NULL ORDER BY is_system DESC, id",
        {enterpriseId});
    json::array out;
    for (const auto& row : r.rows)
        out.push_back(json::object{
            {"id", row.getString(0)}, {"name", row.getString(1)}, {"issys", row.getInt(2) != 0}});
    return out;
}

void registerAccountRoutes(http::Router& router, App& app) {
    const std::string base = "/api/v1/finance/erp/account/";

    router.get(base + "getPaymentMethod", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto r = app.db.query(
            "SELECT m.id, m.name FROM fund_payment_methods m LEFT JOIN fund_payment_method_order "
            "o ON o.method_id = m.id AND o.enterprise_id = ? WHERE m.enterprise_id = 0 OR "
            "m.enterprise_id = ? ORDER BY COALESCE(o.findex, 1000 + m.findex), m.id",
            {ctx.enterpriseId, ctx.enterpriseId});
        json::array out;
        for (const auto& row : r.rows)
            out.push_back(json::object{{"id", row.getString(0)}, {"name", row.getString(1)}});
        return http::Response::json(out);
    });

    router.post(base + "savePaymethodIndex", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = req.jsonBody();
        if (!body.is_array()) throw HttpError(400, "请求体必须是付款方式的数组");
        app.db.transaction([&](db::Connection& c) {
            int64_t position = 0;
            for (const auto& v : body.as_array()) {
                if (!v.is_object()) throw HttpError(400, "付款方式记录必须是对象");
                const auto& o = v.as_object();
                int64_t id = visibleMethod(c, ctx.enterpriseId, kit::idField(o, "id", kNoMethod));
                ++position;
                int64_t findex = http::optInt(o, "findex").value_or(position);
                if (findex < 1) throw HttpError(400, "findex 必须是正整数");
                c.exec(
                    "INSERT INTO fund_payment_method_order (enterprise_id, method_id, findex) "
                    "VALUES (?, ?, ?) ON CONFLICT (enterprise_id, method_id) DO UPDATE SET "
                    "findex = excluded.findex",
                    {ctx.enterpriseId, id, findex});
            }
        });
        return http::Response::json(json::object{{"ok", true}});
    });

    router.get(base + "getAccountAll", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto r = app.db.query(
            "SELECT a.id, a.name, a.method_id, m.name, a.is_default, a.balance, a.currency, "
            "a.account_no, a.bank_name FROM fund_accounts a JOIN fund_payment_methods m ON m.id = "
            "a.method_id LEFT JOIN fund_payment_method_order o ON o.method_id = m.id AND "
            "o.enterprise_id = a.enterprise_id WHERE a.enterprise_id = ? AND a.archived_at IS "
            "NULL ORDER BY COALESCE(o.findex, 1000 + m.findex), a.is_default DESC, a.id",
            {ctx.enterpriseId});
        json::array out;
        for (const auto& row : r.rows)
            out.push_back(json::object{
                {"id", row.getString(0)},
                {"name", row.getString(1)},
                {"paymeth", row.getString(2)},
                {"paymethName", row.getString(3)},
                {"isdefault", row.getInt(4) != 0},
                {"balance", kit::money(cents(row.getInt(5)))},
                {"currency", row.getString(6)},
                {"accountNo", row.isNull(7) ? json::value() : json::value(row.getString(7))},
                {"bankName", row.isNull(8) ? json::value() : json::value(row.getString(8))}});
        return http::Response::json(out);
    });

    router.get(base + "getPaymentAccount", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        int64_t method = kit::idQuery(req, "paymethod", kNoMethod);
        auto r = app.db.query(
            "SELECT id, name, is_default, currency FROM fund_accounts WHERE enterprise_id = ? AND "
            "method_id = ? AND archived_at IS NULL ORDER BY is_default DESC, id",
            {ctx.enterpriseId, method});
        json::array out;
        for (const auto& row : r.rows)
            out.push_back(json::object{{"id", row.getString(0)},
                                       {"name", row.getString(1)},
                                       {"isdefault", row.getInt(2) != 0},
                                       {"currency", row.getString(3)}});
        return http::Response::json(out);
    });

    router.post(base + "saveAccount", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = bodyObject(req);
        std::string name = accountName(body);
        int64_t method = kit::idField(body, "paymeth", kNoMethod);
        // Chosen once: an account's movements and balance are all in it.
        std::string currency = trimmedField(body, "currency").value_or("CNY");
        if (!isCurrency(currency)) throw HttpError(400, "不支持的币种 " + currency);
        int64_t id = 0;
        app.db.transaction([&](db::Connection& c) {
            visibleMethod(c, ctx.enterpriseId, method);
            refuseDuplicateName(c, ctx.enterpriseId, name, 0);
            auto opt = [&](const char* f) -> db::Value {
                auto s = trimmedField(body, f);
                return s ? db::Value(*s) : db::null();
            };
            id = c.insert(
                "INSERT INTO fund_accounts (enterprise_id, name, method_id, currency, account_no, "
                "bank_name, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {ctx.enterpriseId, name, method, currency, opt("accountNo"), opt("bankName"),
                 nowMillis()});
        });
        return http::Response::json(json::object{{"id", std::to_string(id)}});
    });

    router.post(base + "updateAccountName", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = bodyObject(req);
        int64_t id = kit::idField(body, "id", kNoAccount);
        std::string name = accountName(body);
        app.db.transaction([&](db::Connection& c) {
            auto acc = requireAccount(c, ctx.enterpriseId, id);
            if (acc.archived) throw HttpError(409, "账户「" + acc.name + "」已删除，不能修改");
            refuseDuplicateName(c, ctx.enterpriseId, name, id);
            c.exec("UPDATE fund_accounts SET name = ? WHERE id = ? AND enterprise_id = ?",
                   {name, id, ctx.enterpriseId});
        });
        return http::Response::json(json::object{{"ok", true}});
    });

    router.post(base + "updateAccountDefault", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        int64_t id = kit::idField(bodyObject(req), "id", kNoAccount);
        app.db.transaction([&](db::Connection& c) {
            auto acc = requireAccount(c, ctx.enterpriseId, id);
            if (acc.archived) throw HttpError(409, "账户「" + acc.name + "」已删除，不能设为默认");
            // One default per payment method.
            c.exec(
                "UPDATE fund_accounts SET is_default = 0 WHERE enterprise_id = ? AND method_id = "
                "? AND id <> ?",
                {ctx.enterpriseId, acc.methodId, id});
            c.exec("UPDATE fund_accounts SET is_default = 1 WHERE id = ? AND enterprise_id = ?",
                   {id, ctx.enterpriseId});
        });
        return http::Response::json(json::object{{"ok", true}});
    });

    router.post(base + "cancelAccountDefault", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        int64_t id = kit::idField(bodyObject(req), "id", kNoAccount);
        app.db.transaction([&](db::Connection& c) {
            requireAccount(c, ctx.enterpriseId, id);
            c.exec("UPDATE fund_accounts SET is_default = 0 WHERE id = ? AND enterprise_id = ?",
                   {id, ctx.enterpriseId});
        });
        return http::Response::json(json::object{{"ok", true}});
    });

    router.post(base + "updateAccountDelete", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        int64_t id = kit::idField(bodyObject(req), "id", kNoAccount);
        app.db.transaction([&](db::Connection& c) {
            auto acc = requireAccount(c, ctx.enterpriseId, id);
            if (acc.archived) throw HttpError(409, "账户「" + acc.name + "」已删除");
            // The money would vanish from every total: an account is closed
            // only once it is empty.
            if (c.exec("UPDATE fund_accounts SET archived_at = ?, is_default = 0 WHERE id = ? AND "
                       "enterprise_id = ? AND archived_at IS NULL AND balance = 0",
                       {nowMillis(), id, ctx.enterpriseId}) == 0)
                throw HttpError(409, "账户「" + acc.name + "」余额不为零，不能删除，请先转出余额");
        });
        return http::Response::json(json::object{{"ok", true}});
    });

    router.get(base + "findAccountArchiveAll", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto r = app.db.query(
            "SELECT a.id, a.name, m.name FROM fund_accounts a JOIN fund_payment_methods m ON m.id "
            "= a.method_id WHERE a.enterprise_id = ? AND a.archived_at IS NOT NULL ORDER BY "
            "a.archived_at DESC, a.id",
            {ctx.enterpriseId});
        json::array out;
        for (const auto& row : r.rows)
            out.push_back(json::object{{"id", row.getString(0)},
                                       {"name", row.getString(1)},
                                       {"paymethName", row.getString(2)}});
        return http::Response::json(out);
    });

    router.post(base + "recoverAccountDelete", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        int64_t id = kit::idField(bodyObject(req), "id", kNoAccount);
        app.db.transaction([&](db::Connection& c) {
            auto acc = requireAccount(c, ctx.enterpriseId, id);
            if (!acc.archived) throw HttpError(409, "账户「" + acc.name + "」未被删除");
            refuseDuplicateName(c, ctx.enterpriseId, acc.name, id);
            c.exec("UPDATE fund_accounts SET archived_at = NULL WHERE id = ? AND enterprise_id = ?",
                   {id, ctx.enterpriseId});
        });
        return http::Response::json(json::object{{"ok", true}});
    });

    // Both fee item lists serve the same items: the system items and the
    // enterprise's own.
    auto listItems = [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        return http::Response::json(feeItemList(app.db, ctx.enterpriseId));
    };
    router.get(base + "getProject", listItems);
    const std::string project = "/api/v1/finance/erp/project/";
    router.get(project + "getProject", listItems);

    router.get(project + "saveProject", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        std::string name = feeItemName(queryObject(req));
        int64_t id = 0;
        app.db.transaction([&](db::Connection& c) {
            refuseDuplicateItem(c, ctx.enterpriseId, name, 0);
            id = c.insert(
                "INSERT INTO fund_fee_items (enterprise_id, name, is_system, created_at) VALUES "
                "(?, ?, 0, ?)",
                {ctx.enterpriseId, name, nowMillis()});
        });
        return http::Response::json(json::object{{"id", std::to_string(id)}});
    });

    router.get(project + "updateProject", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto q = queryObject(req);
        int64_t id = kit::idField(q, "id", kNoItem);
        std::string name = feeItemName(q);
        app.db.transaction([&](db::Connection& c) {
            requireOwnItem(c, ctx.enterpriseId, id);
            refuseDuplicateItem(c, ctx.enterpriseId, name, id);
            c.exec("UPDATE fund_fee_items SET name = ? WHERE id = ? AND enterprise_id = ?",
                   {name, id, ctx.enterpriseId});
        });
        return http::Response::json(json::object{{"ok", true}});
    });

    router.get(project + "delProject", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        int64_t id = kit::idQuery(req, "id", kNoItem);
        app.db.transaction([&](db::Connection& c) {
            requireOwnItem(c, ctx.enterpriseId, id);
            // Entries keep naming the item; it only leaves the lists.
            c.exec("UPDATE fund_fee_items SET deleted_at = ? WHERE id = ? AND enterprise_id = ?",
                   {nowMillis(), id, ctx.enterpriseId});
        });
        return http::Response::json(json::object{{"ok", true}});
    });
}

}  // namespace korvex::funds
