// The pure rules of the commerce reports, as tables of cases.
#include "modules/commerce/reports_rules.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace korvex;
using namespace korvex::commerce;

namespace {

// Parses a date the test knows to be valid; the dereference has no check.
BusinessDate day(const char* t) {
    return *BusinessDate::parse(t);
}
// A null pointer becomes nullopt, the form of an absent query value.
std::optional<std::string> opt(const char* t) {
    return t ? std::optional<std::string>(t) : std::nullopt;
}

}  // namespace

// Every case runs with today 2026-11-20, so cases without latest data end at 2026-11 by default,
// e.g. the second case gives 2025-12 to 2026-11.
TEST(ReportMonths, resolvesRangesAndRefusesBadOnes) {
    struct Case {
        const char *from, *to, *latest;
        // Only wantFrom decides refusal; wantTo is not read for refused cases.
        const char *wantFrom, *wantTo;  // nullptr = refused
    } cases[] = {
        {nullptr, nullptr, "2025-06", "2024-07", "2025-06"},  // the year up to the latest data
        {nullptr, nullptr, nullptr, "2025-12", "2026-11"},    // no data: up to this month
        {"2025-03", "2025-05", "2024-01", "2025-03", "2025-05"},
        {"2025-03", nullptr, "2026-11", "2025-03", "2026-02"},  // a lone start runs a year
        {"2025-03", nullptr, "2025-05", "2025-03", "2025-05"},  // ... not past the data
        {"2025-03", nullptr, "2024-01", "2025-03", "2026-02"},  // data before the start
        {nullptr, "2025-02", "2026-11", "2024-03", "2025-02"},
        {"2025-02-17", "2025-02-28", nullptr, "2025-02", "2025-02"},  // days name their month
        {"2025-05", "2025-04", nullptr, nullptr, nullptr},            // backwards
        {"2025-13", nullptr, nullptr, nullptr, nullptr},
        {"2025/01", nullptr, nullptr, nullptr, nullptr},
        {"2025-02-30", nullptr, nullptr, nullptr, nullptr},
        {"2010-01", "2020-01", nullptr, nullptr, nullptr},  // 121 months
        {"2010-02", "2020-01", nullptr, "2010-02", "2020-01"},
    };
    // Trace of the first case: no bounds and latest 2025-06, so to is 2025-06 and from is 11
    // months earlier, 2024-07.
    for (const auto& c : cases) {
        std::optional<Month> latest;
        // latest is read with the same parser as the bounds, so it must be a valid month.
        if (c.latest) latest = parseMonth(c.latest);
        auto r = reportMonths(opt(c.from), opt(c.to), latest, day("2026-11-20"));
        // The label names the case's bounds in failure messages, "-" for an absent one.
        std::string label = std::string(c.from ? c.from : "-") + " " + (c.to ? c.to : "-");
        if (!c.wantFrom) {
            EXPECT_FALSE(r.ok()) << label;
            continue;
        }
        ASSERT_TRUE(r.ok()) << label << ": " << r.refusal().message();
        EXPECT_EQ(r.value().from.toString(), c.wantFrom) << label;
        EXPECT_EQ(r.value().to.toString(), c.wantTo) << label;
        // labels() and count() must agree on every accepted range.
        EXPECT_EQ(r.value().labels().size(), size_t(r.value().count()));
    }
    // A range across the year end, checked label by label.
    auto r = reportMonths(opt("2024-11"), opt("2025-02"), std::nullopt, day("2026-01-01"));
    EXPECT_EQ(r.value().labels(),
              (std::vector<std::string>{"2024-11", "2024-12", "2025-01", "2025-02"}));
    // 2024 is a leap year, so February ends on the 29th.
    EXPECT_EQ(parseMonth("2024-02")->last().toString(), "2024-02-29");
}

TEST(CategoryFold, overviewColumnsAddUp) {
    CategoryFold f;
    struct {
        const char* cat;
        const char* amount;
    } lines[] = {{"principal", "1000.00"},  {"shipping", "20.00"},   {"reimbursement", "5.50"},
                 {"commission", "-150.00"}, {"fba_fees", "-300.25"}, {"advertising", "-80.00"},
                 {"refund", "-40.00"},      {"promotion", "-10.00"}, {"storage", "-3.10"},
                 {"tax", "7.00"},           {"other", "-1.00"},      {"unknown-kind", "-2.00"}};
    // Trace: in_other is shipping 20.00 + reimbursement 5.50 = 25.50; out_other is promotion
    // −10.00, storage −3.10, tax +7.00, other −1.00 and the unknown −2.00 = −9.10; out_sum adds
    // commission, FBA, advertising and refund for −579.35, and converted_total is 1025.50 − 579.35
    // = 446.15.
    for (const auto& l : lines) f.add(l.cat, Money::of(l.amount));
    std::map<std::string, std::string> got;
    for (const auto& [k, v] : overviewColumns(f)) got[k] = v.toString();
    EXPECT_EQ(got["in_principal"], "1000.00");
    EXPECT_EQ(got["in_other"], "25.50");
    EXPECT_EQ(got["in_sum"], "1025.50");
    EXPECT_EQ(got["out_commission"], "-150.00");
    EXPECT_EQ(got["out_fba"], "-300.25");
    EXPECT_EQ(got["out_adv"], "-80.00");
    EXPECT_EQ(got["out_refund"], "-40.00");
    EXPECT_EQ(got["out_other"], "-9.10");  // promotion, storage, tax, other, unknown
    EXPECT_EQ(got["out_sum"], "-579.35");
    EXPECT_EQ(got["converted_total"], "446.15");
    CategoryFold twice = f;
    // Adding a fold to a copy of itself doubles every column, so net becomes 2 × 446.15 = 892.30.
    twice += f;
    EXPECT_EQ(twice.net().toString(), "892.30");
}

TEST(ReportRates, ownRateFirstThenNearestEarlierPublishedElseNothing) {
    ReportRates rates;
    // Published days go in ascending order per currency, as addPublished requires for the lookup.
    rates.addPublished("USD", day("2025-01-01"), Rate::of("718.60"));
    rates.addPublished("USD", day("2025-04-01"), Rate::of("720.30"));
    rates.addPublished("JPY", day("2025-01-01"), Rate::of("4.5590"));
    rates.addPublished("EUR", day("2025-01-01"), Rate::of("746.30"));
    struct Case {
        const char* currency;
        const char* day;
        const char* amount;
        const char* wantCny;  // nullptr = no rate
    } cases[] = {
        {"USD", "2025-01-01", "100.00", "718.60"},
        {"USD", "2025-03-31", "100.00", "718.60"},  // the nearest earlier day
        {"USD", "2025-04-01", "100.00", "720.30"},
        {"USD", "2024-12-31", "100.00", nullptr},  // before the first published day
        {"USD", "2025-02-01", "-0.01", "-0.07"},   // rounds half away from zero
        {"USD", "2025-02-01", "0.07", "0.50"},
        {"JPY", "2025-02-01", "12345.00", "562.81"},
        {"CNY", "2000-01-01", "12.34", "12.34"},
        {"SEK", "2025-02-01", "1.00", nullptr},
    };
    for (const auto& c : cases) {
        // Traces: −0.01 USD × 718.60 / 100 is −0.07186, giving −0.07; 0.07 × 7.186 is 0.50302,
        // giving 0.50; 12345 JPY × 4.5590 / 100 is 562.80855, giving 562.81. SEK has no rate at
        // all, and CNY needs none on any day.
        auto got = rates.toCny(Money::of(c.amount), c.currency, day(c.day));
        if (!c.wantCny) {
            EXPECT_FALSE(got) << c.currency << " " << c.day;
            continue;
        }
        ASSERT_TRUE(got) << c.currency << " " << c.day;
        EXPECT_EQ(got->toString(), c.wantCny) << c.currency << " " << c.day << " " << c.amount;
    }
    // The own rate wins on every day, also before the first published one.
    rates.setOwn("USD", Rate::of("700"));
    // Trace: 100 × 700 / 100 = 700.00, with no published USD day anywhere near 2020.
    EXPECT_EQ(rates.toCny(Money::of("100"), "USD", day("2020-01-01"))->toString(), "700.00");
    // Through CNY: 100 EUR = 746.30 CNY = 106.61 USD at the own 700.
    EXPECT_EQ(rates.convert(Money::of("100"), "EUR", "USD", day("2025-02-01"))->toString(),
              "106.61");
    // Same currency skips every rate lookup, so a day with no rates still returns 5.00.
    EXPECT_EQ(rates.convert(Money::of("5"), "USD", "USD", day("1999-01-01"))->toString(), "5.00");
    // SEK has neither an own nor a published rate, so the conversion gives nullopt.
    EXPECT_FALSE(rates.convert(Money::of("5"), "SEK", "USD", day("2025-02-01")));

    ConvertedSum sum;
    // The target defaults to CNY: 10 USD at the own 700 adds 70.00, while SEK (2 lines) and CHF (1
    // line) have no rate, so missing holds 3 lines and both codes.
    sum.add(rates, Money::of("10"), "USD", day("2025-02-01"), 3);
    sum.add(rates, Money::of("10"), "SEK", day("2025-02-01"), 2);
    sum.add(rates, Money::of("10"), "CHF", day("2025-02-01"), 1);
    EXPECT_EQ(sum.total.toString(), "70.00");
    EXPECT_EQ(sum.missing.lines, 3);
    EXPECT_EQ(sum.missing.currencies, (std::set<std::string>{"CHF", "SEK"}));
}

TEST(OwnRate, saveDecidesSetDeleteOrRefuse) {
    struct Case {
        bool hasId;
        const char* myprice;  // nullptr = missing or empty
        int want;             // 0 set, 1 delete, 2 refused
    } cases[] = {
        {false, "712.5", 0}, {true, "712.5", 0}, {true, "0", 1},      {true, nullptr, 1},
        {true, "-3", 1},     {false, "0", 2},    {false, nullptr, 2}, {false, "-1", 2},
    };
    for (const auto& c : cases) {
        std::optional<Rate> p;
        if (c.myprice) p = Rate::of(c.myprice);
        auto a = ownRateAction(c.hasId, p);
        // Maps the outcome to the table's codes: refused 2, Set 0, Delete 1.
        int got = !a.ok() ? 2 : a.value() == OwnRateAction::Set ? 0 : 1;
        EXPECT_EQ(got, c.want) << c.hasId << " " << (c.myprice ? c.myprice : "-");
    }
    // Lowercase, two- or four-letter, digit-bearing and empty codes below must all fail.
    EXPECT_TRUE(isCurrencyCode("USD"));
    for (const char* bad : {"usd", "US", "USDT", "U5D", ""})
        EXPECT_FALSE(isCurrencyCode(bad)) << bad;
}

TEST(Forms, invoiceAndChannelOrderChecks) {
    AdInvoiceInput ok;
    ok.invoiceNumber = "INV-1";
    ok.amount = Money::of("0");
    // Only a negative amount is refused, so zero passes.
    EXPECT_FALSE(adInvoiceProblem(ok));  // an amount of 0 is fine
    // Each check copies the valid invoice, applies one change and reports whether a problem was
    // found.
    auto bad = [&](auto change) {
        AdInvoiceInput in = ok;
        change(in);
        return adInvoiceProblem(in).has_value();
    };
    EXPECT_TRUE(bad([](AdInvoiceInput& i) { i.invoiceNumber.clear(); }));
    EXPECT_TRUE(bad([](AdInvoiceInput& i) { i.amount = Money::of("-1"); }));
    EXPECT_TRUE(bad([](AdInvoiceInput& i) { i.status = "cancelled"; }));
    EXPECT_TRUE(bad([](AdInvoiceInput& i) { i.currency = "usd"; }));
    EXPECT_TRUE(bad([](AdInvoiceInput& i) {
        i.billingPeriodStart = day("2025-02-01");
        i.billingPeriodEnd = day("2025-01-31");
    }));
    // Equal period ends pass, and overdue is one of the accepted statuses.
    EXPECT_FALSE(bad([](AdInvoiceInput& i) {
        i.billingPeriodStart = day("2025-01-01");
        i.billingPeriodEnd = day("2025-01-01");
        i.status = "overdue";
    }));

    ChannelOrderInput order;
    order.orderNo = "SO-1";
    order.channel = "self";
    // netAmount is never checked, so a negative net leaves the order valid.
    order.netAmount = Money::of("-2");  // kept as entered
    EXPECT_FALSE(channelOrderProblem(order));
    for (auto change : std::vector<std::function<void(ChannelOrderInput&)>>{
             [](ChannelOrderInput& o) { o.channel = "amazon"; },
             [](ChannelOrderInput& o) { o.orderNo.clear(); },
             [](ChannelOrderInput& o) { o.amount = Money::of("-5"); },
             [](ChannelOrderInput& o) { o.settleStatus = "done"; },
             [](ChannelOrderInput& o) { o.currency = "EURO"; },
         }) {
        // Each change is applied to a fresh copy, so every case breaks exactly one field.
        ChannelOrderInput o = order;
        change(o);
        EXPECT_TRUE(channelOrderProblem(o));
    }
}

TEST(Dimensions, chartTypes) {
    EXPECT_EQ(dimensionOf(""), Dimension::Sku);
    EXPECT_EQ(dimensionOf("month"), Dimension::Month);
    EXPECT_EQ(dimensionOf("categoryid"), Dimension::Category);
    EXPECT_EQ(dimensionOf("groupid"), Dimension::Group);
    // Matching is case-sensitive and the list is closed, so "SKU" and "brand" are both unknown.
    EXPECT_FALSE(dimensionOf("SKU"));
    EXPECT_FALSE(dimensionOf("brand"));
}
