/*
 * Wires every module's routes into one router, adding a fallback that serves the built client
 * files when a static folder is set.
 */
#include "app/app.hpp"
#include "http/static_files.hpp"
#include "modules/accounting/module.hpp"
#include "modules/books/module.hpp"
#include "modules/commerce/module.hpp"
#include "modules/funds/module.hpp"

namespace korvex {

void registerAllRoutes(http::Router& router, App& app) {
    platform::registerRoutes(router, app);
    auth::registerRoutes(router, app);
    notifications::registerRoutes(router, app);
    funds::registerRoutes(router, app);
    accounting::registerRoutes(router, app);
    books::registerRoutes(router, app);
    commerce::registerRoutes(router, app);
    if (!app.settings.staticDir.empty()) {
        router.setFallback(http::staticFiles(app.settings.staticDir));
    }
}

}  // namespace korvex
