/*
 * Answers demo exchange-rate lookups from two constant tables. kDates holds sixteen quarter
 * starts, and kRates holds, for each currency, the CNY per 100 units valid from each start.
 * demoRatePer100 steps from row to row, while demoDailyRatePer100 draws a line between rows.
 * toCny, perUnitText and groupedAmount turn rates and amounts into converted and displayable
 * figures. Days are compared with kDates as strings produced by BusinessDate::toString.
 */
#include "demo/demo_rates.hpp"

#include <array>

namespace korvex::demo {

namespace {

// Quarter starts; a rate holds from its date until the next one.
constexpr std::array<const char*, 16> kDates = {
    "2023-01-01", "2023-04-01", "2023-07-01", "2023-10-01", "2024-01-01", "2024-04-01",
    "2024-07-01", "2024-10-01", "2025-01-01", "2025-04-01", "2025-07-01", "2025-10-01",
    "2026-01-01", "2026-04-01", "2026-07-01", "2026-10-01"};

// per100 holds decimal text, one entry for each entry of kDates, which Rate::of parses on use.
struct Row {
    const char* currency;
    std::array<const char*, 16> per100;
};

// Demo values in the range such tables showed, not quotations of any day.
constexpr std::array<Row, 8> kRates = {{
    {"USD",
     {"678.40", "687.10", "712.60", "717.90", "709.20", "710.80", "712.70", "709.50", "718.60",
      "720.30", "716.10", "711.40", "713.20", "715.60", "712.90", "710.30"}},
    {"EUR",
     {"731.50", "749.80", "778.30", "759.60", "780.20", "768.40", "770.90", "786.10", "746.30",
      "782.40", "837.90", "828.60", "824.10", "830.50", "826.70", "821.30"}},
    {"GBP",
     {"817.90", "851.20", "902.60", "874.40", "899.70", "897.60", "909.30", "944.80", "899.20",
      "931.50", "980.70", "956.30", "951.80", "958.20", "955.40", "949.90"}},
    {"JPY",
     {"5.1620", "5.1480", "4.9450", "4.8010", "4.8970", "4.6990", "4.4270", "4.7680", "4.5590",
      "4.7990", "4.9650", "4.8120", "4.7360", "4.7520", "4.7080", "4.6930"}},
    {"HKD",
     {"86.89", "87.53", "90.93", "91.78", "90.76", "90.84", "91.27", "91.35", "92.56", "92.64",
      "91.19", "91.35", "91.62", "91.88", "91.49", "91.20"}},
    {"CAD",
     {"500.40", "508.30", "538.20", "523.10", "534.50", "524.30", "520.60", "524.80", "499.20",
      "505.10", "524.30", "511.60", "514.40", "517.30", "515.90", "513.80"}},
    {"MXN",
     {"39.620", "37.410", "41.620", "40.950", "41.680", "42.770", "38.650", "35.480", "34.890",
      "35.930", "38.410", "38.690", "38.520", "38.930", "38.610", "38.240"}},
    {"AUD",
     {"470.60", "460.30", "474.80", "456.20", "483.40", "464.70", "475.50", "491.20", "445.80",
      "453.10", "469.20", "470.80", "468.30", "471.50", "469.70", "466.90"}},
}};

}  // namespace

std::optional<Rate> demoRatePer100(std::string_view currency, const BusinessDate& day) {
    if (currency == "CNY") return Rate::whole(100);
    std::string d = day.toString();
    for (const auto& row : kRates) {
        if (currency != row.currency) continue;
        std::optional<Rate> found;
        // Keeps the last row dated on or before the day. For 2024-05-10 that is the 2024-04-01
        // row, so USD gives 710.80. Before 2023-01-01, found stays empty.
        for (size_t i = 0; i < kDates.size(); ++i)
            if (kDates[i] <= d) found = Rate::of(row.per100[i]);
        return found;
    }
    return std::nullopt;
}

std::optional<Rate> demoDailyRatePer100(std::string_view currency, const BusinessDate& day) {
    if (currency == "CNY") return Rate::whole(100);
    std::string d = day.toString();
    for (const auto& row : kRates) {
        if (currency != row.currency) continue;
        if (d < kDates[0]) return std::nullopt;
        size_t i = 0;
        while (i + 1 < kDates.size() && kDates[i + 1] <= d) ++i;
        if (i + 1 == kDates.size()) return Rate::of(row.per100[i]);
        // Straight from this quarter's row to the next one's, by days.
        auto from = *BusinessDate::parse(kDates[i]), to = *BusinessDate::parse(kDates[i + 1]);
        int64_t a = Rate::of(row.per100[i]).units(), b = Rate::of(row.per100[i + 1]).units();
        int64_t span = to.days() - from.days(), at = day.days() - from.days();
        // A linear step by days in rate units of 10^-6, with the integer division truncating
        // toward zero. For USD on 2026-02-15, the day lies 45 of 90 days past 2026-01-01:
        // a=713200000 and b=715600000, so 2400000×45/90 = 1200000 gives 714.400000, then 714.4000.
        int64_t units = a + decimal_detail::mulDivRound(b - a, at, 0) / span;
        // Published tables quote four decimals.
        return Rate::fromUnits(units).roundedTo(4);
    }
    return std::nullopt;
}

// For example, 100.00 USD at 713.20 is 10000 cents × 713200000 / 10^8 = 71320 cents, which is
// 713.20 CNY.
Money toCny(Money amount, Rate per100) {
    // cents × (rate units of 10^-6) / 100 → cents: drop 6 + 2 decimals.
    return Money::fromUnits(decimal_detail::mulDivRound(amount.units(), per100.units(), 8));
}

// 713.200000 per 100 is 713200000 units; dropping four decimals gives 71320, printed as "7.1320".
std::string perUnitText(Rate per100) {
    // per100 / 100 at four decimals: units of 10^-6 per 100 = units of 10^-8 per unit.
    int64_t tenThousandths = decimal_detail::mulDivRound(per100.units(), 1, 4);
    return decimal_detail::formatUnits(tenThousandths, 4);
}

// Grouping works on the absolute value, so the minus sign is never counted as a digit; it is put
// back in front at the end.
std::string groupedAmount(Money amount) {
    std::string s =
        Money::fromUnits(amount.units() < 0 ? -amount.units() : amount.units()).toString();
    auto dot = s.find('.');
    // A comma goes every three digits left of the dot, and pos > 0 prevents a leading comma.
    // "123456.00" gets one comma at 3; "1234567.89" gets one at 4, then one at 1.
    for (int pos = int(dot) - 3; pos > 0; pos -= 3) s.insert(size_t(pos), ",");
    return amount.units() < 0 ? "-" + s : s;
}

}  // namespace korvex::demo
