// The ad invoice ledger: list, save (create or change) and delete.
#include <cctype>

#include "http/body.hpp"
#include "kit/answer.hpp"
#include "kit/money_json.hpp"
#include "kit/paging.hpp"
#include "kit/read.hpp"
#include "kit/rights.hpp"
#include "modules/commerce/reports.hpp"
#include "modules/commerce/reports_routes.hpp"

namespace korvex::commerce {

namespace json = boost::json;

namespace {

// The not-found message shared by the save route (optional id) and the delete route (required id).
constexpr const char* kNoInvoice = "广告发票不存在";

// A missing date becomes JSON null.
json::value dayJson(const std::optional<BusinessDate>& d) {
    return d ? json::value(d->toString()) : json::value(nullptr);
}
// An empty string becomes JSON null. The list therefore sends null for a blank marketplace or
// blank notes.
json::value textJson(const std::string& s) {
    return s.empty() ? json::value(nullptr) : json::value(s);
}

// Each byte is cast to `unsigned char` before `std::toupper`, because passing a negative `char`
// value is undefined. For example, "usd" becomes "USD".
std::string upper(std::string s) {
    for (auto& ch : s) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

// Reads the save body. The id and all four dates are optional. The amount is required, and its
// absence is a 400. The currency defaults to USD and is always upper-cased, and the status
// defaults to pending.
AdInvoiceInput readInvoice(const json::object& body) {
    AdInvoiceInput in;
    in.id = kit::optId(body, "id", kNoInvoice);
    in.invoiceNumber = http::trimmedField(body, "invoiceNumber").value_or("");
    in.marketplaceName = http::trimmedField(body, "marketplaceName").value_or("");
    in.billingPeriodStart = kit::dateField(body, "billingPeriodStart", "账期开始日期");
    in.billingPeriodEnd = kit::dateField(body, "billingPeriodEnd", "账期结束日期");
    in.issueDate = kit::dateField(body, "issueDate", "开票日期");
    in.dueDate = kit::dateField(body, "dueDate", "到期日期");
    auto amount = kit::moneyField(body, "amount", "金额");
    if (!amount) throw http::HttpError(400, "金额不能为空");
    in.amount = *amount;
    in.currency = upper(http::trimmedField(body, "currency").value_or("USD"));
    in.status = http::trimmedField(body, "status").value_or("pending");
    in.notes = http::trimmedField(body, "notes").value_or("");
    return in;
}

}  // namespace

void registerSettlementInvoiceRoutes(http::Router& router, App& app) {
    // Filters by trimmed `search` and `status`. The paging limits are written inline with the same
    // values as the other lists: 20 by default, at most 1000.
    router.post(kErpBase + "ad-invoice/list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = http::bodyObject(req);
        auto found = adInvoices(app.db, ctx.enterpriseId, http::trimmedField(body, "search"),
                                http::trimmedField(body, "status"),
                                kit::readPaging(body, {.defaultSize = 20, .maxSize = 1000}));
        json::array records;
        for (const auto& a : found.rows)
            records.push_back(json::object{{"id", a.id},
                                           {"invoiceNumber", a.in.invoiceNumber},
                                           {"marketplaceName", textJson(a.in.marketplaceName)},
                                           {"billingPeriodStart", dayJson(a.in.billingPeriodStart)},
                                           {"billingPeriodEnd", dayJson(a.in.billingPeriodEnd)},
                                           {"issueDate", dayJson(a.in.issueDate)},
                                           {"dueDate", dayJson(a.in.dueDate)},
                                           {"amount", kit::money(a.in.amount)},
                                           {"currency", a.in.currency},
                                           {"status", a.in.status},
                                           {"notes", textJson(a.in.notes)}});
        return http::Response::json(
            kit::listAnswer(std::move(records), found.total, kit::ListShape::RecordsTotal));
    });

    // Requires the write right. A malformed body fails while `readInvoice` runs, before
    // `saveAdInvoice` is called. The answer carries the id that `saveAdInvoice` returned.
    router.post(kErpBase + "ad-invoice/save", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto id =
            kit::take(saveAdInvoice(app.db, ctx.enterpriseId, readInvoice(http::bodyObject(req))));
        return http::Response::json(json::object{{"id", id}});
    });

    // Unlike save, delete requires an id. `idField` reports a bad or missing one with the shared
    // not-found message.
    router.post(kErpBase + "ad-invoice/delete", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto id = kit::idField(http::bodyObject(req), "id", kNoInvoice);
        kit::take(deleteAdInvoice(app.db, ctx.enterpriseId, id));
        return http::Response::noContent();
    });
}

}  // namespace korvex::commerce
