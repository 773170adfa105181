// How the funds route files meet; not for other modules.
#pragma once

#include "app/app.hpp"

namespace korvex::funds {

void registerAccountRoutes(http::Router& router, App& app);
void registerJournalRoutes(http::Router& router, App& app);
void registerPaymentRoutes(http::Router& router, App& app);
void registerReceiptRoutes(http::Router& router, App& app);

}  // namespace korvex::funds
