#include "modules/accounting/module.hpp"

namespace korvex::accounting {

void registerRoutes(http::Router&, App&) {}

void seedDemo(db::Connection&, const demo::SeedContext&) {}

}  // namespace korvex::accounting
