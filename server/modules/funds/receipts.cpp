// Receipts: money received into a fund account. A receipt is numbered by the
// server, edited while pending, then confirmed (its income is booked into the
// account's journal under the receipt's number) or voided.
#include "common/time.hpp"
#include "modules/funds/common.hpp"
#include "modules/funds/ledger.hpp"
#include "modules/funds/routes_internal.hpp"

namespace korvex::funds {

namespace {

constexpr const char* kNoReceipt = "收款单不存在";
constexpr const char* kNoAccount = "收款账户不存在";
const std::vector<std::string> kSources = {"amazon-settlement", "collection-platform",
                                           "multi-channel", "other"};

const char* kReceiptColumns =
    "SELECT r.id, r.number, r.account_id, a.name, r.shop_id, r.source, r.amount, r.currency, "
    "r.receipt_date, r.status, r.settlement_id, r.remark, r.created_at, r.confirmed_at "
    "FROM fund_receipts r LEFT JOIN fund_accounts a ON a.id = r.account_id";

json::object receiptJson(const db::Row& row) {
    auto opt = [&](size_t i) {
        return row.isNull(i) ? json::value() : json::value(row.getString(i));
    };
    return json::object{
        {"id", row.getString(0)},
        {"number", row.getString(1)},
        {"accountId", opt(2)},
        {"accountName", opt(3)},
        {"shopId", opt(4)},
        {"source", row.getString(5)},
        {"amount", kit::money(cents(row.getInt(6)))},
        {"currency", row.getString(7)},
        {"receiptDate", opt(8)},
        {"status", row.getString(9)},
        {"settlementId", opt(10)},
        {"remark", opt(11)},
        {"createtime", localDateTime(row.getInt(12))},
        {"confirmtime",
         row.isNull(13) ? json::value() : json::value(localDateTime(row.getInt(13)))}};
}

struct Receipt {
    int64_t id = 0;
    std::string number, status, currency;
    std::optional<int64_t> accountId;
    Money amount;
    std::optional<std::string> receiptDate, remark;
};

Receipt loadReceipt(db::Connection& c, int64_t enterpriseId, int64_t id) {
    auto r = c.query(
        "SELECT id, number, status, currency, account_id, amount, receipt_date, remark FROM "
        "fund_receipts WHERE id = ? AND enterprise_id = ?",
        {id, enterpriseId});
    if (r.empty()) throw HttpError(404, kNoReceipt);
    const auto& row = r.rows[0];
    return Receipt{row.getInt(0), row.getString(1),     row.getString(2), row.getString(3),
                   row.optInt(4), cents(row.getInt(5)), row.optString(6), row.optString(7)};
}

void refuse(const Receipt& r, ReceiptAction action) {
    if (receiptTransition(r.status, action)) return;
    const char* verb = action == ReceiptAction::Edit      ? "修改"
                       : action == ReceiptAction::Confirm ? "确认"
                                                          : "作废";
    throw HttpError(409, "收款单 " + r.number + " 当前状态为「" + receiptStatusName(r.status) +
                             "」，不能" + verb);
}

void checkAccount(db::Connection& c, int64_t enterpriseId, int64_t accountId,
                  const std::string& currency) {
    auto acc = findAccount(c, enterpriseId, accountId);
    if (!acc) throw HttpError(404, kNoAccount);
    if (acc->archived) throw HttpError(409, "收款账户「" + acc->name + "」已删除");
    if (acc->currency != currency)
        throw HttpError(409, "收款账户「" + acc->name + "」的币种为 " + acc->currency +
                                 "，与收款币种 " + currency + " 不一致");
}

void setStatus(db::Connection& c, int64_t enterpriseId, const Receipt& r, const char* to,
               const char* stampColumn) {
    if (c.exec(std::string("UPDATE fund_receipts SET status = ?, ") + stampColumn +
                   " = ? WHERE id = ? AND enterprise_id = ? AND status = 'pending'",
               {std::string(to), nowMillis(), r.id, enterpriseId}) == 0) {
        auto now = loadReceipt(c, enterpriseId, r.id);
        throw HttpError(409, "收款单 " + r.number + " 已被他人处理（当前状态为「" +
                                 receiptStatusName(now.status) + "」），请刷新后重试");
    }
}

}  // namespace

void registerReceiptRoutes(http::Router& router, App& app) {
    const std::string base = "/api/v1/finance/erp/receipt/";

    router.post(base + "list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = bodyObject(req);
        std::string where = " WHERE r.enterprise_id = ?";
        std::vector<db::Value> p{ctx.enterpriseId};
        if (auto status = trimmedField(body, "status")) {
            where += " AND r.status = ?";
            p.push_back(*status);
        }
        if (auto source = trimmedField(body, "source")) {
            where += " AND r.source = ?";
            p.push_back(*source);
        }
        auto from = kit::dateField(body, "fromDate", "开始日期");
        auto to = kit::dateField(body, "toDate", "结束日期");
        if (from) where += " AND r.receipt_date >= ?", p.push_back(from->toString());
        if (to) where += " AND r.receipt_date <= ?", p.push_back(to->toString());
        if (auto search = trimmedField(body, "search")) {
            std::string pattern = likeContains(*search);
            std::string lower = pattern;
            for (auto& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
            where += " AND (LOWER(r.number) LIKE ? ESCAPE '\\' OR r.remark LIKE ? ESCAPE '\\')";
            p.push_back(lower);
            p.push_back(pattern);
        }
        auto paging = kit::readPaging(body, kPaging);
        int64_t total =
            app.db.query("SELECT COUNT(*) FROM fund_receipts r" + where, p).rows[0].getInt(0);
        p.push_back(paging.size);
        p.push_back(paging.offset());
        json::array records;
        for (const auto& row :
             app.db
                 .query(std::string(kReceiptColumns) + where +
                            " ORDER BY r.created_at DESC, r.id DESC LIMIT ? OFFSET ?",
                        p)
                 .rows)
            records.push_back(receiptJson(row));
        return http::Response::json(listAnswer(std::move(records), total));
    });

    router.post(base + "save", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = bodyObject(req);
        auto id = kit::optId(body, "id", kNoReceipt);
        Money amount = [&] {
            try {
                return amountField(body, "amount", "收款金额");
            } catch (const HttpError&) {
                throw HttpError(400, "请输入有效的收款金额！");
            }
        }();
        std::string currency = trimmedField(body, "currency").value_or("CNY");
        if (!isCurrency(currency)) throw HttpError(400, "不支持的币种 " + currency);
        if (auto refusal = amountRefusalFor(amount, currency); !refusal.empty())
            throw HttpError(400, refusal);
        std::string source = trimmedField(body, "source").value_or("other");
        if (std::find(kSources.begin(), kSources.end(), source) == kSources.end())
            throw HttpError(400, "收款来源不正确：" + source);
        auto accountId = kit::optId(body, "accountId", kNoAccount);
        auto date = kit::dateField(body, "receiptDate", "收款日期");
        auto text = [&](const char* f, size_t max, const char* label) -> db::Value {
            auto s = trimmedField(body, f);
            if (!s) return db::null();
            if (utf8Length(*s) > max)
                throw HttpError(400,
                                std::string(label) + "不能超过 " + std::to_string(max) + " 个字符");
            return *s;
        };
        db::Value shop = text("shopId", 64, "关联店铺"),
                  settlement = text("settlementId", 64, "关联结算"),
                  remark = text("remark", 200, "备注");
        db::Value dateValue = date ? db::Value(date->toString()) : db::null();
        json::object out;
        app.db.transaction([&](db::Connection& c) {
            if (accountId) checkAccount(c, ctx.enterpriseId, *accountId, currency);
            db::Value acc = accountId ? db::Value(*accountId) : db::null();
            if (id) {
                auto r = loadReceipt(c, ctx.enterpriseId, *id);
                refuse(r, ReceiptAction::Edit);
                if (c.exec("UPDATE fund_receipts SET account_id = ?, amount = ?, currency = ?, "
                           "receipt_date = ?, source = ?, shop_id = ?, settlement_id = ?, remark "
                           "= ? WHERE id = ? AND enterprise_id = ? AND status = 'pending'",
                           {acc, amount.units(), currency, dateValue, source, shop, settlement,
                            remark, *id, ctx.enterpriseId}) == 0)
                    throw HttpError(409, "收款单 " + r.number + " 已被他人处理，请刷新后重试");
                out = {{"id", std::to_string(*id)}, {"number", r.number}};
                return;
            }
            std::string number = nextNumber(c, ctx.enterpriseId, "receipt", "SK", todayLocal());
            int64_t newId = c.insert(
                "INSERT INTO fund_receipts (enterprise_id, number, account_id, shop_id, source, "
                "amount, currency, receipt_date, status, settlement_id, remark, created_by, "
                "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'pending', ?, ?, ?, ?)",
                {ctx.enterpriseId, number, acc, shop, source, amount.units(), currency, dateValue,
                 settlement, remark, ctx.userId, nowMillis()});
            out = {{"id", std::to_string(newId)}, {"number", number}};
        });
        return http::Response::json(out);
    });

    router.post(base + "confirm", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        int64_t id = kit::idField(bodyObject(req), "id", kNoReceipt);
        app.db.transaction([&](db::Connection& c) {
            auto r = loadReceipt(c, ctx.enterpriseId, id);
            refuse(r, ReceiptAction::Confirm);
            if (!r.accountId)
                throw HttpError(409, "收款单 " + r.number + " 未选择收款账户，不能确认");
            checkAccount(c, ctx.enterpriseId, *r.accountId, r.currency);
            BusinessDate today = todayLocal();
            BusinessDate day =
                r.receiptDate ? BusinessDate::parse(*r.receiptDate).value_or(today) : today;
            if (day > today) throw HttpError(409, "收款日期晚于今天，不能确认");
            setStatus(c, ctx.enterpriseId, r, "confirmed", "confirmed_at");
            Booking b;
            b.enterpriseId = ctx.enterpriseId;
            b.accountId = *r.accountId;
            b.feeItemId = systemFeeItem(c, "sales");
            b.income = true;
            b.amount = r.amount;
            b.day = day;
            b.bookedAt = day == today ? localDateTime(nowMillis()) : day.toString() + "T12:00:00";
            b.number = r.number;
            b.remark = r.remark ? "收款单 " + r.number + "：" + *r.remark : "收款单 " + r.number;
            b.source = "receipt";
            b.userId = ctx.userId;
            bookEntry(c, b);
        });
        return http::Response::json(json::object{{"ok", true}});
    });

    router.post(base + "void", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        int64_t id = kit::idField(bodyObject(req), "id", kNoReceipt);
        app.db.transaction([&](db::Connection& c) {
            auto r = loadReceipt(c, ctx.enterpriseId, id);
            refuse(r, ReceiptAction::Void);
            setStatus(c, ctx.enterpriseId, r, "void", "voided_at");
        });
        return http::Response::json(json::object{{"ok", true}});
    });

    router.get(base + "getdetail", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        int64_t id = kit::idQuery(req, "id", kNoReceipt);
        auto r =
            app.db.query(std::string(kReceiptColumns) + " WHERE r.id = ? AND r.enterprise_id = ?",
                         {id, ctx.enterpriseId});
        if (r.empty()) throw HttpError(404, kNoReceipt);
        return http::Response::json(receiptJson(r.rows[0]));
    });
}

}  // namespace korvex::funds
