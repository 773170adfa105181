// What every module gets when it registers its routes: the database and the
// server's settings. Modules meet through the database, never through each
// other's code.
#pragma once

#include <string>

#include "db/database.hpp"
#include "http/router.hpp"

namespace korvex {

struct Settings {
    std::string dataDir;    // empty when running on PostgreSQL without --data
    std::string staticDir;  // built client files to serve, or empty
};

struct App {
    db::Database& db;
    Settings settings;
};

// Each module adds its routes under /api/v1.
namespace platform {
void registerRoutes(http::Router& router, App& app);
}

void registerAllRoutes(http::Router& router, App& app);

}  // namespace korvex
