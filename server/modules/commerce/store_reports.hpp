// The SQL of the report pages, over the commerce tables:
//   store_reports_settlement.cpp  kept totals, settlements, settlement lines,
//                                 deferred transactions, shipments, the tree
//   store_reports_ledgers.cpp     com_ad_invoices, com_channel_orders
//   store_reports_rates.cpp       com_published_rates, com_own_rates
// Reports read the kept totals (com_month_totals, com_day_totals) and never
// sum a range of settlement lines; lines are read a page at a time. Every
// statement is scoped by enterprise_id and binds its values.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/business_date.hpp"
#include "common/decimal.hpp"
#include "db/database.hpp"
#include "kit/paging.hpp"
#include "modules/commerce/reports_rules.hpp"

namespace korvex::commerce {

// A kept sum in one currency on one day (or month) with its line count.
struct DatedSum {
    std::string key;  // a category, a transaction type, a tax type ... ("" when none)
    std::string day;  // "YYYY-MM-DD" (or "YYYY-MM" for month sums)
    std::string currency;
    Money amount;
    int64_t lines = 0;
};

// ---- Kept totals -------------------------------------------------------------

// The latest month of the kept month totals, or nullopt when there is none.
std::optional<Month> latestTotalsMonth(db::Database& db, int64_t enterpriseId);

// Day totals between two days, summed per day, category and currency.
std::vector<DatedSum> dayCategorySums(db::Database& db, int64_t enterpriseId,
                                      const BusinessDate& from, const BusinessDate& to);

// Settlement totals by deposit day and currency (key ""), lines = settlements.
std::vector<DatedSum> depositSums(db::Database& db, int64_t enterpriseId, const BusinessDate& from,
                                  const BusinessDate& to);

// One row of the summary aggregation: the month totals of a group value and
// local SKU, per month, currency and category.
struct SummaryCell {
    std::string group;  // the dimension's value ("" when unknown)
    std::string groupName;
    std::optional<int64_t> skuId;
    std::string month, currency, category;
    Money amount;
    int64_t quantity = 0, lines = 0;
};
std::vector<SummaryCell> summaryCells(db::Database& db, int64_t enterpriseId, Dimension dim,
                                      const std::string& fromMonth, const std::string& toMonth);
// Units and lines sold (category principal) per group value and local SKU
// (skuId; group, quantity, lines filled).
std::vector<SummaryCell> summaryUnits(db::Database& db, int64_t enterpriseId, Dimension dim,
                                      const std::string& fromMonth, const std::string& toMonth);

// Catalog unit cost (purchase + first-leg + other, CNY) of the local SKUs;
// nullopt when any part is unknown.
std::map<int64_t, std::optional<Money>> skuUnitCosts(db::Database& db, int64_t enterpriseId);

// ---- Settlement lines --------------------------------------------------------

struct LineFilter {
    std::optional<BusinessDate> from, to;
    std::optional<std::string> transactionType;  // exact, case ignored
    std::optional<std::string> search;           // order id, SKU or ASIN (whole value)
    std::optional<std::string> category;         // "tax" for the tax report
};

struct LineRow {
    int64_t id = 0;
    std::string postedDate, transactionType, amountType, amountDescription, orderId,
        merchantOrderId, sku, asin, currency, marketplaceName, category, settlementRef;
    std::optional<int64_t> quantity;
    Money amount;
};

struct LinePage {
    std::vector<LineRow> rows;
    int64_t total = 0;
};
LinePage settlementLines(db::Database& db, int64_t enterpriseId, const LineFilter& f,
                         const kit::Page& page);

// Tax lines summed per tax type (amount description), day and currency.
std::vector<DatedSum> taxSums(db::Database& db, int64_t enterpriseId);

// ---- Deferred transactions ---------------------------------------------------

struct DeferredFilter {
    std::optional<std::string> search;  // order id, SKU or ASIN (whole value)
    std::optional<std::string> transactionType;
};
struct DeferredRow {
    int64_t id = 0;
    std::string postedDate, transactionType, amountDescription, orderId, merchantOrderId, sku, asin,
        marketplaceName, currency;
    Money amount;
};
struct DeferredPage {
    std::vector<DeferredRow> rows;
    int64_t total = 0;
};
DeferredPage deferredTransactions(db::Database& db, int64_t enterpriseId, const DeferredFilter& f,
                                  const kit::Page& page);
// Held-back transactions per type, day and currency.
std::vector<DatedSum> deferredSums(db::Database& db, int64_t enterpriseId, const DeferredFilter& f);

// ---- Shipments ---------------------------------------------------------------

struct ShipmentRow {
    int64_t id = 0;
    std::string shipNo, channelName, carrierName, currency, status;
    int64_t totalQuantity = 0;
    Money freight, customs;
    std::optional<int64_t> shippedAt, arrivedAt, createdAt;
};
struct ShipmentPage {
    std::vector<ShipmentRow> rows;
    int64_t total = 0;
};
ShipmentPage shipments(db::Database& db, int64_t enterpriseId,
                       const std::optional<std::string>& search, const kit::Page& page);
// Every shipment under the filter (for the summary; shipments are few).
std::vector<ShipmentRow> allShipments(db::Database& db, int64_t enterpriseId,
                                      const std::optional<std::string>& search);

// ---- Settlement summaries ----------------------------------------------------

struct SettlementRow {
    int64_t id = 0;
    std::string ref, startDate, endDate, depositDate, marketplaceName, currency;
    Money total;
    int64_t lineCount = 0;
};
struct SettlementPage {
    std::vector<SettlementRow> rows;
    int64_t total = 0;
};
SettlementPage settlementPage(db::Database& db, int64_t enterpriseId,
                              const std::optional<std::string>& search, const kit::Page& page);
// Every settlement (summary rows only; one per settlement period and marketplace).
std::vector<SettlementRow> allSettlements(db::Database& db, int64_t enterpriseId);

// ---- Marketplace tree --------------------------------------------------------

struct TreeRow {
    std::string platformCode, platformName;
    int64_t shopId = 0;
    std::string shopName;
    std::optional<int64_t> marketplaceId;
    std::string marketplaceName, countryCode, currency;
};
std::vector<TreeRow> marketplaceTree(db::Database& db, int64_t enterpriseId);

// ---- Ad invoices -------------------------------------------------------------

struct AdInvoice {
    int64_t id = 0;
    AdInvoiceInput in;
};
struct AdInvoicePage {
    std::vector<AdInvoice> rows;
    int64_t total = 0;
};
AdInvoicePage adInvoices(db::Database& db, int64_t enterpriseId,
                         const std::optional<std::string>& search,
                         const std::optional<std::string>& status, const kit::Page& page);
// The id of the enterprise's invoice with that number, or nullopt.
std::optional<int64_t> adInvoiceByNumber(db::Connection& c, int64_t enterpriseId,
                                         const std::string& number);
bool adInvoiceExists(db::Connection& c, int64_t enterpriseId, int64_t id);
int64_t insertAdInvoice(db::Connection& c, int64_t enterpriseId, const AdInvoiceInput& in);
void updateAdInvoice(db::Connection& c, int64_t enterpriseId, int64_t id, const AdInvoiceInput& in);
bool removeAdInvoice(db::Connection& c, int64_t enterpriseId, int64_t id);

// ---- Channel orders ----------------------------------------------------------

struct ChannelOrder {
    int64_t id = 0;
    ChannelOrderInput in;
};
struct ChannelOrderPage {
    std::vector<ChannelOrder> rows;
    int64_t total = 0;
};
ChannelOrderPage channelOrders(db::Database& db, int64_t enterpriseId,
                               const std::optional<std::string>& search, const kit::Page& page);
std::vector<ChannelOrder> allChannelOrders(db::Database& db, int64_t enterpriseId);
std::optional<int64_t> channelOrderByNumber(db::Connection& c, int64_t enterpriseId,
                                            const std::string& channel, const std::string& orderNo);
bool channelOrderRowExists(db::Connection& c, int64_t enterpriseId, int64_t id);
int64_t insertChannelOrderRow(db::Connection& c, int64_t enterpriseId, const ChannelOrderInput& in);
void updateChannelOrderRow(db::Connection& c, int64_t enterpriseId, int64_t id,
                           const ChannelOrderInput& in);
// Removes the order and its lines; false when it was not the enterprise's.
bool removeChannelOrderRow(db::Connection& c, int64_t enterpriseId, int64_t id);

// ---- Rates -------------------------------------------------------------------

// The rates a conversion between two days needs: the published rates of the
// days and, per currency, the nearest earlier one; and the own rates.
ReportRates reportRates(db::Database& db, int64_t enterpriseId, const BusinessDate& from,
                        const BusinessDate& to);

struct PublishedRate {
    std::string currency;
    BusinessDate day;
    Rate per100;
};
// Per currency the published rate of the day or the nearest earlier one.
std::vector<PublishedRate> publishedRatesOn(db::Database& db, int64_t enterpriseId,
                                            const BusinessDate& day);
struct OwnRate {
    int64_t id = 0;
    std::string currency;
    Rate per100;
    int64_t updatedAt = 0;
};
std::vector<OwnRate> ownRates(db::Database& db, int64_t enterpriseId);
std::optional<OwnRate> ownRateById(db::Connection& c, int64_t enterpriseId, int64_t id);

}  // namespace korvex::commerce
