#include "app/app.hpp"
#include "http/static_files.hpp"

namespace korvex {

void registerAllRoutes(http::Router& router, App& app) {
    platform::registerRoutes(router, app);
    auth::registerRoutes(router, app);
    notifications::registerRoutes(router, app);
    if (!app.settings.staticDir.empty()) {
        router.setFallback(http::staticFiles(app.settings.staticDir));
    }
}

}  // namespace korvex
