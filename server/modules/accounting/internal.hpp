// The accounting routes by page, and the pieces the demo seeder shares.
#pragma once

#include "app/app.hpp"
#include "db/database.hpp"

namespace korvex::accounting {

void registerSubjectRoutes(http::Router& router, App& app);
void registerPeriodRoutes(http::Router& router, App& app);
void registerAuxiliaryRoutes(http::Router& router, App& app);
void registerVoucherRoutes(http::Router& router, App& app);
void registerEntryRoutes(http::Router& router, App& app);

// Writes the standard chart into an enterprise without subjects; returns the
// number of subjects written. 409 when the enterprise already has subjects.
int writeStandardChart(db::Connection& c, int64_t enterpriseId);

}  // namespace korvex::accounting
