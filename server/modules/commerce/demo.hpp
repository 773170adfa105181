// The commerce part of the demo: its catalog and the settlement files it
// writes and imports (demo_files.cpp), and the rest of its data
// (demo_seed.cpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/business_date.hpp"
#include "db/database.hpp"
#include "modules/commerce/text_lines.hpp"

namespace korvex::commerce::demo_data {

struct DemoMarket {
    const char* country;
    const char* name;
    const char* currency;
    const char* timeZone;
    int region;           // 0 North America, 1 Europe, 2 Japan
    int ordersPerPeriod;  // at scale 1
    bool commaDecimals;   // "1.234,56"
    Encoding encoding;    // of its settlement files
    int64_t id = 0;
};

struct DemoSku {
    std::string sku, name;
    int64_t purchaseCost = 0, freightCost = 0;  // CNY cents (0 = none)
    int64_t usdPrice = 0, usdFbaFee = 0;        // cents
    std::vector<int> markets;                   // indexes into the markets
};

struct DemoCatalog {
    std::vector<DemoMarket> markets;
    std::vector<DemoSku> skus;
};

// Writes one flat file per marketplace and fortnight of the year before
// `today` into `dir`, imports each through the importer, and removes it.
// Returns the number of settlement lines imported.
int64_t writeAndImportSettlements(db::Connection& c, int64_t enterpriseId,
                                  const DemoCatalog& catalog, const BusinessDate& today, int scale,
                                  std::mt19937_64& rng, const std::filesystem::path& dir);

// The MSKU of a SKU on a marketplace region.
std::string mskuOf(const DemoSku& s, int region);

// Text in an encoding for a file (UTF-8 in, the file's bytes out).
std::string encodeAs(const std::string& utf8, Encoding e);

}  // namespace korvex::commerce::demo_data
