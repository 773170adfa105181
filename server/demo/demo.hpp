// The deterministic demo enterprise. Each module adds its part through a
// seeder; the same generator with a scale factor feeds the benchmarks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/business_date.hpp"
#include "db/database.hpp"

namespace korvex::demo {

struct DemoOptions {
    std::string password;               // for the demo users
    int scale = 1;                      // multiplies the volume of generated business data
    std::optional<BusinessDate> today;  // the demo's last business day (default: today)
};

// What a module's demo seeder gets. Seeders run in this order: funds,
// accounting, books; each may read what the earlier ones wrote.
struct SeedContext {
    int64_t enterpriseId = 0;
    int64_t demoUserId = 0;      // "demo": preparer of most documents
    int64_t reviewerUserId = 0;  // "reviewer": reviews and approves
    int scale = 1;               // multiplies the volume of business data
    BusinessDate today;          // the demo's last business day; the year before it is filled
    uint64_t seed = 20261213;    // for the deterministic random generator
};

struct DemoResult {
    bool created = false;  // false: the demo enterprise was there already
    int64_t enterpriseId = 0;
};

inline constexpr const char* kCompany = "Demo Trading";

DemoResult load(db::Database& db, const DemoOptions& options);

}  // namespace korvex::demo
