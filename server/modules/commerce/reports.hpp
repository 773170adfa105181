// The report side of the commerce data: the settlement overview and summary
// (one aggregation over the kept month totals, reused by the profit report),
// the summaries of the lists (converted through the module's conversion rule,
// counting what cannot be converted), the two hand-kept ledgers (ad invoices,
// channel orders), the marketplace tree and the rate page. Plain types in, a
// value or a Refusal out; no HTTP.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/business_date.hpp"
#include "common/decimal.hpp"
#include "common/refusal.hpp"
#include "db/database.hpp"
#include "modules/commerce/reports_rules.hpp"
#include "modules/commerce/store_reports.hpp"

namespace korvex::commerce {

// ---- Overview ----------------------------------------------------------------

// Per month of the range, the overview's columns in CNY. The settlement
// lines are converted per local day (from the kept day totals), the
// deposits ("accountconverted_total") at their deposit day.
struct MonthlyOverview {
    MonthRange range;
    // key → month label → amount; every month of the range and "all".
    std::vector<std::pair<std::string, std::map<std::string, Money>>> columns;
    Unconverted missing;          // settlement lines
    Unconverted missingDeposits;  // settlements (lines = settlements)
};
Outcome<MonthlyOverview> monthlyOverview(db::Database& db, int64_t enterpriseId,
                                         const std::optional<std::string>& fromMonth,
                                         const std::optional<std::string>& toMonth,
                                         const BusinessDate& today);

// ---- Summary aggregation -----------------------------------------------------

// One group of the summary: the kept month totals of a dimension value, in
// the target currency (each month total converted at the rate in force on
// the month's last day), with the units sold and their catalog cost.
struct SummaryGroup {
    std::string value;  // the dimension's value ("" when unknown)
    std::string name;   // a readable name (product name ...), may be ""
    std::map<std::string, Money> byCategory;
    CategoryFold fold;
    int64_t orderLines = 0;           // sales lines (one per order item)
    int64_t units = 0;                // units sold
    Money cost;                       // units × catalog unit cost (CNY), where known
    int64_t costUnresolvedUnits = 0;  // units whose product has no catalog cost
    Money profit() const { return fold.net() - cost; }
};

struct SummaryAggregate {
    MonthRange range;
    std::vector<SummaryGroup> groups;  // by month for Month, else sales descending
    Unconverted missing;
};

// The aggregation behind the settlement summary (and the profit report's
// rows): the kept month totals of the range grouped by the dimension.
Outcome<SummaryAggregate> aggregateSummary(db::Database& db, int64_t enterpriseId, Dimension dim,
                                           const std::optional<std::string>& fromMonth,
                                           const std::optional<std::string>& toMonth,
                                           const BusinessDate& today,
                                           const std::string& target = "CNY");

// ---- List summaries ----------------------------------------------------------

struct TypeTotal {
    std::string type;
    int64_t count = 0;
    Money total;
};

// A count and total in one currency, with a breakdown by the sums' key.
struct ConvertedSummary {
    int64_t count = 0;
    Money total;
    std::vector<TypeTotal> byType;  // ordered by key
    Unconverted missing;
};
// Folds dated sums with the rates (each sum at its own day).
ConvertedSummary summarize(const std::vector<DatedSum>& sums, const ReportRates& rates,
                           const std::string& target);

ConvertedSummary deferredSummary(db::Database& db, int64_t enterpriseId, const DeferredFilter& f);
ConvertedSummary taxSummary(db::Database& db, int64_t enterpriseId);

// The local day a shipment's money is converted at: shipped, else created.
BusinessDate shipmentDay(const ShipmentRow& s);

struct ShipmentSummary {
    int64_t shipments = 0, quantity = 0;
    Money freight, customs;  // CNY
    Unconverted missing;
    Money settlement() const { return freight + customs; }
};
ShipmentSummary shipmentSummary(db::Database& db, int64_t enterpriseId,
                                const std::optional<std::string>& search);

struct ChannelSummary {
    int64_t orders = 0;
    Money amount, fee, net;  // USD
    std::vector<TypeTotal> byChannel;
    Unconverted missing;
};
ChannelSummary channelOrderSummary(db::Database& db, int64_t enterpriseId);

// ---- Settlement summaries ----------------------------------------------------

// Deposited when the deposit day has come.
bool isDeposited(const SettlementRow& s, const BusinessDate& today);

struct MonthlySettlements {
    std::string month, marketplaceName;
    int64_t settlements = 0;
    Money total, payout;  // USD
    Unconverted missing;
};
// Per deposit month (the period's end when no deposit day) and marketplace,
// newest month first.
std::vector<MonthlySettlements> monthlySettlements(db::Database& db, int64_t enterpriseId,
                                                   const BusinessDate& today);

// ---- Ledgers -----------------------------------------------------------------

// Creates (no id) or changes the invoice. Invalid: the form's checks;
// NotFound: an id not the enterprise's; Conflict: the number is taken.
Outcome<int64_t> saveAdInvoice(db::Database& db, int64_t enterpriseId, const AdInvoiceInput& in);
Outcome<void> deleteAdInvoice(db::Database& db, int64_t enterpriseId, int64_t id);

// As saveAdInvoice; Conflict when the channel already has that order number.
Outcome<int64_t> saveChannelOrder(db::Database& db, int64_t enterpriseId,
                                  const ChannelOrderInput& in);
Outcome<void> deleteChannelOrder(db::Database& db, int64_t enterpriseId, int64_t id);

// ---- Marketplace tree --------------------------------------------------------

struct TreeMarketplace {
    int64_t id = 0;
    std::string name, countryCode, currency;
};
struct TreeOwner {
    int64_t id = 0;
    std::string name;
};
struct TreeShop {
    int64_t id = 0;
    std::string name;
    std::vector<TreeMarketplace> marketplaces;
    std::vector<TreeOwner> owners;
};
struct TreePlatform {
    std::string code, label;
    std::vector<TreeShop> shops;
};
std::vector<TreePlatform> scopeTree(db::Database& db, int64_t enterpriseId);

// ---- Rates -------------------------------------------------------------------

struct DayRate {
    std::string currency;
    std::optional<Rate> published;  // per 100 units
    std::optional<BusinessDate> publishedDay;
    std::optional<OwnRate> own;
};
// The rates of a day: per currency the published rate of the day or the
// nearest earlier one, with the own rate; also currencies with only an own
// rate. Ordered by currency.
std::vector<DayRate> ratesOfDay(db::Database& db, int64_t enterpriseId, const BusinessDate& day);

// The rate page's save: sets, changes or deletes the own rate of a
// currency (see ownRateAction). Invalid: no currency code, or no rate to
// set; NotFound: an id that is not the enterprise's own rate.
Outcome<OwnRateAction> saveOwnRate(db::Database& db, int64_t enterpriseId, int64_t userId,
                                   std::optional<int64_t> id, const std::string& currency,
                                   const std::optional<Rate>& myprice);

// A currency's usual symbol ("$", "€" ...), the code when none is known.
std::string currencySymbol(const std::string& code);

}  // namespace korvex::commerce
