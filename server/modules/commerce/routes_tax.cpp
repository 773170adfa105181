// The tax report and the channel order ledger.
#include <cctype>

#include "common/business_date.hpp"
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

// The not-found message shared by the save route's optional id and the delete route's required id.
constexpr const char* kNoOrder = "渠道订单不存在";
// The paging rules for the tax and channel-order lists: 20 rows by default, at most 1000.
const kit::PagingRules kListPaging{.defaultSize = 20, .maxSize = 1000};

// An empty string becomes JSON null, as for the marketplace name and remark in the order list.
json::value textJson(const std::string& s) {
    return s.empty() ? json::value(nullptr) : json::value(s);
}

// Casts each byte to `unsigned char` before `std::toupper`, so a negative `char` value is never
// passed. For example, "eur" becomes "EUR".
std::string upper(std::string s) {
    for (auto& ch : s) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

// Reads a channel order from the save body. Every field except the amount has a fallback, so only
// a missing amount rejects the request.
ChannelOrderInput readOrder(const json::object& body) {
    ChannelOrderInput in;
    in.id = kit::optId(body, "id", kNoOrder);
    // A missing channel defaults to "shopify", and a missing order number to an empty string.
    in.channel = http::trimmedField(body, "channel").value_or("shopify");
    in.orderNo = http::trimmedField(body, "orderNo").value_or("");
    in.marketplaceName = http::trimmedField(body, "marketplaceName").value_or("");
    // A missing order date falls back to the current local day. The list can therefore always
    // print `orderDate` without a null check.
    in.orderDate = kit::dateField(body, "orderDate", "下单日期").value_or(todayLocal());
    auto amount = kit::moneyField(body, "amount", "订单金额");
    if (!amount) throw http::HttpError(400, "订单金额不能为空");
    in.amount = *amount;
    // Fee and net default to zero on their own. The net is not derived from amount minus fee, so a
    // body with only `amount` stores a net of 0.
    in.feeAmount = kit::moneyField(body, "feeAmount", "费用").value_or(Money());
    in.netAmount = kit::moneyField(body, "netAmount", "净额").value_or(Money());
    // The currency defaults to USD and is upper-cased, the same as for ad invoices.
    in.currency = upper(http::trimmedField(body, "currency").value_or("USD"));
    in.status = http::trimmedField(body, "status").value_or("pending");
    // New orders default to the `pending` status and the `unsettled` settle status.
    in.settleStatus = http::trimmedField(body, "settleStatus").value_or("unsettled");
    in.remark = http::trimmedField(body, "remark").value_or("");
    return in;
}

}  // namespace

void registerTaxRoutes(http::Router& router, App& app) {
    // Lists settlement lines with the category fixed to tax. From the body only `search` and the
    // paging are read; the date and type filters stay unset.
    router.post(kErpBase + "tax-report/list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = http::bodyObject(req);
        LineFilter f;
        f.category = category::kTax;
        f.search = http::trimmedField(body, "search");
        auto found =
            settlementLines(app.db, ctx.enterpriseId, f, kit::readPaging(body, kListPaging));
        json::array records;
        // A tax line sends fewer fields than the settlement transactions list: no quantity,
        // merchant order id or category.
        for (const auto& l : found.rows)
            records.push_back(json::object{{"id", l.id},
                                           {"postedDate", l.postedDate},
                                           {"transactionType", l.transactionType},
                                           {"amountDescription", l.amountDescription},
                                           {"amazonOrderId", l.orderId},
                                           {"sku", l.sku},
                                           {"asin", l.asin},
                                           {"marketplaceName", l.marketplaceName},
                                           {"amount", kit::money(l.amount)},
                                           {"currency", l.currency}});
        return http::Response::json(
            kit::listAnswer(std::move(records), found.total, kit::ListShape::RecordsTotal));
    });

    // Covers every tax line of the enterprise. The body is not read, so no filter applies here,
    // even though the list applies `search`.
    router.post(kErpBase + "tax-report/summary", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto s = taxSummary(app.db, ctx.enterpriseId);
        json::array byType;
        // Builds the same `{transactionType, cnt, total}` shape as the settlement file's
        // `byTypeJson`.
        for (const auto& t : s.byType)
            byType.push_back(json::object{
                {"transactionType", t.type}, {"cnt", t.count}, {"total", kit::money(t.total)}});
        return http::Response::json(json::object{{"txCount", s.count},
                                                 {"totalAmount", kit::money(s.total)},
                                                 {"currency", "USD"},
                                                 {"byType", std::move(byType)},
                                                 {"unconverted", unconvertedJson(s.missing)}});
    });

    // Lists channel orders filtered by the trimmed `search`. `orderDate` is always a string in the
    // output, while a blank marketplace or remark becomes null.
    router.post(kErpBase + "channel-orders/list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = http::bodyObject(req);
        auto found = channelOrders(app.db, ctx.enterpriseId, http::trimmedField(body, "search"),
                                   kit::readPaging(body, kListPaging));
        json::array records;
        for (const auto& o : found.rows)
            records.push_back(json::object{{"id", o.id},
                                           {"channel", o.in.channel},
                                           {"orderNo", o.in.orderNo},
                                           {"marketplaceName", textJson(o.in.marketplaceName)},
                                           {"orderDate", o.in.orderDate.toString()},
                                           {"amount", kit::money(o.in.amount)},
                                           {"currency", o.in.currency},
                                           {"feeAmount", kit::money(o.in.feeAmount)},
                                           {"netAmount", kit::money(o.in.netAmount)},
                                           {"status", o.in.status},
                                           {"settleStatus", o.in.settleStatus},
                                           {"remark", textJson(o.in.remark)}});
        return http::Response::json(
            kit::listAnswer(std::move(records), found.total, kit::ListShape::RecordsTotal));
    });

    // Covers all channel orders of the enterprise, ignoring any body. In each `byChannel` entry,
    // `type` holds the channel name.
    router.post(kErpBase + "channel-orders/summary", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto s = channelOrderSummary(app.db, ctx.enterpriseId);
        json::array byChannel;
        for (const auto& t : s.byChannel)
            byChannel.push_back(json::object{{"channel", t.type},
                                             {"orderCount", t.count},
                                             {"totalAmount", kit::money(t.total)}});
        return http::Response::json(json::object{{"orderCount", s.orders},
                                                 {"totalAmount", kit::money(s.amount)},
                                                 {"totalFee", kit::money(s.fee)},
                                                 {"totalNet", kit::money(s.net)},
                                                 {"currency", "USD"},
                                                 {"byChannel", std::move(byChannel)},
                                                 {"unconverted", unconvertedJson(s.missing)}});
    });

    // Requires the write right. A body without an amount fails in `readOrder` before
    // `saveChannelOrder` runs. The answer carries the id returned by the save.
    router.post(kErpBase + "channel-orders/save", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto id =
            kit::take(saveChannelOrder(app.db, ctx.enterpriseId, readOrder(http::bodyObject(req))));
        return http::Response::json(json::object{{"id", id}});
    });

    // Delete requires an id. A bad or missing id is reported with the shared not-found message,
    // and success answers with no content.
    router.post(kErpBase + "channel-orders/delete", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto id = kit::idField(http::bodyObject(req), "id", kNoOrder);
        kit::take(deleteChannelOrder(app.db, ctx.enterpriseId, id));
        return http::Response::noContent();
    });
}

}  // namespace korvex::commerce
