// Commerce data: the seller's platforms, shops, marketplaces and products;
// Amazon settlements (flat-file import, lines, classification, kept totals);
// exchange rates; and the intake of the seller's other systems (channel
// orders, shipments, stock, inbound batches, advertising spend). The
// settlement, profit, cost and reconciliation reports read it.
//
// Owns: com_* (migrations 0400_commerce.sql, 0401_commerce_line_categories.sql).
// Offers: reads.hpp (for other modules), the importer (import.hpp) for the
// command line.
#pragma once

#include "app/app.hpp"
#include "demo/demo.hpp"
#include "modules/commerce/reads.hpp"  // the declared reads other modules may call

namespace korvex::commerce {

void registerRoutes(http::Router& router, App& app);

// This module's part of the demo enterprise, inside the demo's transaction:
// writes real settlement flat files and imports them.
void seedDemo(db::Connection& c, const demo::SeedContext& ctx);

}  // namespace korvex::commerce
