// The deterministic demo enterprise. Each module adds its part through a
// seeder; the same generator with a scale factor feeds the benchmarks.
#pragma once

#include <cstdint>
#include <string>

#include "db/database.hpp"

namespace korvex::demo {

struct DemoOptions {
    std::string password;  // for the demo users
    int scale = 1;         // multiplies the volume of generated business data
};

struct DemoResult {
    bool created = false;  // false: the demo enterprise was there already
    int64_t enterpriseId = 0;
};

inline constexpr const char* kCompany = "Demo Trading";

DemoResult load(db::Database& db, const DemoOptions& options);

}  // namespace korvex::demo
