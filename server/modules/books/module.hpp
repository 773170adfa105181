// Books and financial reports: ledgers, subject balances, report templates
// with their formula engine, and report generation over posted vouchers.
#pragma once

#include "app/app.hpp"
#include "demo/demo.hpp"

namespace korvex::books {

void registerRoutes(http::Router& router, App& app);

// Adds this module's part of the demo enterprise, inside the demo's
// transaction.
void seedDemo(db::Connection& c, const demo::SeedContext& ctx);

}  // namespace korvex::books
