// Accounting: chart of subjects, periods, auxiliary accounting, vouchers and
// their entries (see README.md). Routes (routes_*.cpp) read the request with
// the kit and call the domain (subjects, auxiliary, periods, vouchers,
// entries: plain types in, a value or a Refusal out); the SQL is in the
// store (store.hpp, store_*.cpp), one file per table family.
//
// Owns: acc_subjects, acc_periods, acc_period_log, acc_vouchers,
// acc_voucher_lines, acc_voucher_audit, acc_voucher_counts,
// acc_subject_period_balances, acc_aux_types, acc_aux_items
// (migrations 0200_accounting.sql, 0201_accounting_line_copies.sql).
// Offers: the reads declared in reads.hpp (the chart, the periods, the period
// balances and the posted lines, used by the books); nothing else of this
// module is for other modules.
// Uses: users (display names).
#pragma once

#include "app/app.hpp"
#include "demo/demo.hpp"

namespace korvex::accounting {

void registerRoutes(http::Router& router, App& app);

// Adds this module's part of the demo enterprise, inside the demo's
// transaction.
void seedDemo(db::Connection& c, const demo::SeedContext& ctx);

}  // namespace korvex::accounting
