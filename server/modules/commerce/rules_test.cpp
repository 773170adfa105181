/*
 * Table-driven tests of the commerce rules: conversion to CNY against two dated USD rates and an
 * own rate, classification through exact and wildcard rows, amount parsing with the DecimalMark
 * checked before and after each value, and instant and day parsing across the file formats. Each
 * table row holds its input and expected result, and an empty string or 0 stands for a refusal. A
 * loop runs every row and reports the failing row's input.
 */
#include "modules/commerce/rules.hpp"

#include <gtest/gtest.h>

using namespace korvex;
using namespace korvex::commerce;

namespace {

// Dereferences the parse result without checking it, so it is given only well-formed dates.
BusinessDate day(const char* s) {
    return *BusinessDate::parse(s);
}

}  // namespace

TEST(CommerceRules, conversionUsesOwnRateElsePublishedOnOrBeforeElseNothing) {
    // USD is published only on 03-01 and 03-04, so the weekend between them and any day before
    // 03-01 exercise the on-or-before lookup.
    std::vector<DatedRate> usd = {{day("2024-03-01"), Rate::of("710.00")},
                                  {day("2024-03-04"), Rate::of("712.50")}};
    struct {
        const char* amount;
        const char* currency;
        const char* day;
        const char* own;  // "" for none
        const char* cny;  // "" when not converted
    } cases[] = {
        {"100.00", "USD", "2024-03-01", "", "710.00"},  // that day's rate
        {"100.00", "USD", "2024-03-03", "", "710.00"},  // a weekend: the nearest earlier
        {"100.00", "USD", "2024-03-04", "", "712.50"},
        {"100.00", "USD", "2025-01-01", "", "712.50"},        // after the last published day
        {"100.00", "USD", "2024-02-29", "", ""},              // before the first: never guessed
        {"100.00", "USD", "2024-02-29", "700.00", "700.00"},  // the own rate wins on any day
        {"100.00", "USD", "2024-03-04", "700.00", "700.00"},
        {"-0.01", "USD", "2024-03-04", "", "-0.07"},  // -0.07125 → half away from zero
        {"0.01", "USD", "2024-03-04", "", "0.07"},
        {"123.45", "CNY", "2000-01-01", "", "123.45"},  // CNY needs no rate
        {"100.00", "EUR", "2024-03-04", "", ""},        // no rate of the currency at all
    };
    for (const auto& c : cases) {
        std::optional<Rate> own = *c.own ? std::optional(Rate::of(c.own)) : std::nullopt;
        // Only USD rows see the published table; EUR gets an empty span and must come back
        // unconverted, and JPY is tested separately below.
        auto got = toCny(Money::of(c.amount), c.currency, day(c.day), own,
                         std::string_view(c.currency) == "USD" ? std::span<const DatedRate>(usd)
                                                               : std::span<const DatedRate>());
        // An unconverted result prints as "", matching the rows whose expected cny is empty.
        EXPECT_EQ(got ? got->toString() : "", c.cny)
            << c.amount << " " << c.currency << " " << c.day;
    }
    // JPY per 100 units: 10,000 yen at 4.7360 per 100 = 473.60.
    std::vector<DatedRate> jpy = {{day("2024-01-01"), Rate::of("4.7360")}};
    // 10,000 yen is 1,000,000 cents; at 4.7360 per 100 that is 47,360 cents, or 473.60 CNY, taken
    // from a rate dated months before the day.
    EXPECT_EQ(toCny(Money::of("10000"), "JPY", day("2024-06-01"), std::nullopt, jpy)->toString(),
              "473.60");
}

TEST(CommerceRules, classificationTriesExactThenWildcards) {
    // The last two rows share amount type and description: the transaction wildcard serves Refund,
    // while Order has its own exact row.
    Classifier cl({{"Order", "ItemPrice", "Principal", "principal"},
                   {"Refund", "ItemPrice", "*", "refund"},
                   {"Refund", "ItemPrice", "Tax", "tax"},
                   {"*", "Cost of Advertising", "*", "advertising"},
                   {"*", "ItemFees", "Commission", "commission"},
                   {"Order", "ItemFees", "Commission", "other"}});
    struct {
        const char *t, *a, *d, *category;  // "" = no match
    } cases[] = {
        {"Order", "ItemPrice", "Principal", "principal"},
        {"Refund", "ItemPrice", "Principal", "refund"},  // description wildcard
        {"Refund", "ItemPrice", "Tax", "tax"},           // exact beats the wildcard
        {"other-transaction", "Cost of Advertising", "TransactionTotalAmount", "advertising"},
        {"Refund", "ItemFees", "Commission", "commission"},  // transaction wildcard
        {"Order", "ItemFees", "Commission", "other"},        // exact beats it
        {"Order", "ItemPrice", "Mystery", ""},
        {"order", "ItemPrice", "Principal", ""},  // texts compare exactly
    };
    // value_or("") turns no match into an empty category for the comparison.
    for (const auto& c : cases)
        EXPECT_EQ(std::string(cl.classify(c.t, c.a, c.d).value_or("")), c.category)
            << c.t << "/" << c.a << "/" << c.d;
    // The first of two rules with one key wins (the enterprise's own come first).
    Classifier own({{"Order", "X", "Y", "coupon"}, {"Order", "X", "Y", "other"}});
    // Both rows have one key; the constructor keeps the first, so "coupon" is expected.
    EXPECT_EQ(own.classify("Order", "X", "Y").value_or(""), "coupon");
}

TEST(CommerceRules, amountsInBothNumberConventions) {
    struct {
        const char* text;
        DecimalMark before;
        const char* value;  // "" = refused
        DecimalMark after;
    } cases[] = {
        {"1,234.56", DecimalMark::Unknown, "1234.56", DecimalMark::Point},
        {"1.234,56", DecimalMark::Unknown, "1234.56", DecimalMark::Comma},
        {"-1.234,5", DecimalMark::Unknown, "-1234.50", DecimalMark::Comma},
        {"12,34", DecimalMark::Unknown, "12.34", DecimalMark::Comma},
        {"-0.50", DecimalMark::Unknown, "-0.50", DecimalMark::Point},
        {"1234", DecimalMark::Unknown, "1234.00", DecimalMark::Unknown},
        {"1,234,567", DecimalMark::Unknown, "1234567.00", DecimalMark::Point},
        {"1.234.567,89", DecimalMark::Unknown, "1234567.89", DecimalMark::Comma},
        {"1,234", DecimalMark::Point, "1234.00", DecimalMark::Point},  // grouping in a point file
        {"1.234", DecimalMark::Comma, "1234.00", DecimalMark::Comma},  // grouping in a comma file
        {"1.234", DecimalMark::Point, "", DecimalMark::Point},         // three decimals
        {" 7.5 ", DecimalMark::Comma, "7.50", DecimalMark::Point},
        {"", DecimalMark::Unknown, "", DecimalMark::Unknown},
        {"abc", DecimalMark::Unknown, "", DecimalMark::Unknown},
        {"1,23,4", DecimalMark::Unknown, "", DecimalMark::Unknown},
        {"12.345.6", DecimalMark::Unknown, "", DecimalMark::Unknown},
        {"1.2.3,4", DecimalMark::Unknown, "", DecimalMark::Unknown},
    };
    for (const auto& c : cases) {
        // Each row starts from its own before mark, so no convention carries over between rows.
        DecimalMark mark = c.before;
        auto got = parseFileAmount(c.text, mark);
        EXPECT_EQ(got ? got->toString() : "", c.value) << "'" << c.text << "'";
        // The mark is compared only for accepted values; refused rows check the refusal alone.
        if (got) {
            EXPECT_EQ(mark, c.after) << c.text;
        }
    }
}

TEST(CommerceRules, instantsAndDaysOfTheFileFormats) {
    // The epoch milliseconds that every accepted row names, whatever its zone or layout.
    const int64_t t = 1709280753000;  // 2024-03-01T08:12:33Z
    struct {
        const char* text;
        int64_t millis;  // 0 = refused
    } cases[] = {
        {"2024-03-01 08:12:33 UTC", t},   {"01.03.2024 08:12:33 UTC", t},
        {"2024-03-01T08:12:33Z", t},      {"2024-03-01T08:12:33+00:00", t},
        {"2024-03-01T17:12:33+09:00", t}, {"2024-03-01T00:12:33-0800", t},
        {"2024-03-01T08:12:33.250Z", t},  {"2024-03-01 08:12:33 GMT", t},
        {"2024-03-01T08:12Z", t - 33000}, {"2024-03-01 08:12:33", 0},  // no zone
        {"2024-02-30 08:12:33 UTC", 0},   {"2024-03-01 25:00:00 UTC", 0},
        {"2024-03-01 08:12:33 PST", 0},
    };
    // value_or(0) makes a refusal compare as 0; "08:12Z" expects t - 33000 because missing seconds
    // count as 0.
    for (const auto& c : cases) EXPECT_EQ(parseFileInstant(c.text).value_or(0), c.millis) << c.text;
    EXPECT_EQ(parseFileDay("01.03.2024")->toString(), "2024-03-01");
    EXPECT_EQ(parseFileDay("2024-03-01")->toString(), "2024-03-01");
    // A full instant still yields only its written day.
    EXPECT_EQ(parseFileDay("2024-03-01 08:12:33 UTC")->toString(), "2024-03-01");
    // Slash dates match neither layout known to leadingDay.
    EXPECT_FALSE(parseFileDay("3/1/2024"));
    EXPECT_EQ(monthOf(day("2024-03-31")), "2024-03");
}
