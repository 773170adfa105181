// Pure rules of the commerce data: no database, no HTTP; table tests in
// rules_test.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "common/business_date.hpp"
#include "common/decimal.hpp"
#include "modules/commerce/model.hpp"

namespace korvex::commerce {

// ---- Currency conversion ---------------------------------------------------

struct DatedRate {
    BusinessDate day;
    Rate per100;  // CNY per 100 units
};

// The CNY value of `amount` in `currency` on `day`: CNY as it is; else with
// the enterprise's own rate when it has one; else with the published rate of
// that day or the nearest earlier one (`published` sorted by day). nullopt
// when there is none: such an amount is counted as not converted, never
// guessed. Rounded half away from zero to the fen.
std::optional<Money> toCny(Money amount, std::string_view currency, const BusinessDate& day,
                           std::optional<Rate> own, std::span<const DatedRate> published);

// amount × per100 / 100, rounded half away from zero to the fen.
Money applyPer100(Money amount, Rate per100);

// ---- Classification --------------------------------------------------------

// Finds a line's category: the exact row, then the row with amount
// description "*", then transaction type "*" with the description, then
// both "*". Earlier rules win over later ones with the same key (the
// enterprise's own rows come first).
class Classifier {
  public:
    explicit Classifier(const std::vector<CategoryRule>& rules);
    // nullopt when no row matches (the line is "other" and counted).
    std::optional<std::string_view> classify(std::string_view transactionType,
                                             std::string_view amountType,
                                             std::string_view amountDescription) const;

  private:
    std::map<std::tuple<std::string, std::string, std::string>, std::string, std::less<>> rows_;
};

// ---- Flat-file values ------------------------------------------------------

// How a file writes its amounts: "1,234.56" (Point) or "1.234,56" (Comma).
enum class DecimalMark { Unknown, Point, Comma };

// An amount as settlement files write it. A value with both marks, or with a
// mark that does not group three digits, tells the file's convention, which
// `mark` keeps (starting from the caller's default); a lone mark before
// exactly three digits ("1,234") is read by that convention. nullopt when
// the text is no amount or has more than two decimals.
std::optional<Money> parseFileAmount(std::string_view text, DecimalMark& mark);

// An instant: "2024-03-01 08:12:33 UTC" (also GMT), "01.03.2024 08:12:33 UTC",
// ISO 8601 "2024-03-01T08:12:33Z" / "+09:00" / "+0900" / "-07:00" (seconds
// and fractions optional). Epoch milliseconds, or nullopt.
std::optional<int64_t> parseFileInstant(std::string_view text);
// A day: "2024-03-01" or "01.03.2024" (or the day of one of the instants
// above as written). nullopt otherwise.
std::optional<BusinessDate> parseFileDay(std::string_view text);

// "YYYY-MM" of a day.
std::string monthOf(const BusinessDate& day);

}  // namespace korvex::commerce
