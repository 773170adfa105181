#include "modules/accounting/internal.hpp"
#include "modules/accounting/module.hpp"

namespace korvex::accounting {

void registerRoutes(http::Router& router, App& app) {
    // Literal paths ("list", "export", "closing", ...) are registered before
    // the "{id}" routes of the same method.
    registerSubjectRoutes(router, app);
    registerPeriodRoutes(router, app);
    registerAuxiliaryRoutes(router, app);
    registerVoucherListRoutes(router, app);
    registerVoucherRoutes(router, app);
    registerEntryRoutes(router, app);
}

}  // namespace korvex::accounting
