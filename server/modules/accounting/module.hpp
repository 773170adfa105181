// Accounting: chart of subjects, periods, auxiliary accounting, vouchers and
// their entries.
#pragma once

#include "app/app.hpp"
#include "demo/demo.hpp"

namespace korvex::accounting {

void registerRoutes(http::Router& router, App& app);

// Adds this module's part of the demo enterprise, inside the demo's
// transaction.
void seedDemo(db::Connection& c, const demo::SeedContext& ctx);

}  // namespace korvex::accounting
