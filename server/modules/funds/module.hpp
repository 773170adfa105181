// Funds and cash flow: fund accounts, fee items, the journal, payment forms,
// receipts and the payment pool.
#pragma once

#include "app/app.hpp"
#include "demo/demo.hpp"
#include "modules/funds/reads.hpp"  // the declared reads other modules may call

namespace korvex::funds {

void registerRoutes(http::Router& router, App& app);

// Adds this module's part of the demo enterprise, inside the demo's
// transaction.
void seedDemo(db::Connection& c, const demo::SeedContext& ctx);

}  // namespace korvex::funds
