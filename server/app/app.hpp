// What every module gets when it registers its routes: the database and the
// server's settings. Modules meet through the database, never through each
// other's code.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "http/router.hpp"

namespace korvex {

struct Settings {
    std::string dataDir;     // empty when running on PostgreSQL without --data
    std::string staticDir;   // built client files to serve, or empty
    std::string signingKey;  // HMAC key of access and identity tokens
    int64_t accessTtlSeconds = 8 * 3600;
    int64_t refreshTtlSeconds = 30 * 24 * 3600;
    bool secureCookies = false;           // served over TLS
    std::string releaseFile;              // the operator's release train (JSON), or empty
    std::set<std::string> clientOrigins;  // origins of our clients (CORS, single sign-on returns)
};

// Loads the token signing key: KORVEX_JWT_SECRET, else the key file in the
// data directory (generated on first start). Throws when neither can be had.
std::string loadSigningKey(const std::string& dataDir);

struct App {
    db::Database& db;
    Settings settings;
    // Long-lived module services (background threads and the like); they end
    // with the App.
    std::vector<std::shared_ptr<void>> services;
};

// Each module adds its routes under /api/v1.
namespace platform {
void registerRoutes(http::Router& router, App& app);
}
namespace auth {
void registerRoutes(http::Router& router, App& app);
}
namespace notifications {
void registerRoutes(http::Router& router, App& app);
}

void registerAllRoutes(http::Router& router, App& app);

}  // namespace korvex
