// Receipts (receipt/): read the request with the kit, call the domain, write
// the answer.
#include "common/local_time.hpp"
#include "common/text.hpp"
#include "http/body.hpp"
#include "kit/answer.hpp"
#include "kit/money_json.hpp"
#include "kit/paging.hpp"
#include "kit/read.hpp"
#include "kit/rights.hpp"
#include "modules/funds/receipts.hpp"
#include "modules/funds/routes_internal.hpp"
#include "modules/funds/rules.hpp"
#include "modules/funds/store.hpp"

namespace korvex::funds {

namespace json = boost::json;
using http::HttpError;

namespace {

// Serves receipts: a filtered, paged list, save, confirm, void and detail. receiptJson shapes one
// receipt for both the list and the detail, writing amounts through kit::money, times through
// localDateTime and absent values as null. save validates the amount, currency and bounded text
// fields, then hands the optional id and the input to saveReceipt. Every route checks the read or
// write right and scopes its call to the caller's enterprise; confirm also records the user.
json::object receiptJson(const ReceiptView& r) {
    auto opt = [](const std::optional<std::string>& s) {
        return s ? json::value(*s) : json::value();
    };
    return json::object{
        {"id", std::to_string(r.id)},
        {"number", r.number},
        {"accountId", r.accountId ? json::value(std::to_string(*r.accountId)) : json::value()},
        {"accountName", opt(r.accountName)},
        {"shopId", opt(r.shopId)},
        {"source", r.source},
        {"amount", kit::money(r.amount)},
        {"currency", r.currency},
        {"receiptDate", opt(r.receiptDate)},
        {"status", r.status},
        {"settlementId", opt(r.settlementId)},
        {"remark", opt(r.remark)},
        {"createtime", localDateTime(r.createdAt)},
        {"confirmtime",
         r.confirmedAt ? json::value(localDateTime(*r.confirmedAt)) : json::value()}};
}

// A text field of at most `max` characters (400 otherwise).
std::optional<std::string> limitedText(const json::object& body, const char* field, size_t max,
                                       const char* label) {
    // Same rule as the intake copy: a present value longer than max characters, counted by
    // utf8Length, is 400 with the label in the message.
    auto s = http::trimmedField(body, field);
    if (s && utf8Length(*s) > max)
        throw HttpError(400, std::string(label) + "不能超过 " + std::to_string(max) + " 个字符");
    return s;
}

// The answer for confirm and void is {"ok": true}.
http::Response ok() {
    return http::Response::json(json::object{{"ok", true}});
}

}  // namespace

void registerReceiptRoutes(http::Router& router, App& app) {
    const std::string base = "/api/v1/finance/erp/receipt/";

    router.post(base + "list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = http::bodyObject(req);
        ReceiptQuery q;
        // Status and source are passed through as given, with no check against a list. Unlike
        // journalQuery, no check is made that fromDate is not after toDate.
        q.status = http::trimmedField(body, "status");
        q.source = http::trimmedField(body, "source");
        q.from = kit::dateField(body, "fromDate", "开始日期");
        q.to = kit::dateField(body, "toDate", "结束日期");
        q.search = http::trimmedField(body, "search");
        auto found = listReceipts(app.db, ctx.enterpriseId, q, kit::readPaging(body, kPaging));
        json::array records;
        for (const auto& r : found.receipts) records.push_back(receiptJson(r));
        return http::Response::json(
            kit::listAnswer(std::move(records), found.total, kit::ListShape::RecordsTotal));
    });

    router.post(base + "save", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = http::bodyObject(req);
        // The id is optional and is passed unchanged to saveReceipt together with the input.
        auto id = kit::optId(body, "id", kNoReceipt);
        ReceiptInput in;
        // Any HttpError from amountField is replaced by one general 400 message. A negative amount
        // or one with three decimals gets the same answer as a missing one.
        try {
            in.amount = amountField(body, "amount", "收款金额");
        } catch (const HttpError&) {
            throw HttpError(400, "请输入有效的收款金额！");
        }
        // A missing currency defaults to CNY, then must pass isCurrency, as for accounts.
        in.currency = http::trimmedField(body, "currency").value_or("CNY");
        if (!isCurrency(in.currency)) throw HttpError(400, "不支持的币种 " + in.currency);
        // A missing source is stored as other; given values are not checked here.
        in.source = http::trimmedField(body, "source").value_or("other");
        in.accountId = kit::optId(body, "accountId", kNoReceiptAccount);
        in.receiptDate = kit::dateField(body, "receiptDate", "收款日期");
        in.shopId = limitedText(body, "shopId", 64, "关联店铺");
        in.settlementId = limitedText(body, "settlementId", 64, "关联结算");
        in.remark = limitedText(body, "remark", 200, "备注");
        // The answer carries the saved receipt's id and number.
        auto saved = kit::take(saveReceipt(app.db, ctx.enterpriseId, ctx.userId, id, in));
        return http::Response::json(
            json::object{{"id", std::to_string(saved.id)}, {"number", saved.number}});
    });

    router.post(base + "confirm", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        // Confirming passes the user id, while voidReceipt below gets none.
        int64_t id = kit::idField(http::bodyObject(req), "id", kNoReceipt);
        kit::take(confirmReceipt(app.db, ctx.enterpriseId, ctx.userId, id));
        return ok();
    });

    router.post(base + "void", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        int64_t id = kit::idField(http::bodyObject(req), "id", kNoReceipt);
        kit::take(voidReceipt(app.db, ctx.enterpriseId, id));
        return ok();
    });

    router.get(base + "getdetail", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        // Detail takes the id from the query and answers with the same shape as a list row.
        int64_t id = kit::idQuery(req, "id", kNoReceipt);
        return http::Response::json(
            receiptJson(kit::take(receiptDetail(app.db, ctx.enterpriseId, id))));
    });
}

}  // namespace korvex::funds
