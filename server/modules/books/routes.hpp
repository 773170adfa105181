// The module's route files, one per area, and what they share. Each route
// reads the request with the shared kit, calls the domain and writes the
// answer; a refusal becomes its status in the kit (kit::take).
#pragma once

#include <optional>

#include "app/app.hpp"
#include "http/router.hpp"

namespace korvex::books {

inline const char* kBase = "/api/v1/finance/accounting/";

void registerLedgerRoutes(http::Router& router, App& app);    // routes_ledgers.cpp
void registerBalanceRoutes(http::Router& router, App& app);   // routes_balances.cpp
void registerTemplateRoutes(http::Router& router, App& app);  // routes_templates.cpp
void registerReportRoutes(http::Router& router, App& app);    // routes_reports.cpp

// A switch of the pages: true/false, 1/0 or "1"/"0"/"true"/"false";
// missing, null or blank: none; anything else 400 "<field> 只能是 1 或 0".
std::optional<bool> flagField(const boost::json::object& body, const char* field);

}  // namespace korvex::books
