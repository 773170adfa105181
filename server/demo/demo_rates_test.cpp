// The demo rate table: the rate of a day is the row dated that day or the
// nearest earlier one; conversion to CNY rounds to the fen.
#include "demo/demo_rates.hpp"

#include <gtest/gtest.h>

namespace korvex::demo {
namespace {

TEST(DemoRates, aDayTakesTheNearestEarlierRowAndNothingIsGuessed) {
    struct Case {
        const char* currency;
        const char* day;
        const char* per100;  // nullptr: no rate
    } cases[] = {
        {"CNY", "1999-01-01", "100"},    {"USD", "2023-01-01", "678.40"},
        {"USD", "2023-03-31", "678.40"}, {"USD", "2023-04-01", "687.10"},
        {"USD", "2031-05-05", "710.30"}, {"JPY", "2025-02-14", "4.5590"},
        {"USD", "2022-12-31", nullptr},  {"XYZ", "2025-01-01", nullptr},
    };
    for (const auto& c : cases) {
        auto r = demoRatePer100(c.currency, *BusinessDate::parse(c.day));
        if (c.per100)
            EXPECT_EQ(r, Rate::of(c.per100)) << c.currency << " " << c.day;
        else
            EXPECT_FALSE(r) << c.currency << " " << c.day;
    }
}

TEST(DemoRates, conversionRoundsToTheFenAndQuotesThePerUnitRate) {
    struct Case {
        const char* amount;
        const char* per100;
        const char* cny;
        const char* perUnit;
    } cases[] = {
        {"53541.28", "712.34", "381395.95", "7.1234"},  // 381,395.95395
        {"0.01", "712.34", "0.07", "7.1234"},          {"1000", "4.5590", "45.59", "0.0456"},
        {"-100.00", "687.10", "-687.10", "6.8710"},    {"1500.45", "100", "1500.45", "1.0000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toCny(Money::of(c.amount), Rate::of(c.per100)), Money::of(c.cny)) << c.amount;
        EXPECT_EQ(perUnitText(Rate::of(c.per100)), c.perUnit);
    }
    EXPECT_EQ(groupedAmount(Money::of("1234567.8")), "1,234,567.80");
    EXPECT_EQ(groupedAmount(Money::of("-999.99")), "-999.99");
}

TEST(DemoRates, dailyRatesRunStraightBetweenTheQuarterlyRows) {
    struct Case {
        const char* currency;
        const char* day;
        const char* per100;  // nullptr: no rate
    } cases[] = {
        {"USD", "2024-01-01", "709.20"},  // a quarter's own day
        {"USD", "2024-04-01", "710.80"},
        {"USD", "2024-02-15", "709.9912"},  // 45 of 91 days from 709.20 towards 710.80
        {"MXN", "2026-12-31", "38.24"},     // the last row holds after the table
        {"CNY", "2024-02-15", "100"},
        {"USD", "2022-12-31", nullptr},
        {"XYZ", "2024-02-15", nullptr},
    };
    for (const auto& c : cases) {
        auto r = demoDailyRatePer100(c.currency, *BusinessDate::parse(c.day));
        if (c.per100)
            EXPECT_EQ(r, Rate::of(c.per100)) << c.currency << " " << c.day;
        else
            EXPECT_FALSE(r) << c.currency << " " << c.day;
    }
}

}  // namespace
}  // namespace korvex::demo
