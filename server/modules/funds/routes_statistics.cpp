// The statistics of the accounts page (journal/outinsum, getLineData,
// getPieData). Read the request with the kit, call the domain, write the
// answer.
#include "http/body.hpp"
#include "kit/answer.hpp"
#include "kit/money_json.hpp"
#include "kit/rights.hpp"
#include "modules/funds/journal.hpp"
#include "modules/funds/routes_internal.hpp"

namespace korvex::funds {

namespace json = boost::json;

namespace {

// The filter and period of a chart: acc or currency, year and month from the
// query string.
std::pair<JournalQuery, std::optional<Period>> chartQuery(const http::Request& req) {
    // Copies only acc and currency from the query string into a JSON object, so journalQuery reads
    // a chart's filter the same way outinsum reads its POST body.
    json::object q;
    for (const char* k : {"acc", "currency"})
        if (auto v = req.queryParam(k)) q[k] = *v;
    // A missing year or month becomes an empty string: no year makes readPeriod return nullopt,
    // which the domain then refuses, and no month means the whole year.
    return {journalQuery(q),
            readPeriod(req.queryParam("year").value_or(""), req.queryParam("month").value_or(""))};
}

}  // namespace

void registerStatisticsRoutes(http::Router& router, App& app) {
    const std::string base = "/api/v1/finance/erp/journal/";

    // This month's income and expense per currency; unlike the charts, the filter comes from the
    // JSON body, not the query string.
    router.post(base + "outinsum", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto flows =
            kit::take(monthFlows(app.db, ctx.enterpriseId, journalQuery(http::bodyObject(req))));
        json::array byCurrency;
        for (const auto& f : flows)
            byCurrency.push_back(json::object{{"currency", f.currency},
                                              {"insum", kit::money(f.income)},
                                              {"outsum", kit::money(f.expense)}});
        json::object out;
        // A figure without its currency only when there is one currency.
        if (flows.size() == 1) {
            out["currency"] = flows[0].currency;
            out["insum"] = kit::money(flows[0].income);
            out["outsum"] = kit::money(flows[0].expense);
        }
        // byCurrency is always sent, even when the single-currency fields above are also set.
        out["byCurrency"] = std::move(byCurrency);
        return http::Response::json(out);
    });

    router.get(base + "getLineData", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto [q, period] = chartQuery(req);
        auto buckets = kit::take(lineFlows(app.db, ctx.enterpriseId, q, period));
        json::object out;
        // lineFlows returns buckets()+1 entries with index 0 left empty, so keys run "1".."12" for
        // a year or "1".."29" for February 2024.
        for (size_t b = 1; b < buckets.size(); ++b)
            out[std::to_string(b)] = json::object{{"rec", kit::money(buckets[b].income)},
                                                  {"pay", kit::money(buckets[b].expense)}};
        return http::Response::json(out);
    });

    router.get(base + "getPieData", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto [q, period] = chartQuery(req);
        json::array out;
        // One slice per entry expenseByItem returns, in the order it returns them.
        for (const auto& s : kit::take(expenseSlices(app.db, ctx.enterpriseId, q, period)))
            out.push_back(json::object{{"name", s.name}, {"pay", kit::money(s.expense)}});
        return http::Response::json(out);
    });
}

}  // namespace korvex::funds
