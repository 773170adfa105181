#include "modules/funds/module.hpp"

namespace korvex::funds {

void registerRoutes(http::Router&, App&) {}

void seedDemo(db::Connection&, const demo::SeedContext&) {}

}  // namespace korvex::funds
