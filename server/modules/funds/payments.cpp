// Payment forms (payment requests from purchasing): intake, review, payment
// through the journal, void with refund, payment method changes, remarks and
// the payment pool.
//
// Every batch call is all or nothing: one form in the wrong state refuses the
// whole call and changes nothing. State changes are conditional updates
// ("... WHERE status = expected") checked by their row count inside the
// transaction that also books the money, so two payers pressing Pay on the
// same form at once cannot both pay it.
#include <map>

#include "common/time.hpp"
#include "modules/funds/common.hpp"
#include "modules/funds/ledger.hpp"
#include "modules/funds/routes_internal.hpp"

namespace korvex::funds {

namespace {

constexpr const char* kNoForm = "请款单不存在";
constexpr const char* kNoMethod = "付款方式不存在";
constexpr const char* kNoAccount = "付款账户不存在";

const char* kFormColumns =
    "SELECT f.id, f.number, f.purnumber, m.name, f.status, f.price, f.creator_name, "
    "f.created_at, f.auditor_name, f.audited_at, f.paid_at, f.remark, f.currency, "
    "f.supplier_id, f.supplier_name, f.method_id, f.pay_account_id, pa.name, "
    "f.estimated_pay_date, f.image, f.mname, f.sku, f.paid_account_id, f.voided_at "
    "FROM fund_payment_forms f LEFT JOIN fund_payment_methods m ON m.id = f.method_id "
    "LEFT JOIN fund_accounts pa ON pa.id = f.pay_account_id";

struct Form {
    int64_t id = 0;
    std::string number;
    int status = 0;
    Money price;
    std::string currency;
    std::optional<int64_t> methodId, payAccountId, paidAccountId;
    std::optional<std::string> sku, supplierName, purnumber;
};

Form loadForm(db::Connection& c, int64_t enterpriseId, int64_t id) {
    auto r = c.query(
        "SELECT id, number, status, price, currency, method_id, pay_account_id, paid_account_id, "
        "sku, supplier_name, purnumber FROM fund_payment_forms WHERE id = ? AND enterprise_id = ?",
        {id, enterpriseId});
    if (r.empty()) throw HttpError(404, kNoForm);
    const auto& row = r.rows[0];
    Form f;
    f.id = row.getInt(0);
    f.number = row.getString(1);
    f.status = static_cast<int>(row.getInt(2));
    f.price = cents(row.getInt(3));
    f.currency = row.getString(4);
    f.methodId = row.optInt(5);
    f.payAccountId = row.optInt(6);
    f.paidAccountId = row.optInt(7);
    f.sku = row.optString(8);
    f.supplierName = row.optString(9);
    f.purnumber = row.optString(10);
    return f;
}

json::value optText(const db::Row& row, size_t i) {
    return row.isNull(i) ? json::value() : json::value(row.getString(i));
}
json::value optTime(const db::Row& row, size_t i) {
    return row.isNull(i) ? json::value() : json::value(localDateTime(row.getInt(i)));
}

json::object formJson(const db::Row& row) {
    return json::object{{"id", row.getString(0)},
                        {"number", row.getString(1)},
                        {"purnumber", optText(row, 2)},
                        {"paymethod", optText(row, 3)},
                        {"paymethodId", optText(row, 15)},
                        {"auditstatus", row.getInt(4)},
                        {"price", kit::money(cents(row.getInt(5)))},
                        {"currency", row.getString(12)},
                        {"creatorname", row.getString(6)},
                        {"createtime", localDateTime(row.getInt(7))},
                        {"auditorname", optText(row, 8)},
                        {"audittime", optTime(row, 9)},
                        {"paytime", optTime(row, 10)},
                        {"remark", optText(row, 11)},
                        {"supplierId", optText(row, 13)},
                        {"supplierName", optText(row, 14)},
                        {"payacc", optText(row, 16)},
                        {"payaccName", optText(row, 17)},
                        {"estimatedPayDate", optText(row, 18)},
                        {"voided", !row.isNull(23)}};
}

std::string displayName(db::Connection& c, int64_t userId) {
    auto r = c.query("SELECT display_name FROM users WHERE id = ?", {userId});
    return r.empty() ? std::string() : r.rows[0].getString(0);
}

// A form is paid in its own currency only: never from an account of another.
void refuseCurrency(const AccountInfo& acc, const Form& f) {
    if (acc.currency != f.currency)
        throw HttpError(409, "付款账户「" + acc.name + "」的币种为 " + acc.currency +
                                 "，与请款单 " + f.number + " 的币种 " + f.currency + " 不一致");
}

// The account a form is paid from: its own, else the default account of its
// payment method. Refuses what cannot pay it.
AccountInfo payingAccount(db::Connection& c, int64_t enterpriseId, const Form& f) {
    std::optional<int64_t> id = f.payAccountId;
    if (!id && f.methodId) {
        auto r = c.query(
            "SELECT id FROM fund_accounts WHERE enterprise_id = ? AND method_id = ? AND "
            "is_default = 1 AND archived_at IS NULL",
            {enterpriseId, *f.methodId});
        if (!r.empty()) id = r.rows[0].getInt(0);
    }
    if (!id)
        throw HttpError(409, "请款单 " + f.number +
                                 " 未指定付款账户，且其付款方式没有默认账户，请先修改付款方式");
    auto acc = findAccount(c, enterpriseId, *id);
    if (!acc) throw HttpError(404, kNoAccount);
    if (acc->archived) throw HttpError(409, "付款账户「" + acc->name + "」已删除，不能付款");
    refuseCurrency(*acc, f);
    return *acc;
}

// Moves a form from `from` to `to` unless someone else moved it first.
void moveForm(db::Connection& c, int64_t enterpriseId, const Form& f, int to,
              const std::string& extraSet, std::vector<db::Value> extraParams) {
    std::vector<db::Value> p{static_cast<int64_t>(to)};
    p.insert(p.end(), extraParams.begin(), extraParams.end());
    p.push_back(f.id);
    p.push_back(enterpriseId);
    p.push_back(static_cast<int64_t>(f.status));
    if (c.exec("UPDATE fund_payment_forms SET status = ?" + extraSet +
                   " WHERE id = ? AND enterprise_id = ? AND status = ?",
               p) == 0) {
        auto now = loadForm(c, enterpriseId, f.id);
        throw HttpError(409, "请款单 " + f.number + " 已被他人处理（当前状态为「" +
                                 formStateName(now.status) + "」），请刷新后重试");
    }
}

void refuseUnless(const Form& f, FormAction action) {
    if (!formTransition(f.status, action))
        throw HttpError(409, formRefusal(f.number, f.status, action));
}

std::optional<std::string> imageAddress(const json::object& o) {
    auto s = trimmedField(o, "image");
    if (!s) return std::nullopt;
    if (s->rfind("https://", 0) != 0 && s->rfind("http://", 0) != 0)
        throw HttpError(400, "图片地址必须以 http:// 或 https:// 开头");
    if (s->size() > 1000) throw HttpError(400, "图片地址过长");
    return s;
}

std::optional<std::string> limitedText(const json::object& o, const char* field, size_t max,
                                       const char* label) {
    auto s = trimmedField(o, field);
    if (s && utf8Length(*s) > max)
        throw HttpError(400, std::string(label) + "不能超过 " + std::to_string(max) + " 个字符");
    return s;
}

db::Value dbText(const std::optional<std::string>& s) {
    return s ? db::Value(*s) : db::null();
}

json::object intake(db::Connection& c, const RequestContext& ctx, const json::object& body) {
    auto externalId = limitedText(body, "externalId", 64, "外部单据标识");
    if (externalId) {
        auto r = c.query(
            "SELECT id, number FROM fund_payment_forms WHERE enterprise_id = ? AND external_id = "
            "?",
            {ctx.enterpriseId, *externalId});
        if (!r.empty())
            return json::object{{"id", r.rows[0].getString(0)},
                                {"number", r.rows[0].getString(1)},
                                {"duplicate", true}};
    }
    auto purnumber = limitedText(body, "purnumber", 64, "采购单号");
    if (!purnumber) throw HttpError(400, "purnumber 不能为空");
    auto supplierId = limitedText(body, "supplierId", 64, "供应商编号");
    auto supplierName = limitedText(body, "supplierName", 100, "供应商名称");
    auto remark = limitedText(body, "remark", 50, "备注");
    std::string currency = trimmedField(body, "currency").value_or("CNY");
    if (currency != "CNY") throw HttpError(400, "请款单目前只支持人民币（CNY）");
    auto estimated = kit::dateField(body, "estimatedPayDate", "预计付款日期");
    auto method = kit::optId(body, "paymethod", kNoMethod);
    auto payacc = kit::optId(body, "payacc", kNoAccount);
    if (method &&
        c.query("SELECT id FROM fund_payment_methods WHERE id = ? AND (enterprise_id = 0 OR "
                "enterprise_id = ?)",
                {*method, ctx.enterpriseId})
            .empty())
        throw HttpError(404, kNoMethod);
    if (payacc) {
        auto acc = findAccount(c, ctx.enterpriseId, *payacc);
        if (!acc || acc->archived) throw HttpError(404, kNoAccount);
        if (method && acc->methodId != *method) throw HttpError(400, "付款账户不属于所选付款方式");
        if (acc->currency != currency)
            throw HttpError(409, "付款账户「" + acc->name + "」的币种为 " + acc->currency +
                                     "，与请款单币种 " + currency + " 不一致");
        method = acc->methodId;
    }
    auto linesV = body.if_contains("lines");
    if (!linesV || !linesV->is_array() || linesV->as_array().empty())
        throw HttpError(400, "请款明细 lines 不能为空");
    if (linesV->as_array().size() > 200) throw HttpError(400, "请款明细最多 200 行");
    struct Line {
        std::string project;
        std::optional<std::string> sku, mname, image;
        Money amount;
    };
    std::vector<Line> lines;
    Money total;
    for (const auto& v : linesV->as_array()) {
        if (!v.is_object()) throw HttpError(400, "请款明细必须是对象");
        const auto& o = v.as_object();
        Line l;
        l.project = limitedText(o, "project", 30, "费用项").value_or("采购货款");
        l.sku = limitedText(o, "sku", 64, "SKU");
        l.mname = limitedText(o, "mname", 200, "品名");
        l.image = imageAddress(o);
        l.amount = amountField(o, "amount", "请款金额");
        total += l.amount;
        lines.push_back(std::move(l));
    }
    if (total <= Money()) throw HttpError(400, "请款金额必须大于 0");
    int64_t now = nowMillis();
    std::string number = nextNumber(c, ctx.enterpriseId, "payment-form", "QK", todayLocal());
    int64_t id = c.insert(
        "INSERT INTO fund_payment_forms (enterprise_id, number, external_id, purnumber, "
        "supplier_id, supplier_name, method_id, pay_account_id, status, price, currency, "
        "creator_id, creator_name, created_at, estimated_pay_date, remark, image, mname, sku) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {ctx.enterpriseId, number, dbText(externalId), *purnumber, dbText(supplierId),
         dbText(supplierName), method ? db::Value(*method) : db::null(),
         payacc ? db::Value(*payacc) : db::null(), total.units(), currency, ctx.userId,
         displayName(c, ctx.userId), now, estimated ? db::Value(estimated->toString()) : db::null(),
         dbText(remark), dbText(lines[0].image), dbText(lines[0].mname), dbText(lines[0].sku)});
    for (const auto& l : lines)
        c.exec(
            "INSERT INTO fund_payment_form_lines (enterprise_id, form_id, project, sku, mname, "
            "image, amount, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {ctx.enterpriseId, id, l.project, dbText(l.sku), dbText(l.mname), dbText(l.image),
             l.amount.units(), now});
    return json::object{{"id", std::to_string(id)}, {"number", number}};
}

json::value listForms(db::Database& db, int64_t enterpriseId, const json::object& body) {
    std::string where = " WHERE f.enterprise_id = ?";
    std::vector<db::Value> p{enterpriseId};
    if (auto status = http::optInt(body, "status")) {
        if (*status < 0 || *status > 3) throw HttpError(400, "status 只能是 0–3");
        where += " AND f.status = ?";
        p.push_back(*status);
    }
    if (auto method = kit::optId(body, "paymethod", kNoMethod)) {
        where += " AND f.method_id = ?";
        p.push_back(*method);
    }
    std::string dateType = trimmedField(body, "dateType").value_or("0");
    auto from = kit::dateField(body, "fromDate", "开始日期");
    auto to = kit::dateField(body, "toDate", "结束日期");
    if (from || to) {
        if (dateType == "1") {
            if (from) where += " AND f.estimated_pay_date >= ?", p.push_back(from->toString());
            if (to) where += " AND f.estimated_pay_date <= ?", p.push_back(to->toString());
        } else if (dateType == "0" || dateType == "2") {
            const char* col = dateType == "0" ? "f.created_at" : "f.paid_at";
            if (from) {
                where += std::string(" AND ") + col + " >= ?";
                p.push_back(localMidnight(*from));
            }
            if (to) {
                where += std::string(" AND ") + col + " < ?";
                p.push_back(localMidnight(to->plusDays(1)));
            }
        } else {
            throw HttpError(400, "dateType 只能是 0、1 或 2");
        }
    }
    if (auto search = trimmedField(body, "search")) {
        std::string type = trimmedField(body, "searchtype").value_or("order");
        if (type != "order" && type != "purchase")
            throw HttpError(400, "searchtype 只能是 order 或 purchase");
        where += type == "order" ? " AND LOWER(f.number) LIKE ? ESCAPE '\\'"
                                 : " AND LOWER(f.purnumber) LIKE ? ESCAPE '\\'";
        std::string pattern = likeContains(*search);
        for (auto& ch : pattern) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        p.push_back(pattern);
    }
    if (auto remark = trimmedField(body, "remark")) {
        where += " AND f.remark LIKE ? ESCAPE '\\'";
        p.push_back(likeContains(*remark));
    }
    auto paging = kit::readPaging(body, kPaging);
    int64_t total =
        db.query("SELECT COUNT(*) FROM fund_payment_forms f" + where, p).rows[0].getInt(0);
    p.push_back(paging.size);
    p.push_back(paging.offset());
    json::array records;
    for (const auto& row : db.query(std::string(kFormColumns) + where +
                                        " ORDER BY f.created_at DESC, f.id DESC "
                                        "LIMIT ? OFFSET ?",
                                    p)
                               .rows)
        records.push_back(formJson(row));
    return listAnswer(std::move(records), total);
}

}  // namespace

void registerPaymentRoutes(http::Router& router, App& app) {
    const std::string base = "/api/v1/finance/erp/payment-form/";

    router.post(base + "list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        return http::Response::json(listForms(app.db, ctx.enterpriseId, bodyObject(req)));
    });

    router.post(base + "approve", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Review);
        auto ids = kit::idList(req.jsonBody(), formIds(kNoForm));
        app.db.transaction([&](db::Connection& c) {
            std::string name = displayName(c, ctx.userId);
            for (int64_t id : ids) {
                auto f = loadForm(c, ctx.enterpriseId, id);
                refuseUnless(f, FormAction::Approve);
                moveForm(c, ctx.enterpriseId, f, 1,
                         ", auditor_id = ?, auditor_name = ?, audited_at = ?",
                         {ctx.userId, name, nowMillis()});
            }
        });
        return http::Response::json(json::object{{"ok", true}, {"count", ids.size()}});
    });

    // Reject a pending form, or void an approved one (nothing was paid) or a
    // paid one (the payment is refunded into the account it left).
    router.post(base + "approveReturn", [&app](http::Request& req) {
        auto ctx = requireUser(req, app);
        ctx.requireAnyScope({kReview, kWrite});
        auto ids = kit::idList(req.jsonBody(), formIds(kNoForm));
        app.db.transaction([&](db::Connection& c) {
            std::string name = displayName(c, ctx.userId);
            int64_t now = nowMillis();
            for (int64_t id : ids) {
                auto f = loadForm(c, ctx.enterpriseId, id);
                refuseUnless(f, FormAction::Reject);
                if (f.status == 0) {
                    ctx.requireAnyScope({kReview});
                    moveForm(c, ctx.enterpriseId, f, 3,
                             ", auditor_id = ?, auditor_name = ?, audited_at = ?",
                             {ctx.userId, name, now});
                    continue;
                }
                moveForm(c, ctx.enterpriseId, f, 3, ", voided_at = ?", {now});
                if (f.status == 2 && f.paidAccountId) {
                    Booking b;
                    b.enterpriseId = ctx.enterpriseId;
                    b.accountId = *f.paidAccountId;
                    b.feeItemId = systemFeeItem(c, "purchase-refund");
                    b.income = true;
                    b.amount = f.price;
                    b.day = todayLocal();
                    b.bookedAt = localDateTime(now);
                    b.number = f.number;
                    b.sku = f.sku;
                    b.remark = "请款单 " + f.number + " 作废退款";
                    b.source = "refund";
                    b.userId = ctx.userId;
                    bookEntry(c, b);
                }
            }
        });
        return http::Response::json(json::object{{"ok", true}, {"count", ids.size()}});
    });

    router.post(base + "paymentForm", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto ids = kit::idList(req.jsonBody(), formIds(kNoForm));
        app.db.transaction([&](db::Connection& c) {
            int64_t now = nowMillis();
            for (int64_t id : ids) {
                auto f = loadForm(c, ctx.enterpriseId, id);
                refuseUnless(f, FormAction::Pay);
                auto acc = payingAccount(c, ctx.enterpriseId, f);
                moveForm(c, ctx.enterpriseId, f, 2, ", paid_at = ?, paid_account_id = ?",
                         {now, acc.id});
                Booking b;
                b.enterpriseId = ctx.enterpriseId;
                b.accountId = acc.id;
                b.feeItemId = systemFeeItem(c, "purchase");
                b.income = false;
                b.amount = f.price;
                b.day = todayLocal();
                b.bookedAt = localDateTime(now);
                b.number = f.number;
                b.sku = f.sku;
                b.remark = "请款单 " + f.number + " 付款" +
                           (f.supplierName ? "（" + *f.supplierName + "）" : std::string());
                b.source = "payment";
                b.userId = ctx.userId;
                bookEntry(c, b);
            }
        });
        return http::Response::json(json::object{{"ok", true}, {"count", ids.size()}});
    });

    router.post(base + "getData", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto ids = kit::idList(req.jsonBody(), formIds(kNoForm));
        json::array out;
        app.db.withConnection([&](db::Connection& c) {
            for (int64_t id : ids) {
                auto r = c.query(
                    "SELECT l.image, l.mname, l.sku, f.number, f.purnumber, f.creator_name, "
                    "f.created_at, l.project, l.amount, m.name FROM fund_payment_forms f JOIN "
                    "fund_payment_form_lines l ON l.form_id = f.id AND l.enterprise_id = "
                    "f.enterprise_id LEFT JOIN fund_payment_methods m ON m.id = f.method_id WHERE "
                    "f.id = ? AND f.enterprise_id = ? ORDER BY l.id",
                    {id, ctx.enterpriseId});
                if (r.empty()) throw HttpError(404, kNoForm);
                for (const auto& row : r.rows)
                    out.push_back(json::object{{"image", optText(row, 0)},
                                               {"mname", optText(row, 1)},
                                               {"sku", optText(row, 2)},
                                               {"number", row.getString(3)},
                                               {"purnumber", optText(row, 4)},
                                               {"creatorname", row.getString(5)},
                                               {"createtime", localDateTime(row.getInt(6))},
                                               {"project", row.getString(7)},
                                               {"payprice", kit::money(cents(row.getInt(8)))},
                                               {"paymethod", optText(row, 9)}});
            }
        });
        return http::Response::json(out);
    });

    router.post(base + "updatePay", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = bodyObject(req);
        auto method = kit::optId(body, "paymethod", kNoMethod);
        if (!method) throw HttpError(400, "付款方式不能为空！");
        auto payacc = kit::optId(body, "payacc", kNoAccount);
        auto list = body.if_contains("entryList");
        if (!list) throw HttpError(400, "请至少选择一张单据");
        auto ids = kit::idList(*list, formIds(kNoForm));
        app.db.transaction([&](db::Connection& c) {
            if (c.query("SELECT id FROM fund_payment_methods WHERE id = ? AND (enterprise_id = 0 "
                        "OR enterprise_id = ?)",
                        {*method, ctx.enterpriseId})
                    .empty())
                throw HttpError(404, kNoMethod);
            if (payacc) {
                auto acc = findAccount(c, ctx.enterpriseId, *payacc);
                if (!acc) throw HttpError(404, kNoAccount);
                if (acc->archived) throw HttpError(409, "付款账户「" + acc->name + "」已删除");
                if (acc->methodId != *method) throw HttpError(400, "付款账户不属于所选付款方式");
            }
            for (int64_t id : ids) {
                auto f = loadForm(c, ctx.enterpriseId, id);
                refuseUnless(f, FormAction::ChangePayMethod);
                if (payacc) refuseCurrency(*findAccount(c, ctx.enterpriseId, *payacc), f);
                if (c.exec("UPDATE fund_payment_forms SET method_id = ?, pay_account_id = ? WHERE "
                           "id = ? AND enterprise_id = ? AND status IN (0, 1)",
                           {*method, payacc ? db::Value(*payacc) : db::null(), id,
                            ctx.enterpriseId}) == 0)
                    throw HttpError(409, "请款单 " + f.number + " 已被他人处理，请刷新后重试");
            }
        });
        return http::Response::json(json::object{{"ok", true}, {"count", ids.size()}});
    });

    router.get(base + "updateRemark", [&app](http::Request& req) {
        auto ctx = requireUser(req, app);
        ctx.requireAnyScope({kReview, kWrite});
        int64_t id = kit::idQuery(req, "id", kNoForm);
        std::string remark = trim(req.queryParam("remark").value_or(""));
        if (utf8Length(remark) > 50) throw HttpError(400, "备注不能超过 50 个字符");
        if (app.db.exec("UPDATE fund_payment_forms SET remark = ? WHERE id = ? AND enterprise_id "
                        "= ?",
                        {remark.empty() ? db::null() : db::Value(remark), id, ctx.enterpriseId}) ==
            0)
            throw HttpError(404, kNoForm);
        return http::Response::json(json::object{{"ok", true}});
    });

    router.get(base + "getdetail", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        int64_t id = kit::idQuery(req, "id", kNoForm);
        auto r = app.db.query(std::string(kFormColumns) + " WHERE f.id = ? AND f.enterprise_id = ?",
                              {id, ctx.enterpriseId});
        if (r.empty()) throw HttpError(404, kNoForm);
        const auto& row = r.rows[0];
        auto form = formJson(row);
        form["image"] = optText(row, 19);
        form["mname"] = optText(row, 20);
        form["sku"] = optText(row, 21);
        json::array paylist;
        for (const auto& l : app.db
                                 .query("SELECT id, project, amount, created_at, sku, mname FROM "
                                        "fund_payment_form_lines WHERE form_id = ? AND "
                                        "enterprise_id = ? ORDER BY id",
                                        {id, ctx.enterpriseId})
                                 .rows)
            paylist.push_back(json::object{{"id", l.getString(0)},
                                           {"projectname", l.getString(1)},
                                           {"payprice", kit::money(cents(l.getInt(2)))},
                                           {"createdate", localDateTime(l.getInt(3))},
                                           {"sku", optText(l, 4)},
                                           {"mname", optText(l, 5)}});
        return http::Response::json(
            json::object{{"form", std::move(form)}, {"paylist", std::move(paylist)}});
    });

    // Purchasing (another application) submits its payment requests here.
    router.post("/api/v1/finance/erp/payment/intake", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = bodyObject(req);
        json::object out;
        app.db.transaction([&](db::Connection& c) { out = intake(c, ctx, body); });
        return http::Response::json(out, out.contains("duplicate") ? 200 : 201);
    });

    router.post("/api/v1/finance/erp/payment-pool/list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = bodyObject(req);
        std::string sql = std::string(kFormColumns) + " WHERE f.enterprise_id = ? AND f.status = 1";
        std::vector<db::Value> p{ctx.enterpriseId};
        if (auto search = trimmedField(body, "search")) {
            std::string pattern = likeContains(*search);
            for (auto& ch : pattern) ch = char(std::tolower(static_cast<unsigned char>(ch)));
            sql += " AND LOWER(f.number) LIKE ? ESCAPE '\\'";
            p.push_back(pattern);
        }
        sql += " ORDER BY f.audited_at, f.id";
        struct Group {
            std::optional<std::string> id, name;
            Money amount;
            json::array forms;
        };
        std::vector<Group> groups;
        std::map<std::string, size_t> byKey;
        Money total;
        int64_t count = 0;
        for (const auto& row : app.db.query(sql, p).rows) {
            auto supplierId = row.optString(13);
            std::string key = supplierId ? "s:" + *supplierId : "-";
            auto [it, fresh] = byKey.emplace(key, groups.size());
            if (fresh) groups.push_back({supplierId, row.optString(14), Money(), {}});
            auto& g = groups[it->second];
            Money amount = cents(row.getInt(5));
            g.amount += amount;
            total += amount;
            ++count;
            g.forms.push_back(json::object{{"id", row.getString(0)},
                                           {"number", row.getString(1)},
                                           {"purnumber", optText(row, 2)},
                                           {"paymethod", optText(row, 3)},
                                           {"audittime", optTime(row, 9)},
                                           {"amount", kit::money(amount)}});
        }
        std::stable_sort(groups.begin(), groups.end(),
                         [](const Group& a, const Group& b) { return a.amount > b.amount; });
        json::array out;
        int64_t suppliers = 0;
        for (auto& g : groups) {
            if (g.id) ++suppliers;
            json::object o{{"count", g.forms.size()},
                           {"amount", kit::money(g.amount)},
                           {"forms", std::move(g.forms)}};
            if (g.id) o["supplierId"] = *g.id;
            if (g.name) o["supplierName"] = *g.name;
            out.push_back(std::move(o));
        }
        return http::Response::json(json::object{
            {"summary",
             json::object{
                 {"count", count}, {"amount", kit::money(total)}, {"suppliers", suppliers}}},
            {"groups", std::move(out)}});
    });
}

}  // namespace korvex::funds
