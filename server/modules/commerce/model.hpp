// The commerce data as plain types: what the stores return and the domain and
// the reads pass around. Amounts are Money in the currency named beside them;
// rates are CNY per 100 units of a currency (Rate, six decimals).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/business_date.hpp"
#include "common/decimal.hpp"

namespace korvex::commerce {

// The categories of settlement lines, in report order. Stored as these texts.
inline constexpr std::array<std::string_view, 15> kCategories = {
    "principal",         "commission", "fba_fees",    "shipping",
    "promotion",         "refund",     "advertising", "storage",
    "long_term_storage", "coupon",     "reserve",     "reimbursement",
    "disposal",          "tax",        "other"};
inline constexpr std::string_view kOtherCategory = "other";
bool isCategory(std::string_view text);

// Platform → shop → marketplace, as one row per marketplace.
struct Marketplace {
    int64_t id = 0;
    int64_t shopId = 0;
    int64_t platformId = 0;
    std::string platformCode;  // "amazon", "shopify", ...
    std::string shopName;
    std::string name;         // "Amazon.com": the marketplace-name of settlement files
    std::string countryCode;  // "US"
    std::string currency;     // "USD"
    std::string timeZone;     // IANA name, "America/Los_Angeles"
};

// One row of the classification table ("*" matches any value).
struct CategoryRule {
    std::string transactionType, amountType, amountDescription, category;
};

// A settlement's summary as imported.
struct Settlement {
    int64_t id = 0;
    std::string ref;  // Amazon's settlement-id
    int64_t marketplaceId = 0;
    std::optional<int64_t> startAt, endAt, depositAt;  // epoch ms
    std::string startDate, endDate, depositDate;       // marketplace-local days ("" if unknown)
    Money totalAmount;
    std::string currency;
    int64_t lineCount = 0;
    int64_t otherLines = 0;  // lines that no category matched
    std::string contentHash;
    std::string sourceName;
};

// One settlement line: the flat file's columns plus what the import derives.
struct SettlementLine {
    int64_t rowNo = 0;  // line of the file (header = 1)
    int64_t marketplaceId = 0;
    std::string transactionType, orderId, merchantOrderId, adjustmentId, shipmentId,
        marketplaceName, amountType, amountDescription;
    Money amount;
    std::string currency;
    std::string fulfillmentId;
    std::string postedDate;           // as the file wrote it
    std::optional<int64_t> postedAt;  // epoch ms, when posted-date-time was given
    BusinessDate localDate;           // the marketplace's local day of posting
    std::string orderItemCode, merchantOrderItemId, merchantAdjustmentItemId, sku;
    std::optional<int64_t> quantity;
    std::string promotionId;
    std::string category;
};

// A row of the kept month totals.
struct MonthTotal {
    int64_t marketplaceId = 0;
    std::string sku;  // marketplace SKU, "" for lines without one
    std::string month;
    std::string category;
    std::string currency;
    Money amount;
    int64_t quantity = 0;
    int64_t lines = 0;
};

// A row of the kept day totals.
struct DayTotal {
    int64_t marketplaceId = 0;
    std::string day;
    std::string category;
    std::string currency;
    Money amount;
    int64_t quantity = 0;
    int64_t lines = 0;
};

}  // namespace korvex::commerce
