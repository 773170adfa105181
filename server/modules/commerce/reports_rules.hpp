// The pure rules of the commerce reports: month ranges, how settlement
// categories fold into the overview's columns, currency conversion through
// CNY rates quoted per 100 units, the own-rate save decision, and the checks
// of the ad invoice and channel order forms. No database, no HTTP.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/business_date.hpp"
#include "common/decimal.hpp"
#include "common/refusal.hpp"
#include "modules/commerce/rules.hpp"

namespace korvex::commerce {

// ---- Months ----------------------------------------------------------------

struct Month {
    int year = 1970;
    int month = 1;
    int index() const { return year * 12 + (month - 1); }
    static Month ofIndex(int i) { return {i / 12, i % 12 + 1}; }
    static Month of(const BusinessDate& d) { return {d.year(), d.month()}; }
    BusinessDate first() const;
    BusinessDate last() const;
    std::string toString() const;  // "YYYY-MM"
    friend bool operator==(const Month&, const Month&) = default;
};

// "YYYY-MM" (also the month of "YYYY-MM-DD..."), or nullopt.
std::optional<Month> parseMonth(std::string_view text);

struct MonthRange {
    Month from, to;
    std::vector<std::string> labels() const;  // every month, in order
    int count() const { return to.index() - from.index() + 1; }
};

inline constexpr int kMaxReportMonths = 120;

// The range a report covers. Missing ends: `to` defaults to `latest` (the
// latest month with data; `today`'s month when there is none), `from` to 11
// months before `to`; a lone `from` runs 12 months (not past `to`'s default
// when that is later). Invalid: an unreadable month, `to` before `from`, or
// more than kMaxReportMonths months.
Outcome<MonthRange> reportMonths(const std::optional<std::string>& from,
                                 const std::optional<std::string>& to, std::optional<Month> latest,
                                 const BusinessDate& today);

// ---- Categories ------------------------------------------------------------

// The settlement categories of the classification table.
namespace category {
inline constexpr const char* kPrincipal = "principal";
inline constexpr const char* kCommission = "commission";
inline constexpr const char* kFbaFees = "fba_fees";
inline constexpr const char* kShipping = "shipping";
inline constexpr const char* kPromotion = "promotion";
inline constexpr const char* kRefund = "refund";
inline constexpr const char* kAdvertising = "advertising";
inline constexpr const char* kStorage = "storage";
inline constexpr const char* kLongTermStorage = "long_term_storage";
inline constexpr const char* kCoupon = "coupon";
inline constexpr const char* kReserve = "reserve";
inline constexpr const char* kReimbursement = "reimbursement";
inline constexpr const char* kDisposal = "disposal";
inline constexpr const char* kTax = "tax";
inline constexpr const char* kOther = "other";
}  // namespace category

// Income categories: sales, shipping credits, reimbursements. Everything
// else (fees, refunds, promotions, tax, reserve, other) counts as expense,
// with the sign it was settled with.
bool isIncomeCategory(std::string_view category);

// Sums per category folded into the overview's keys:
//   in_principal, in_other, in_sum, out_commission, out_fba, out_adv,
//   out_refund, out_other, out_sum, converted_total
// in_sum = in_principal + in_other; out_sum = every expense category;
// out_other = out_sum - commission - FBA - advertising - refund;
// converted_total = in_sum + out_sum.
struct CategoryFold {
    Money principal, otherIncome, commission, fba, advertising, refund, otherExpense;
    void add(std::string_view category, Money amount);
    Money income() const { return principal + otherIncome; }
    Money expense() const { return commission + fba + advertising + refund + otherExpense; }
    Money net() const { return income() + expense(); }
    CategoryFold& operator+=(const CategoryFold& o);
};

// The overview's keys with the fold's value for each.
std::vector<std::pair<const char*, Money>> overviewColumns(const CategoryFold& f);

// ---- Conversion ------------------------------------------------------------

// The rates a report converts with: the enterprise's own current rate per
// currency and the published rates by day, both CNY per 100 units. The
// amount → CNY step is the module's one rule (toCny in rules.hpp): CNY as it
// is, else the own rate, else the published rate of the day or the nearest
// earlier one, else nothing (the caller counts the amount as not converted).
class ReportRates {
  public:
    void setOwn(const std::string& currency, Rate per100) { own_[currency] = per100; }
    // Days of one currency must be added in ascending order.
    void addPublished(const std::string& currency, const BusinessDate& day, Rate per100) {
        published_[currency].push_back({day, per100});
    }
    std::optional<Rate> per100(const std::string& currency, const BusinessDate& day) const;
    std::optional<Money> toCny(Money amount, const std::string& currency,
                               const BusinessDate& day) const;
    // Through CNY: amount × rate(currency) / rate(target), rounded once.
    std::optional<Money> convert(Money amount, const std::string& currency,
                                 const std::string& target, const BusinessDate& day) const;

  private:
    std::map<std::string, Rate> own_;
    std::map<std::string, std::vector<DatedRate>> published_;
};

// What could not be converted: lines (or documents) and their currencies.
struct Unconverted {
    int64_t lines = 0;
    std::set<std::string> currencies;
    void add(const std::string& currency, int64_t n) {
        lines += n;
        currencies.insert(currency);
    }
    void merge(const Unconverted& o) {
        lines += o.lines;
        currencies.insert(o.currencies.begin(), o.currencies.end());
    }
};

// A sum in one target currency that keeps what it could not convert.
struct ConvertedSum {
    Money total;
    Unconverted missing;
    // Converts and adds; an amount without a rate is counted (n lines).
    void add(const ReportRates& rates, Money amount, const std::string& currency,
             const BusinessDate& day, int64_t n, const std::string& target = "CNY");
};

// ---- Own rates -------------------------------------------------------------

enum class OwnRateAction { Set, Delete };

// The save call of the rate page: a positive rate sets (or changes) the own
// rate; zero, a negative or no rate deletes it when the row has one (an id);
// otherwise the request is invalid.
Outcome<OwnRateAction> ownRateAction(bool hasId, const std::optional<Rate>& myprice);

// A currency code: three capital letters.
bool isCurrencyCode(std::string_view code);

// ---- Forms -----------------------------------------------------------------

struct AdInvoiceInput {
    std::optional<int64_t> id;
    std::string invoiceNumber;
    std::string marketplaceName;
    std::optional<BusinessDate> billingPeriodStart, billingPeriodEnd, issueDate, dueDate;
    Money amount;
    std::string currency = "USD";
    std::string status = "pending";
    std::string notes;
};

// The first problem of an invoice, or nullopt.
std::optional<std::string> adInvoiceProblem(const AdInvoiceInput& in);

struct ChannelOrderInput {
    std::optional<int64_t> id;
    std::string channel = "shopify";
    std::string orderNo;
    std::string marketplaceName;
    BusinessDate orderDate;
    Money amount, feeAmount, netAmount;
    std::string currency = "USD";
    std::string status = "pending";
    std::string settleStatus = "unsettled";
    std::string remark;
};

std::optional<std::string> channelOrderProblem(const ChannelOrderInput& in);

// ---- Summary dimensions ----------------------------------------------------

enum class Dimension { Sku, Msku, Asin, ParentAsin, Category, Owner, Group, Month };

// The `charttype` of the summary ("sku" when empty), or nullopt.
std::optional<Dimension> dimensionOf(std::string_view charttype);

}  // namespace korvex::commerce
