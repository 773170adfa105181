// The routes of the commerce reports (settlement center and summaries, tax
// report and channel orders, the business scope tree, exchange rates), and
// what their answers share. registerReportRoutes adds them all.
#pragma once

#include <boost/json.hpp>

#include "app/app.hpp"
#include "modules/commerce/reports_rules.hpp"

namespace korvex::commerce {

void registerReportRoutes(http::Router& router, App& app);

void registerSettlementRoutes(http::Router& router, App& app);
void registerSettlementInvoiceRoutes(http::Router& router, App& app);
void registerTaxRoutes(http::Router& router, App& app);
void registerScopeRoutes(http::Router& router, App& app);
void registerRateRoutes(http::Router& router, App& app);

inline const std::string kErpBase = "/api/v1/finance/erp/";

// {"lines": n, "currencies": [...]}: what a converted figure left out.
inline boost::json::object unconvertedJson(const Unconverted& u) {
    boost::json::array currencies;
    for (const auto& c : u.currencies) currencies.emplace_back(c);
    return {{"lines", u.lines}, {"currencies", std::move(currencies)}};
}

}  // namespace korvex::commerce
