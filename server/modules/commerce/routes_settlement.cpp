// The settlement center (overview, summary, transactions), shipment
// settlement, deferred transactions and the settlement summary report.
#include "common/local_time.hpp"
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

// The paging rules passed to `readPaging` by every list in this file: 20 rows by default, at most
// 1000.
const kit::PagingRules kListPaging{.defaultSize = 20, .maxSize = 1000};

// A missing quantity is sent as JSON null, not 0, so the client can tell "no quantity" apart from
// a real zero.
json::value nullableQuantity(const std::optional<int64_t>& q) {
    return q ? json::value(*q) : json::value(nullptr);
}

// One settlement line in the shape the transactions list sends. `transactionType` goes out under
// both `transactionKind` and `transactionType`. `orderId` goes out as `amazonOrderId`, and
// `merchantOrderId` goes out as `orderId`.
json::object lineJson(const LineRow& l) {
    return {{"id", l.id},
            {"postedDate", l.postedDate},
            {"transactionKind", l.transactionType},
            {"transactionType", l.transactionType},
            {"amountType", l.amountType},
            {"amountDescription", l.amountDescription},
            {"amazonOrderId", l.orderId},
            {"orderId", l.merchantOrderId},
            {"sku", l.sku},
            {"asin", l.asin},
            {"quantity", nullableQuantity(l.quantity)},
            {"amount", kit::money(l.amount)},
            {"currency", l.currency},
            {"marketplaceName", l.marketplaceName},
            {"category", l.category},
            {"settlementId", l.settlementRef}};
}

// Formats an epoch-millisecond value with `localDateTime`. A missing value becomes null.
json::value dateTime(const std::optional<int64_t>& millis) {
    return millis ? json::value(localDateTime(*millis)) : json::value(nullptr);
}

// Turns per-type totals into `{transactionType, cnt, total}` objects for the deferred summary.
json::array byTypeJson(const std::vector<TypeTotal>& types) {
    json::array out;
    for (const auto& t : types)
        out.push_back(json::object{
            {"transactionType", t.type}, {"cnt", t.count}, {"total", kit::money(t.total)}});
    return out;
}

// The deferred list and the deferred summary both build their filter here, so their `search` and
// `transactionType` filters always match.
DeferredFilter deferredFilter(const json::object& body) {
    return {http::trimmedField(body, "search"), http::trimmedField(body, "transactionType")};
}

}  // namespace

void registerSettlementRoutes(http::Router& router, App& app) {
    // Month-by-month overview. `todayLocal()` is passed so that `monthlyOverview` can judge the
    // range against the current local day.
    router.post(kErpBase + "settlement/getSummaryMonth", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = http::bodyObject(req);
        auto overview = kit::take(
            monthlyOverview(app.db, ctx.enterpriseId, http::trimmedField(body, "fromDate"),
                            http::trimmedField(body, "endDate"), todayLocal()));
        // `times` lists every month label of the range in order. Each entry of `maps` is an object
        // from month label to amount, holding only the months present in that column's `byMonth`.
        json::array times;
        for (const auto& m : overview.range.labels()) times.emplace_back(m);
        json::object maps;
        for (const auto& [key, byMonth] : overview.columns) {
            json::object row;
            for (const auto& [m, v] : byMonth) row[m] = kit::money(v);
            maps[key] = std::move(row);
        }
        // Merges two sources of unconverted data. It starts from the overview's missing set and
        // sets `settlements` to the undeposited-settlement lines. Deposit currencies are appended
        // only when not already listed, so none appears twice. For example, missing {EUR} and
        // deposits {EUR, JPY} give currencies [EUR, JPY].
        auto unconverted = unconvertedJson(overview.missing);
        unconverted["settlements"] = overview.missingDeposits.lines;
        for (const auto& c : overview.missingDeposits.currencies)
            if (!overview.missing.currencies.count(c))
                unconverted["currencies"].as_array().emplace_back(c);
        return http::Response::json(json::object{{"times", std::move(times)},
                                                 {"maps", std::move(maps)},
                                                 {"currency", "CNY"},
                                                 {"unconverted", unconverted}});
    });

    // The settlement center's summary. The profit report sends the same path
    // with `currency` and `fatype` and reads its own row shape from the same
    // aggregation (aggregateSummary).
    router.post(kErpBase + "settlementSummarySkuMonth/list", [&app](http::Request& req) {
        // The profit report also calls this route, so any change to the record keys affects both
        // pages.
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = http::bodyObject(req);
        // The grouping dimension defaults to `sku`. A value that `dimensionOf` does not know is
        // rejected with a 400 naming the value sent.
        auto chart = http::trimmedField(body, "charttype").value_or("sku");
        auto dim = dimensionOf(chart);
        if (!dim) throw http::HttpError(400, "不支持的汇总维度：" + chart);
        // `aggregateSummary` returns every group, and the requested page is cut from that full
        // list in memory below.
        auto page = kit::readPaging(body, kListPaging);
        auto agg = kit::take(aggregateSummary(app.db, ctx.enterpriseId, *dim,
                                              http::trimmedField(body, "fromDate"),
                                              http::trimmedField(body, "endDate"), todayLocal()));
        json::array records;
        auto total = int64_t(agg.groups.size());
        // With `page.all`, every group is sent. Otherwise the loop runs from the offset up to
        // offset + size, capped at `total`. For example, offset 40, size 20 and 45 groups yield
        // groups 40–44. An offset past the end yields no records, but `total` is still reported.
        for (int64_t i = page.all ? 0 : page.offset();
             i < total && (page.all || i < page.offset() + page.size); ++i) {
            const auto& g = agg.groups[size_t(i)];
            // Looks up one category's total for the group. A category the group never had reports
            // a zero amount rather than failing.
            auto cat = [&](const char* c) {
                auto it = g.byCategory.find(c);
                return kit::money(it == g.byCategory.end() ? Money() : it->second);
            };
            // `setincome`, `income` and `profit` come from `g.fold.net()`, `g.fold.income()` and
            // `g.profit()`. Commission, FBA fees and refund are the per-category sums.
            records.push_back(json::object{{"dimension", g.value},
                                           {"dimensionName", g.name},
                                           {"orderAmount", g.orderLines},
                                           {"sales", g.units},
                                           {"principal", kit::money(g.fold.principal)},
                                           {"commission", cat(category::kCommission)},
                                           {"fbafee", cat(category::kFbaFees)},
                                           {"refund", cat(category::kRefund)},
                                           {"setincome", kit::money(g.fold.net())},
                                           {"income", kit::money(g.fold.income())},
                                           {"profit", kit::money(g.profit())},
                                           {"cost", kit::money(g.cost)},
                                           {"costUnresolvedUnits", g.costUnresolvedUnits}});
        }
        // `total` is the number of groups before paging, so the client can count its pages.
        return http::Response::json(json::object{{"records", std::move(records)},
                                                 {"total", total},
                                                 {"currency", "CNY"},
                                                 {"unconverted", unconvertedJson(agg.missing)}});
    });

    // Both dates are optional. The body's `transactionKind` fills the filter's `transactionType`.
    // Paging is handed to `settlementLines` together with the filter.
    router.post(kErpBase + "settlement-transactions/list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = http::bodyObject(req);
        LineFilter f;
        f.from = kit::dateField(body, "fromDate", "起始日期");
        f.to = kit::dateField(body, "toDate", "结束日期");
        f.transactionType = http::trimmedField(body, "transactionKind");
        f.search = http::trimmedField(body, "search");
        auto found =
            settlementLines(app.db, ctx.enterpriseId, f, kit::readPaging(body, kListPaging));
        json::array records;
        for (const auto& l : found.rows) records.push_back(lineJson(l));
        return http::Response::json(
            kit::listAnswer(std::move(records), found.total, kit::ListShape::RecordsTotal));
    });

    // `settlementAmount` is computed here as freight plus customs for each shipment, in that
    // shipment's `currency`.
    router.post(kErpBase + "ship-settlement/list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = http::bodyObject(req);
        auto found = shipments(app.db, ctx.enterpriseId, http::trimmedField(body, "search"),
                               kit::readPaging(body, kListPaging));
        json::array records;
        for (const auto& s : found.rows)
            records.push_back(json::object{{"id", s.id},
                                           {"shipNo", s.shipNo},
                                           {"channelName", s.channelName},
                                           {"carrierName", s.carrierName},
                                           {"totalQuantity", s.totalQuantity},
                                           {"freightAmount", kit::money(s.freight)},
                                           {"customsAmount", kit::money(s.customs)},
                                           {"settlementAmount", kit::money(s.freight + s.customs)},
                                           {"freightCurrency", s.currency},
                                           {"status", s.status},
                                           {"actualShipAt", dateTime(s.shippedAt)},
                                           {"actualArrivalAt", dateTime(s.arrivedAt)}});
        return http::Response::json(
            kit::listAnswer(std::move(records), found.total, kit::ListShape::RecordsTotal));
    });

    // Uses the same `search` field as the shipment list, so the totals cover the rows the list
    // would show. The amounts are reported in CNY, with the unconverted items beside them.
    router.post(kErpBase + "ship-settlement/summary", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = http::bodyObject(req);
        auto s = shipmentSummary(app.db, ctx.enterpriseId, http::trimmedField(body, "search"));
        return http::Response::json(json::object{{"shipmentCount", s.shipments},
                                                 {"totalQuantity", s.quantity},
                                                 {"totalFreight", kit::money(s.freight)},
                                                 {"totalCustoms", kit::money(s.customs)},
                                                 {"totalSettlement", kit::money(s.settlement())},
                                                 {"currency", "CNY"},
                                                 {"unconverted", unconvertedJson(s.missing)}});
    });

    // Lists deferred transactions. Its filter comes from `deferredFilter`, the same as the summary
    // route below.
    router.post(kErpBase + "deferred-transactions/list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = http::bodyObject(req);
        auto found = deferredTransactions(app.db, ctx.enterpriseId, deferredFilter(body),
                                          kit::readPaging(body, kListPaging));
        json::array records;
        for (const auto& d : found.rows)
            records.push_back(json::object{{"id", d.id},
                                           {"postedDate", d.postedDate},
                                           {"transactionType", d.transactionType},
                                           {"amountDescription", d.amountDescription},
                                           {"amazonOrderId", d.orderId},
                                           {"orderId", d.merchantOrderId},
                                           {"sku", d.sku},
                                           {"asin", d.asin},
                                           {"marketplaceName", d.marketplaceName},
                                           {"amount", kit::money(d.amount)},
                                           {"currency", d.currency}});
        return http::Response::json(
            kit::listAnswer(std::move(records), found.total, kit::ListShape::RecordsTotal));
    });

    // The summary totals are reported in USD, with a per-type breakdown. Items that could not be
    // converted are listed under `unconverted`.
    router.post(kErpBase + "deferred-transactions/summary", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto s = deferredSummary(app.db, ctx.enterpriseId, deferredFilter(http::bodyObject(req)));
        return http::Response::json(json::object{{"txCount", s.count},
                                                 {"totalAmount", kit::money(s.total)},
                                                 {"currency", "USD"},
                                                 {"byType", byTypeJson(s.byType)},
                                                 {"unconverted", unconvertedJson(s.missing)}});
    });

    // Lists settlements with a deposit status. Whether a settlement counts as deposited is decided
    // for each row by `isDeposited`.
    router.post(kErpBase + "settlement-summary/list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = http::bodyObject(req);
        auto found = settlementPage(app.db, ctx.enterpriseId, http::trimmedField(body, "search"),
                                    kit::readPaging(body, kListPaging));
        // `today` is read once, so every row on the page is judged against the same day.
        auto today = todayLocal();
        json::array records;
        for (const auto& s : found.rows) {
            // A deposited settlement reports its whole total as the payout and the deposited
            // status text. Any other settlement reports a zero payout and the not-deposited text.
            bool deposited = isDeposited(s, today);
            records.push_back(
                json::object{{"id", s.id},
                             {"settlementId", s.ref},
                             {"amazonSettlementId", s.ref},
                             {"periodStart", s.startDate},
                             {"periodEnd", s.endDate},
                             {"depositDate", s.depositDate},
                             {"marketplaceName", s.marketplaceName},
                             {"totalAmount", kit::money(s.total)},
                             {"payoutAmount", kit::money(deposited ? s.total : Money())},
                             {"currency", s.currency},
                             {"currencyCode", s.currency},
                             {"status", deposited ? "已到账" : "未到账"},
                             {"lineCount", s.lineCount}});
        }
        return http::Response::json(
            kit::listAnswer(std::move(records), found.total, kit::ListShape::RecordsTotal));
    });

    router.post(kErpBase + "settlement-summary/monthly", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        // Gathers every month's unconverted items into one set for the top-level `unconverted`.
        // Each record also keeps its own set.
        Unconverted missing;
        json::array records;
        for (const auto& m : monthlySettlements(app.db, ctx.enterpriseId, todayLocal())) {
            missing.merge(m.missing);
            records.push_back(json::object{{"month", m.month},
                                           {"marketplaceName", m.marketplaceName},
                                           {"settlementCount", m.settlements},
                                           {"totalAmount", kit::money(m.total)},
                                           {"payoutAmount", kit::money(m.payout)},
                                           {"currency", "USD"},
                                           {"unconverted", unconvertedJson(m.missing)}});
        }
        return http::Response::json(json::object{{"records", std::move(records)},
                                                 {"currency", "USD"},
                                                 {"unconverted", unconvertedJson(missing)}});
    });
}

// Registers every commerce report route group on the router, each with the same `app`.
void registerReportRoutes(http::Router& router, App& app) {
    registerSettlementRoutes(router, app);
    registerSettlementInvoiceRoutes(router, app);
    registerTaxRoutes(router, app);
    registerScopeRoutes(router, app);
    registerRateRoutes(router, app);
}

}  // namespace korvex::commerce
