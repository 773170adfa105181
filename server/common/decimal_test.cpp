/*
 * Pins down the money and date rules by example. It covers which texts parse and how extra
 * decimals round, that sums stay exact and that overflow throws. It also covers how rate products
 * and quotients round, which date texts count as real days, and how day counts step across month
 * and year ends.
 */
#include "common/decimal.hpp"

#include <gtest/gtest.h>

#include "common/business_date.hpp"

using namespace korvex;

TEST(Money, parsesTextsExactlyAndRoundsHalfAwayFromZero) {
    struct Case {
        const char* text;
        const char* expected;  // nullptr: refused
    } cases[] = {
        {"0", "0.00"},
        {"12.3", "12.30"},
        {"-12.345", "-12.35"},
        {"12.344", "12.34"},
        {"1.005", "1.01"},
        {"-1.005", "-1.01"},
        {"0.125", "0.13"},
        {"+7", "7.00"},
        {".5", "0.50"},
        {"5.", "5.00"},
        {" 42.10 ", "42.10"},
        {"92233720368547758.07", "92233720368547758.07"},
        {"92233720368547758.08", nullptr},
        {"", nullptr},
        {"-", nullptr},
        {"1,000.00", nullptr},
        {"1e3", nullptr},
        {"12.3.4", nullptr},
        {"abc", nullptr},
        {"0x10", nullptr},
        {"1.2a", nullptr},
        {".", nullptr},
    };
    for (const auto& c : cases) {
        auto m = Money::parse(c.text);
        if (!c.expected) {
            EXPECT_FALSE(m) << c.text;
        } else {
            ASSERT_TRUE(m) << c.text;
            EXPECT_EQ(m->toString(), c.expected) << c.text;
        }
    }
}

TEST(Money, sumsNeverDrift) {
    // 0.1 added a thousand times is exactly 100, unlike binary floating point.
    Money sum;
    for (int i = 0; i < 1000; ++i) sum += Money::of("0.10");
    EXPECT_EQ(sum, Money::of("100"));
    EXPECT_EQ((Money::of("10.00") - Money::of("10.01")).toString(), "-0.01");
    // INT64_MAX units plus one unit overflows, so the checked add throws instead of wrapping.
    EXPECT_THROW(Money::fromUnits(INT64_MAX) + Money::of("0.01"), std::overflow_error);
}

TEST(Money, ratesAndDivisionRoundHalfAwayFromZero) {
    // 10000 units times 7123456 is 71234560000, which divided by 10^6 gives 71234.56, rounded to
    // 71235 units, "712.35".
    EXPECT_EQ(Money::of("100.00").times(Rate::of("7.123456")).toString(), "712.35");
    EXPECT_EQ(Money::of("-100.00").times(Rate::of("7.123456")).toString(), "-712.35");
    EXPECT_EQ(Money::of("0.05").times(Rate::of("0.5")).toString(), "0.03");  // 0.025 -> 0.03
    EXPECT_EQ(Money::of("-0.05").times(Rate::of("0.5")).toString(), "-0.03");
    // The shift is 2 + 6 - 2 = 6, so 1000 × 10^6 / 300 = 3333333.3, kept as 3333333 at scale 6.
    EXPECT_EQ(Money::of("10.00").dividedBy<6>(Money::of("3.00")).toString(), "3.333333");
    EXPECT_EQ(Money::of("2.00").dividedBy<2>(Money::of("3.00")).toString(), "0.67");
    // The shift is 2, so 100 × 100 / 800 = 12.5, which rounds to 13.
    EXPECT_EQ(Money::of("1.00").dividedBy<2>(Money::of("8.00")).toString(), "0.13");  // 0.125
    EXPECT_THROW(Money::of("1.00").dividedBy(Money::of("0")), std::domain_error);
    // 2345000 units with a step of 10^4 give quotient 234 and remainder 5000, which is half the
    // step, so the result is 235 steps, 2350000.
    EXPECT_EQ(Rate::of("2.345").roundedTo(2).toString(), "2.350000");
    EXPECT_EQ(Rate::of("-2.345").roundedTo(2).toString(), "-2.350000");
}

TEST(BusinessDate, acceptsOnlyRealCalendarDays) {
    for (const char* ok : {"2024-02-29", "2000-02-29", "1970-01-01", "2026-12-31"})
        EXPECT_EQ(BusinessDate::parse(ok)->toString(), ok);
    // 1900 is divisible by 100 and not by 400, so it has no February 29.
    for (const char* bad : {"2023-02-29", "1900-02-29", "2024-13-01", "2024-00-10", "2024-04-31",
                            "2024-4-01", "2024/04/01", "2024-04-01T00:00", "", "abcd-ef-gh"})
        EXPECT_FALSE(BusinessDate::parse(bad)) << bad;
}

TEST(BusinessDate, countsDays) {
    EXPECT_EQ(BusinessDate::parse("1970-01-01")->days(), 0);
    // 2024 is a leap year, so February 28 to March 1 spans two days.
    EXPECT_EQ(BusinessDate::parse("2024-03-01")->days() - BusinessDate::parse("2024-02-28")->days(),
              2);
    EXPECT_EQ(BusinessDate::parse("2024-12-31")->plusDays(1).toString(), "2025-01-01");
    EXPECT_EQ(BusinessDate::parse("2024-03-01")->plusDays(-1).toString(), "2024-02-29");
    EXPECT_LT(*BusinessDate::parse("2024-01-31"), *BusinessDate::parse("2024-02-01"));
}
