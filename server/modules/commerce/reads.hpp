// What other modules (profit, dashboards, cost, reconciliation, migration)
// may read of the commerce data. They never query com_* tables themselves;
// these functions are the contract. Each reads the caller's enterprise only,
// inside the caller's connection (transaction).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/business_date.hpp"
#include "common/decimal.hpp"
#include "db/database.hpp"
#include "modules/commerce/model.hpp"
#include "modules/commerce/rules.hpp"

namespace korvex::commerce {

// ---- Catalog ---------------------------------------------------------------

// Every marketplace with its shop and platform (store.hpp gives the type).
std::vector<Marketplace> marketplaceList(db::Connection& c, int64_t enterpriseId);

// The listing owners of each shop (owners of the shop's listings), by shop id.
struct OwnerRef {
    int64_t id = 0;
    std::string name;
};
std::map<int64_t, std::vector<OwnerRef>> shopOwners(db::Connection& c, int64_t enterpriseId);

// A marketplace listing with its local SKU's attributes: what a report needs
// to group kept totals (keyed by marketplace and marketplace SKU) by SKU,
// ASIN, parent ASIN, category, owner or shop group.
struct ListingRef {
    int64_t marketplaceId = 0;
    std::string msku, asin, parentAsin;
    std::optional<int64_t> skuId;
    std::string sku, skuName, image;  // "" when the listing has no local SKU
    std::optional<int64_t> brandId, categoryId, groupId, ownerId;
    std::string brandName, categoryName, groupName, ownerName;
    std::optional<Money> purchaseCost, freightCost, otherCost;  // CNY per unit
};
std::vector<ListingRef> listingRefs(db::Connection& c, int64_t enterpriseId);

// ---- Settlements -----------------------------------------------------------

// The kept month totals of months from..to ("YYYY-MM", inclusive; empty =
// open), in key order.
std::vector<MonthTotal> monthTotalsBetween(db::Connection& c, int64_t enterpriseId,
                                           const std::string& fromMonth,
                                           const std::string& toMonth);
// The kept day totals of days from..to (inclusive; nullopt = open).
std::vector<DayTotal> dayTotalsBetween(db::Connection& c, int64_t enterpriseId,
                                       std::optional<BusinessDate> from,
                                       std::optional<BusinessDate> to);

// The imported settlements, newest end first.
std::vector<Settlement> settlementList(db::Connection& c, int64_t enterpriseId);

// ---- Rates -----------------------------------------------------------------

// The enterprise's rates, loaded once, converting by the rule of toCny().
// Counts what it could not convert.
class RateBook {
  public:
    static RateBook load(db::Connection& c, int64_t enterpriseId);
    std::optional<Money> toCny(Money amount, const std::string& currency, const BusinessDate& day);
    std::optional<Rate> ownRate(const std::string& currency) const;
    int64_t notConverted() const { return notConverted_; }

  private:
    std::map<std::string, Rate> own_;
    std::map<std::string, std::vector<DatedRate>> published_;
    int64_t notConverted_ = 0;
};

// ---- Stock and cost --------------------------------------------------------

struct InboundBatch {
    int64_t id = 0;
    std::string batchNo, sku;
    std::optional<int64_t> skuId, warehouseId;
    int64_t quantity = 0;
    std::optional<Money> unitCost;  // CNY; nullopt when the sender gave none
    int64_t inboundAt = 0;
    BusinessDate inboundDate;
    std::optional<BusinessDate> expiryDate;
};
// Every inbound batch, by SKU and then first in first.
std::vector<InboundBatch> inboundBatches(db::Connection& c, int64_t enterpriseId);

struct StockLine {
    int64_t warehouseId = 0;
    std::string warehouseCode, warehouseType;  // "self", "fba"
    BusinessDate day;                          // the snapshot's day
    std::string sku;
    std::optional<int64_t> skuId;
    int64_t quantity = 0;
    std::optional<int64_t> fulfillable, reserved, inbound;
};
// Per warehouse, the latest snapshot on or before `day`.
std::vector<StockLine> stockOn(db::Connection& c, int64_t enterpriseId, const BusinessDate& day);

}  // namespace korvex::commerce
