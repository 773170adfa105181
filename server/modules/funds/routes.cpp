#include "modules/funds/module.hpp"
#include "modules/funds/routes_internal.hpp"

namespace korvex::funds {

void registerRoutes(http::Router& router, App& app) {
    registerAccountRoutes(router, app);
    registerJournalRoutes(router, app);
    registerPaymentRoutes(router, app);
    registerReceiptRoutes(router, app);
}

}  // namespace korvex::funds
