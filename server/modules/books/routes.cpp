#include "modules/books/module.hpp"

namespace korvex::books {

void registerRoutes(http::Router&, App&) {}

void seedDemo(db::Connection&, const demo::SeedContext&) {}

}  // namespace korvex::books
