// The commerce module's SQL, one file per table family:
//   store_catalog.cpp      com_platforms, com_shop_groups, com_shops, com_marketplaces,
//                          com_owners, com_brands, com_categories, com_skus, com_listings
//   store_settlements.cpp  com_line_categories, com_settlements, com_settlement_lines,
//                          com_month_totals, com_day_totals, com_deferred_transactions
//   store_rates.cpp        com_published_rates, com_own_rates
//   store_intake.cpp       com_channel_orders(+_lines), com_shipments(+_items),
//                          com_stock_snapshots, com_stock_items, com_inbound_batches,
//                          com_ad_spend
// (com_ad_invoices, com_pay_accounts, com_pay_records and com_purchase_bill* are
// written by the demo and read by the report pages.)
// Every statement is scoped by enterprise_id; amounts are integer cents and
// become Money here, rates millionths and become Rate.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "db/database.hpp"
#include "modules/commerce/intake.hpp"
#include "modules/commerce/model.hpp"

namespace korvex::commerce {

// ---- Catalog ---------------------------------------------------------------

// The enterprise's marketplaces with their shop and platform, by id.
std::vector<Marketplace> marketplaces(db::Connection& c, int64_t enterpriseId);

// Get-or-create helpers for the catalog (demo, intake). Each returns the id.
int64_t ensurePlatform(db::Connection& c, int64_t enterpriseId, const std::string& code,
                       const std::string& name);
int64_t ensureShopGroup(db::Connection& c, int64_t enterpriseId, const std::string& name);
int64_t ensureShop(db::Connection& c, int64_t enterpriseId, int64_t platformId,
                   std::optional<int64_t> groupId, const std::string& name,
                   const std::string& region);
int64_t ensureMarketplace(db::Connection& c, int64_t enterpriseId, int64_t shopId,
                          const std::string& name, const std::string& countryCode,
                          const std::string& currency, const std::string& timeZone);
int64_t ensureOwner(db::Connection& c, int64_t enterpriseId, const std::string& name);
int64_t ensureBrand(db::Connection& c, int64_t enterpriseId, const std::string& name);
int64_t ensureCategory(db::Connection& c, int64_t enterpriseId, const std::string& name);

struct SkuInput {
    std::string sku, name, image;
    std::optional<int64_t> brandId, categoryId, groupId, ownerId;
    std::optional<Money> purchaseCost, freightCost, otherCost;  // CNY per unit
};
int64_t insertSku(db::Connection& c, int64_t enterpriseId, const SkuInput& in);
// sku text → id of the enterprise's local SKUs.
std::map<std::string, int64_t> skuIds(db::Connection& c, int64_t enterpriseId);

struct ListingInput {
    int64_t marketplaceId = 0;
    std::optional<int64_t> skuId, ownerId;
    std::string msku, asin, parentAsin, title;
};
int64_t insertListing(db::Connection& c, int64_t enterpriseId, const ListingInput& in);

// The id of a warehouse of the enterprise by its code, or nullopt.
std::optional<int64_t> warehouseByCode(db::Connection& c, int64_t enterpriseId,
                                       const std::string& code);

// ---- Settlements -----------------------------------------------------------

// The enterprise's own classification rows first, then the seeded ones.
std::vector<CategoryRule> categoryRules(db::Connection& c, int64_t enterpriseId);

// The settlement with Amazon's id `ref`, or nullopt.
std::optional<Settlement> settlementByRef(db::Connection& c, int64_t enterpriseId,
                                          const std::string& ref);
int64_t insertSettlement(db::Connection& c, int64_t enterpriseId, const Settlement& s,
                         std::optional<int64_t> userId);
// Writes the summary of an existing settlement again (after a replacement).
void updateSettlement(db::Connection& c, int64_t enterpriseId, const Settlement& s,
                      std::optional<int64_t> userId);
// Appends lines of one settlement (batched INSERTs).
void insertLines(db::Connection& c, int64_t enterpriseId, int64_t settlementId,
                 const std::vector<SettlementLine>& lines);
// Removes a settlement's lines and takes them out of the kept totals.
void removeLines(db::Connection& c, int64_t enterpriseId, int64_t settlementId);

// Additions to the kept totals, summed in memory while lines are written and
// applied once per import. Keys as the tables' primary keys.
struct TotalsDelta {
    struct Sum {
        Money amount;
        int64_t quantity = 0, lines = 0;
    };
    // (marketplace, sku, month, category, currency)
    std::map<std::tuple<int64_t, std::string, std::string, std::string, std::string>, Sum> months;
    // (marketplace, day, category, currency)
    std::map<std::tuple<int64_t, std::string, std::string, std::string>, Sum> days;
    void add(const SettlementLine& line);
};
// Adds (or with sign -1 subtracts) the delta; rows that fall to no lines go.
void applyTotals(db::Connection& c, int64_t enterpriseId, const TotalsDelta& delta, int sign = 1);

// The kept totals, and the same figures computed from the lines (the
// invariant the tests and a repair check hold them to), ordered by key.
std::vector<MonthTotal> monthTotals(db::Connection& c, int64_t enterpriseId);
std::vector<MonthTotal> monthTotalsFromLines(db::Connection& c, int64_t enterpriseId);
std::vector<DayTotal> dayTotals(db::Connection& c, int64_t enterpriseId);
std::vector<DayTotal> dayTotalsFromLines(db::Connection& c, int64_t enterpriseId);

// ---- Rates -----------------------------------------------------------------

void upsertPublishedRate(db::Connection& c, int64_t enterpriseId, const std::string& currency,
                         const BusinessDate& day, Rate per100, int64_t publishedAt);
// Sets the enterprise's own rate of a currency (per100 > 0).
void setOwnRate(db::Connection& c, int64_t enterpriseId, const std::string& currency, Rate per100,
                std::optional<int64_t> userId);
// False when there was none.
bool deleteOwnRate(db::Connection& c, int64_t enterpriseId, const std::string& currency);

// ---- Intake ----------------------------------------------------------------

// The tables that keep an external id.
enum class IntakeTable { ChannelOrders, Shipments, StockSnapshots, InboundBatches, AdSpend };
// The id of the enterprise's row with that external id, or nullopt.
std::optional<int64_t> idByExternal(db::Connection& c, int64_t enterpriseId, IntakeTable table,
                                    const std::string& externalId);
std::optional<int64_t> shopByName(db::Connection& c, int64_t enterpriseId, const std::string& name);
int64_t insertChannelOrder(db::Connection& c, int64_t enterpriseId, const ChannelOrderIn& in,
                           std::optional<int64_t> shopId, Money netAmount);
int64_t insertShipment(db::Connection& c, int64_t enterpriseId, const ShipmentIn& in,
                       std::optional<int64_t> warehouseId, int64_t totalQuantity);
// Removes the snapshot of that warehouse and day; false when there was none.
bool removeStockSnapshot(db::Connection& c, int64_t enterpriseId, int64_t warehouseId,
                         const BusinessDate& day);
int64_t insertStockSnapshot(db::Connection& c, int64_t enterpriseId, const StockSnapshotIn& in,
                            int64_t warehouseId);
int64_t insertInboundBatch(db::Connection& c, int64_t enterpriseId, const InboundBatchIn& in,
                           std::optional<int64_t> warehouseId);
int64_t insertAdSpend(db::Connection& c, int64_t enterpriseId, const AdSpendIn& in,
                      int64_t marketplaceId, const std::string& currency);

}  // namespace korvex::commerce
