// Funds and cash flow, under finance/erp/: fund accounts and payment
// methods, fee items, the cash journal with its day and month totals and
// statistics, payment forms (intake, review, payment, void, the payment
// pool) and receipts. Laid out as store (store_*.cpp), domain and routes
// (routes_*.cpp); see README.md.
//
// Owns: fund_payment_methods, fund_payment_method_order, fund_accounts,
// fund_fee_items, fund_journal_entries, fund_day_totals,
// fund_day_item_totals, fund_month_item_totals, fund_sequences,
// fund_payment_forms, fund_payment_form_lines, fund_receipts (migrations
// 0100_funds.sql, 0101_funds_day_item_totals.sql).
// Offers: fundAccounts, monthMovements (reads.hpp).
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
