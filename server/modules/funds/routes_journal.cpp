// The journal (journal/): the day list, the entries of a day, manual booking
// and reversal. Read the request with the kit, call the domain, write the
// answer.
#include "common/text.hpp"
#include "http/body.hpp"
#include "kit/answer.hpp"
#include "kit/money_json.hpp"
#include "kit/paging.hpp"
#include "kit/read.hpp"
#include "kit/rights.hpp"
#include "modules/funds/accounts.hpp"
#include "modules/funds/journal.hpp"
#include "modules/funds/routes_internal.hpp"
#include "modules/funds/rules.hpp"

namespace korvex::funds {

namespace json = boost::json;
using http::HttpError;

namespace {

// Serves the journal: a paged list of day totals, the entries of one day, manual booking and its
// cancellation. journalQuery turns a body's acc, currency, project, search, fromDate and toDate
// into a JournalQuery. The list, the day detail and the export in routes_journal_export.cpp all
// use it, so they filter alike. dayJson and entryJson shape domain rows into JSON, with amounts
// through kit::money and ids as strings. Every route checks the read or write right first and
// scopes each call to the caller's enterprise.
json::object dayJson(const DayRow& d) {
    return json::object{{"createtime", d.day},
                        {"currency", d.currency},
                        {"insum", kit::money(d.income)},
                        {"outsum", kit::money(d.expense)},
                        {"balance", kit::money(d.balance)}};
}

// Absent optional fields become null, so every entry carries the same keys.
json::object entryJson(const JournalEntry& e) {
    auto optText = [](const std::optional<std::string>& s) {
        return s ? json::value(*s) : json::value();
    };
    return json::object{
        {"id", std::to_string(e.id)},     {"createtime", e.bookedAt},
        {"name", e.feeItemName},          {"number", optText(e.number)},
        {"sku", optText(e.sku)},          {"ftype", e.ftype},
        {"amount", kit::money(e.amount)}, {"postdate", optText(e.postdate)},
        {"remark", optText(e.remark)},    {"accountId", std::to_string(e.accountId)},
        {"accountName", e.accountName},   {"currency", e.currency}};
}

}  // namespace

// The filter is built in field order, so the first bad field decides the 400 or 404. Every field
// is optional, and an empty body gives an unfiltered query.
JournalQuery journalQuery(const json::object& body) {
    JournalQuery q;
    q.account = kit::optId(body, "acc", kNoAccount);
    q.currency = http::trimmedField(body, "currency");
    // A currency is checked only when one is given.
    if (q.currency && !isCurrency(*q.currency)) throw HttpError(400, "不支持的币种 " + *q.currency);
    q.feeItem = kit::optId(body, "project", kNoJournalItem);
    q.search = http::trimmedField(body, "search");
    q.from = kit::dateField(body, "fromDate", "开始日期");
    q.to = kit::dateField(body, "toDate", "结束日期");
    // The two dates are compared only when both are given. A fromDate later than toDate is 400,
    // and equal dates are allowed.
    if (q.from && q.to && *q.from > *q.to) throw HttpError(400, "开始日期不能晚于结束日期");
    return q;
}

void registerJournalRoutes(http::Router& router, App& app) {
    const std::string base = "/api/v1/finance/erp/journal/";

    router.post(base + "list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = http::bodyObject(req);
        auto q = journalQuery(body);
        auto page =
            kit::take(listDays(app.db, ctx.enterpriseId, q, kit::readPaging(body, kPaging)));
        json::array records;
        for (const auto& d : page.days) records.push_back(dayJson(d));
        return http::Response::json(
            kit::listAnswer(std::move(records), page.total, kit::ListShape::RecordsTotal));
    });

    router.post(base + "findDetailByCondition", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = http::bodyObject(req);
        // createdate is required. The same filter as the list is applied, so a day's entries match
        // the day row they were opened from.
        auto day = kit::dateField(body, "createdate", "日期");
        if (!day) throw HttpError(400, "createdate 不能为空");
        auto entries = kit::take(dayEntries(app.db, ctx.enterpriseId, journalQuery(body), *day));
        json::array out;
        for (const auto& e : entries) out.push_back(entryJson(e));
        return http::Response::json(out);
    });

    router.post(base + "save", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = http::bodyObject(req);
        // A missing ftype counts as income; any value other than in or out is 400.
        std::string ftype = http::trimmedField(body, "ftype").value_or("in");
        if (ftype != "in" && ftype != "out") throw HttpError(400, "收支类型只能是收入或支出");
        auto item = kit::optId(body, "projectid", kNoJournalItem);
        // The fee item is read as optional but then required, so a missing projectid gets a
        // specific message.
        if (!item) throw HttpError(400, "请选择一个具体的费用类型！");
        ManualEntry e;
        e.income = ftype == "in";
        e.feeItemId = *item;
        e.amount = amountField(body, "amount", "金额");
        e.accountId = kit::optId(body, "acct", kNoAccount);
        // The account is taken from acct, with acc as a fallback. When both are given, acct wins.
        // When neither is given, an empty account goes to bookManualEntry.
        if (!e.accountId) e.accountId = kit::optId(body, "acc", kNoAccount);
        e.remark = http::trimmedField(body, "remark");
        // The remark limit counts characters through utf8Length.
        if (e.remark && utf8Length(*e.remark) > 200)
            throw HttpError(400, "备注不能超过 200 个字符");
        int64_t id = kit::take(bookManualEntry(app.db, ctx.enterpriseId, ctx.userId, e));
        return http::Response::json(json::object{{"id", std::to_string(id)}});
    });

    router.get(base + "cancel", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        // Cancellation is a GET with the entry id in the query. The user id is passed along with
        // it.
        int64_t id = kit::idQuery(req, "id", kNoEntry);
        kit::take(cancelManualEntry(app.db, ctx.enterpriseId, ctx.userId, id));
        return http::Response::json(json::object{{"ok", true}});
    });
}

}  // namespace korvex::funds
