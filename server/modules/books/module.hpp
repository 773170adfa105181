// Books and financial reports: the general and subsidiary ledgers, subject
// balances, report templates with their formula engine, and report
// generation over posted vouchers. See README.md.
//
// Tables it owns: books_report_templates, books_report_items,
// books_template_init (migrations 0300_books.sql, 0301_books_ledger_walk.sql).
// Reads it offers to other modules: none.
// Reads it uses: the accounting module's declared reads
// (modules/accounting/reads.hpp) — chart, periods, period balances and
// posted lines; it never reads acc_* tables itself.
#pragma once

#include "app/app.hpp"
#include "demo/demo.hpp"

namespace korvex::books {

void registerRoutes(http::Router& router, App& app);

// Adds this module's part of the demo enterprise, inside the demo's
// transaction.
void seedDemo(db::Connection& c, const demo::SeedContext& ctx);

}  // namespace korvex::books
