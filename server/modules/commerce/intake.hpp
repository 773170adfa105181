// Intake from the seller's other systems: other-channel orders, supply
// shipments, stock snapshots, inbound batches and advertising spend. Each
// record carries the sender's externalId (at most 64 characters); sending
// the same externalId again changes nothing and answers the record already
// kept, so a sender may retry freely.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/business_date.hpp"
#include "common/decimal.hpp"
#include "common/refusal.hpp"
#include "db/database.hpp"

namespace korvex::commerce {

struct IntakeResult {
    int64_t id = 0;
    bool duplicate = false;  // the externalId was known: nothing written
    bool replaced = false;   // a stock snapshot took the place of an earlier one
};

struct ChannelOrderIn {
    std::string externalId, channel, orderNo, shop, marketplaceName, currency, status, settleStatus,
        remark;
    std::optional<BusinessDate> orderDate;
    Money amount, feeAmount;
    std::optional<Money> netAmount;  // amount − fee when not given
    struct Line {
        std::string sku;
        int64_t quantity = 0;
        Money amount;
    };
    std::vector<Line> lines;
};

struct ShipmentIn {
    std::string externalId, shipNo, channelName, carrierName, warehouseCode, freightCurrency,
        status;
    Money freightAmount, customsAmount;
    std::optional<int64_t> totalQuantity;  // the items' sum when there are items
    std::optional<int64_t> shippedAt, arrivedAt;
    struct Item {
        std::string sku;
        int64_t quantity = 0;
    };
    std::vector<Item> items;
};

struct StockSnapshotIn {
    std::string externalId, warehouseCode;
    BusinessDate day;
    struct Item {
        std::string sku;
        int64_t quantity = 0;
        std::optional<int64_t> fulfillable, reserved, inbound;
    };
    std::vector<Item> items;
};

struct InboundBatchIn {
    std::string externalId, batchNo, warehouseCode, sku;
    int64_t quantity = 0;
    std::optional<Money> unitCost;
    int64_t inboundAt = 0;     // epoch ms
    BusinessDate inboundDate;  // the day as the sender wrote it (UTC day of an instant)
    std::optional<BusinessDate> expiryDate;
};

struct AdSpendIn {
    std::string externalId, marketplace, campaignId, campaignName, sku, asin, currency;
    BusinessDate day;
    Money spend;
    std::optional<int64_t> impressions, clicks, adUnits;
    std::optional<Money> adSales;
};

// Invalid for a record that breaks the rules of its README section,
// NotFound for a warehouse, shop or marketplace the enterprise does not have.
Outcome<IntakeResult> takeChannelOrder(db::Database& db, int64_t enterpriseId,
                                       const ChannelOrderIn& in);
Outcome<IntakeResult> takeShipment(db::Database& db, int64_t enterpriseId, const ShipmentIn& in);
Outcome<IntakeResult> takeStockSnapshot(db::Database& db, int64_t enterpriseId,
                                        const StockSnapshotIn& in);
Outcome<IntakeResult> takeInboundBatch(db::Database& db, int64_t enterpriseId,
                                       const InboundBatchIn& in);
Outcome<IntakeResult> takeAdSpend(db::Database& db, int64_t enterpriseId, const AdSpendIn& in);

}  // namespace korvex::commerce
