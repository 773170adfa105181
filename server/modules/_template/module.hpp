// Example: a list of notes with an amount (the module skeleton; see
// ../SKELETON.md). Replace this comment with what the module does.
//
// Owns: ex_notes (migration 0900_example.sql).
// Offers: nothing yet; declared reads go into reads.hpp.
#pragma once

#include "app/app.hpp"
#include "demo/demo.hpp"

namespace korvex::example {

void registerRoutes(http::Router& router, App& app);

// This module's part of the demo enterprise, inside the demo's transaction.
void seedDemo(db::Connection& c, const demo::SeedContext& ctx);

}  // namespace korvex::example
