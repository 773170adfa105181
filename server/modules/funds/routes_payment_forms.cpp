// Payment forms (payment-form/) and the payment pool: read the request with
// the kit, call the domain, write the answer.
#include "common/local_time.hpp"
#include "common/text.hpp"
#include "http/body.hpp"
#include "kit/answer.hpp"
#include "kit/money_json.hpp"
#include "kit/paging.hpp"
#include "kit/read.hpp"
#include "kit/rights.hpp"
#include "modules/funds/accounts.hpp"
#include "modules/funds/payments.hpp"
#include "modules/funds/routes_internal.hpp"
#include "modules/funds/store.hpp"

namespace korvex::funds {

namespace json = boost::json;
using http::HttpError;

namespace {

// Serves payment forms and the payment pool. The form routes are a filtered, paged list; the batch
// calls approve, approveReturn and paymentForm; the print lines; a pay-method change; a remark;
// and the detail. formQuery validates the list filter, and formJson shapes one form for both the
// list and the detail, writing times through localDateTime and ids as strings. Batch routes read
// an array of form ids with kit::idList under formIds(kNoForm), and answer with the number of ids
// sent. approve needs the review right; approveReturn and updateRemark accept the write or the
// review right; the other calls need write or read.
json::value optText(const std::optional<std::string>& s) {
    return s ? json::value(*s) : json::value();
}
// An absent id becomes null; a present one is written as a string, like the other ids.
json::value optId(const std::optional<int64_t>& id) {
    return id ? json::value(std::to_string(*id)) : json::value();
}
// Timestamps are held in milliseconds and written as local date-time text; an absent one becomes
// null.
json::value optTime(const std::optional<int64_t>& millis) {
    return millis ? json::value(localDateTime(*millis)) : json::value();
}

// Optional fields are written as null, not left out, so list rows and detail forms carry a fixed
// set of keys.
json::object formJson(const FormView& f) {
    return json::object{{"id", std::to_string(f.id)},
                        {"number", f.number},
                        {"purnumber", optText(f.purnumber)},
                        {"paymethod", optText(f.methodName)},
                        {"paymethodId", optId(f.methodId)},
                        {"auditstatus", f.status},
                        {"price", kit::money(f.price)},
                        {"currency", f.currency},
                        {"creatorname", f.creatorName},
                        {"createtime", localDateTime(f.createdAt)},
                        {"auditorname", optText(f.auditorName)},
                        {"audittime", optTime(f.auditedAt)},
                        {"paytime", optTime(f.paidAt)},
                        {"remark", optText(f.remark)},
                        {"supplierId", optText(f.supplierId)},
                        {"supplierName", optText(f.supplierName)},
                        {"payacc", optId(f.payAccountId)},
                        {"payaccName", optText(f.payAccountName)},
                        {"estimatedPayDate", optText(f.estimatedPayDate)},
                        {"voided", f.voided}};
}

FormQuery formQuery(const json::object& body) {
    FormQuery q;
    // A missing status means no status filter. A given one must be 0 to 3: -1 or 4 is refused.
    if (auto status = http::optInt(body, "status")) {
        if (*status < 0 || *status > 3) throw HttpError(400, "status 只能是 0–3");
        q.status = status;
    }
    q.methodId = kit::optId(body, "paymethod", kNoMethod);
    // dateType defaults to "0". It is checked only when a date bound is given, so a stray value
    // such as "9" with no dates is ignored.
    std::string dateType = http::trimmedField(body, "dateType").value_or("0");
    q.from = kit::dateField(body, "fromDate", "开始日期");
    q.to = kit::dateField(body, "toDate", "结束日期");
    if (q.from || q.to) {
        if (dateType != "0" && dateType != "1" && dateType != "2")
            throw HttpError(400, "dateType 只能是 0、1 或 2");
        // The check above leaves only a single digit 0 to 2, so subtracting '0' gives the number:
        // "2" becomes 2.
        q.dateType = dateType[0] - '0';
    }
    // The assignment inside the condition stores the search text. searchtype is read only when a
    // search is present, defaults to order, and sets searchPurchase only for purchase.
    if ((q.search = http::trimmedField(body, "search"))) {
        std::string type = http::trimmedField(body, "searchtype").value_or("order");
        if (type != "order" && type != "purchase")
            throw HttpError(400, "searchtype 只能是 order 或 purchase");
        q.searchPurchase = type == "purchase";
    }
    q.remark = http::trimmedField(body, "remark");
    return q;
}

// count is the number of ids the caller sent, not a figure the domain reports.
http::Response batchDone(size_t count) {
    return http::Response::json(json::object{{"ok", true}, {"count", count}});
}

}  // namespace

void registerPaymentFormRoutes(http::Router& router, App& app) {
    const std::string base = "/api/v1/finance/erp/payment-form/";

    router.post(base + "list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = http::bodyObject(req);
        auto q = formQuery(body);
        // kPaging applies here as in the other funds lists: 20 rows by default, at most 1000.
        auto found = listForms(app.db, ctx.enterpriseId, q, kit::readPaging(body, kPaging));
        json::array records;
        for (const auto& f : found.forms) records.push_back(formJson(f));
        return http::Response::json(
            kit::listAnswer(std::move(records), found.total, kit::ListShape::RecordsTotal));
    });

    router.post(base + "approve", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Review);
        // Approval alone needs the review right; the body itself is the array of form ids.
        auto ids = kit::idList(req.jsonBody(), formIds(kNoForm));
        kit::take(approveForms(app.db, ctx.enterpriseId, ctx.userId, ids));
        return batchDone(ids.size());
    });

    // Reject a pending form, or void an approved one (nothing was paid) or a
    // paid one (the payment is refunded into the account it left).
    router.post(base + "approveReturn", [&app](http::Request& req) {
        // mayReview(ctx) tells returnForms whether the caller holds the review right, since
        // holders of only the write right also reach this route.
        auto ctx = requireWriteOrReview(req, app);
        auto ids = kit::idList(req.jsonBody(), formIds(kNoForm));
        kit::take(returnForms(app.db, ctx.enterpriseId, ctx.userId, mayReview(ctx), ids));
        return batchDone(ids.size());
    });

    router.post(base + "paymentForm", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto ids = kit::idList(req.jsonBody(), formIds(kNoForm));
        // The paying user is passed along with the ids.
        kit::take(payForms(app.db, ctx.enterpriseId, ctx.userId, ids));
        return batchDone(ids.size());
    });

    router.post(base + "getData", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto ids = kit::idList(req.jsonBody(), formIds(kNoForm));
        json::array out;
        // One row per form line. The form's number, purchase number, creator, time and method are
        // repeated on each of its rows.
        for (const auto& p : kit::take(formPrintLines(app.db, ctx.enterpriseId, ids)))
            out.push_back(json::object{{"image", optText(p.line.image)},
                                       {"mname", optText(p.line.mname)},
                                       {"sku", optText(p.line.sku)},
                                       {"number", p.form.number},
                                       {"purnumber", optText(p.form.purnumber)},
                                       {"creatorname", p.form.creatorName},
                                       {"createtime", localDateTime(p.form.createdAt)},
                                       {"project", p.line.project},
                                       {"payprice", kit::money(p.line.amount)},
                                       {"paymethod", optText(p.form.methodName)}});
        return http::Response::json(out);
    });

    router.post(base + "updatePay", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = http::bodyObject(req);
        auto method = kit::optId(body, "paymethod", kNoMethod);
        if (!method) throw HttpError(400, "付款方式不能为空！");
        auto payacc = kit::optId(body, "payacc", kNoPayAccount);
        // Unlike the other batch routes, the ids sit in the body's entryList field, not in the
        // body itself. A missing entryList is 400, and payacc is optional.
        auto list = body.if_contains("entryList");
        if (!list) throw HttpError(400, "请至少选择一张单据");
        auto ids = kit::idList(*list, formIds(kNoForm));
        kit::take(changePayMethod(app.db, ctx.enterpriseId, ids, *method, payacc));
        return batchDone(ids.size());
    });

    router.get(base + "updateRemark", [&app](http::Request& req) {
        auto ctx = requireWriteOrReview(req, app);
        int64_t id = kit::idQuery(req, "id", kNoForm);
        // The remark comes from the query and is trimmed. A missing parameter becomes an empty
        // string, which is passed to setFormRemark; the limit is 50 characters.
        std::string remark = trim(req.queryParam("remark").value_or(""));
        if (utf8Length(remark) > 50) throw HttpError(400, "备注不能超过 50 个字符");
        kit::take(setFormRemark(app.db, ctx.enterpriseId, id, remark));
        return http::Response::json(json::object{{"ok", true}});
    });

    router.get(base + "getdetail", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        int64_t id = kit::idQuery(req, "id", kNoForm);
        auto detail = kit::take(formDetail(app.db, ctx.enterpriseId, id));
        // The detail is the list shape plus the form's image, mname and sku, with its lines sent
        // separately as paylist.
        auto form = formJson(detail.form);
        form["image"] = optText(detail.form.image);
        form["mname"] = optText(detail.form.mname);
        form["sku"] = optText(detail.form.sku);
        json::array paylist;
        for (const auto& l : detail.lines)
            paylist.push_back(json::object{{"id", std::to_string(l.id)},
                                           {"projectname", l.project},
                                           {"payprice", kit::money(l.amount)},
                                           {"createdate", localDateTime(l.createdAt)},
                                           {"sku", optText(l.sku)},
                                           {"mname", optText(l.mname)}});
        return http::Response::json(
            json::object{{"form", std::move(form)}, {"paylist", std::move(paylist)}});
    });

    router.post("/api/v1/finance/erp/payment-pool/list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = http::bodyObject(req);
        // The search text is optional; without it, paymentPool gets an empty filter.
        auto pool = paymentPool(app.db, ctx.enterpriseId, http::trimmedField(body, "search"));
        json::array groups;
        for (const auto& g : pool.groups) {
            json::array forms;
            for (const auto& f : g.forms)
                forms.push_back(json::object{{"id", std::to_string(f.id)},
                                             {"number", f.number},
                                             {"purnumber", optText(f.purnumber)},
                                             {"paymethod", optText(f.methodName)},
                                             {"audittime", optTime(f.auditedAt)},
                                             {"amount", kit::money(f.price)}});
            json::object o{{"count", g.forms.size()},
                           {"amount", kit::money(g.amount)},
                           {"forms", std::move(forms)}};
            // Supplier keys are written only when known, unlike formJson, which writes null.
            if (g.supplierId) o["supplierId"] = *g.supplierId;
            if (g.supplierName) o["supplierName"] = *g.supplierName;
            groups.push_back(std::move(o));
        }
        // The summary repeats the pool-wide totals next to the per-supplier groups.
        return http::Response::json(
            json::object{{"summary", json::object{{"count", pool.count},
                                                  {"amount", kit::money(pool.amount)},
                                                  {"suppliers", pool.suppliers}}},
                         {"groups", std::move(groups)}});
    });
}

}  // namespace korvex::funds
