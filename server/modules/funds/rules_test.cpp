// The funds rules without a database: amounts as typed, running balances,
// statistics periods and the two document state machines.
#include "modules/funds/rules.hpp"

#include <gtest/gtest.h>

#include <random>

#include "common/text.hpp"

namespace korvex::funds {
namespace {

// Each case gives the typed text and either the expected amount or, when amount is nullptr, the
// exact refusal; the default label 金额 is its prefix.
TEST(FundsRules, amountsAreReadAsTypedOrRefusedWithTheReason) {
    struct Case {
        const char* text;
        const char* amount;  // nullptr: refused
        const char* error;
    } cases[] = {
        {"0", "0.00", ""},
        {"12.5", "12.50", ""},
        {" 1,234.56 ", "1234.56", ""},
        {"-0", "0.00", ""},
        {"-1", nullptr, "金额不能为负数"},
        {"-0.01", nullptr, "金额不能为负数"},
        {"", nullptr, "请输入金额"},
        {"   ", nullptr, "请输入金额"},
        {"1.005", nullptr, "金额最多保留两位小数"},
        {"abc", nullptr, "金额格式不正确"},
        {"1e3", nullptr, "金额格式不正确"},
        {"--1", nullptr, "金额格式不正确"},
        {"99999999999999999999", nullptr, "金额格式不正确"},
        {"1000000000001", nullptr, "金额超出允许范围"},
    };
    // ASSERT on a success case stops the test before the next line dereferences an empty optional.
    for (const auto& c : cases) {
        auto r = readAmountText(c.text);
        if (c.amount) {
            ASSERT_TRUE(r.amount) << c.text << ": " << r.error;
            EXPECT_EQ(r.amount->toString(), c.amount) << c.text;
        } else {
            EXPECT_FALSE(r.amount) << c.text;
            EXPECT_EQ(r.error, c.error) << c.text;
        }
    }
}

TEST(FundsRules, runningBalancesNeverDriftOverManyDays) {
    // The fixed seed 7 makes the 5000 days identical on every run.
    std::mt19937_64 gen(7);
    std::vector<DayFlow> days;
    int64_t sum = 0;
    auto d = *BusinessDate::parse("2024-01-01");
    for (int i = 0; i < 5000; ++i) {
        // Each amount is below 1,000,000 units; sum tracks the net flow as a plain integer, apart
        // from Money.
        int64_t in = int64_t(gen() % 1'000'000), out = int64_t(gen() % 1'000'000);
        sum += in - out;
        days.push_back({d.plusDays(i), Money::fromUnits(in), Money::fromUnits(out)});
    }
    auto r = runningBalances(days, Money::of("0.10"));
    ASSERT_EQ(r.size(), days.size());
    // Opening 0.10 is 10 units, so the last balance must be the integer net flow plus exactly 10,
    // with no drift after 5000 additions.
    EXPECT_EQ(r.back().balance.units(), sum + 10);
    // Every step must equal the previous balance plus that day's income minus its expense.
    for (size_t i = 1; i < r.size(); ++i)
        EXPECT_EQ(r[i].balance, r[i - 1].balance + r[i].income - r[i].expense);
}

TEST(FundsRules, periodsGiveBucketsAndRefuseNonsense) {
    struct Case {
        const char *year, *month;
        // buckets 0 marks input readPeriod must refuse; first and last are then unused.
        int buckets;  // 0: refused
        const char *first, *last;
    } cases[] = {
        {"2024", "", 12, "2024-01-01", "2024-12-31"},
        {"2024", "02", 29, "2024-02-01", "2024-02-29"},
        {"2025", "3", 31, "2025-03-01", "2025-03-31"},
        {"", "", 0, "", ""},
        {"20x4", "", 0, "", ""},
        {"2024", "13", 0, "", ""},
        {"2024", "0", 0, "", ""},
        {"12345", "", 0, "", ""},
        {"2024", "1a", 0, "", ""},
    };
    for (const auto& c : cases) {
        auto p = readPeriod(c.year, c.month);
        if (!c.buckets) {
            EXPECT_FALSE(p) << c.year << "-" << c.month;
            continue;
        }
        ASSERT_TRUE(p) << c.year << "-" << c.month;
        EXPECT_EQ(p->buckets(), c.buckets);
        EXPECT_EQ(p->first().toString(), c.first);
        EXPECT_EQ(p->last().toString(), c.last);
    }
    struct Bucket {
        const char* day;
        int bucket;
    } buckets[] = {{"2024-02-29", 29}, {"2024-03-01", 0}, {"2023-02-01", 0}};
    auto feb = *readPeriod("2024", "02");
    for (const auto& b : buckets)
        EXPECT_EQ(feb.bucketOf(*BusinessDate::parse(b.day)), b.bucket) << b.day;
}

TEST(FundsRules, paymentFormTransitionsFollowTheTable) {
    using A = FormAction;
    // Rows: state 0..3; columns: Approve, Reject/Void, Pay, ChangePayMethod.
    const int expected[4][4] = {
        {1, 3, -1, 0},
        {-1, 3, 2, 1},
        {-1, 3, -1, -1},
        {-1, -1, -1, -1},
    };
    // The Reject column also stands for Void, which shares its branch; -1 in expected means
    // refused, any other value the resulting FormState.
    const A actions[4] = {A::Approve, A::Reject, A::Pay, A::ChangePayMethod};
    for (int s = 0; s < 4; ++s)
        for (int a = 0; a < 4; ++a) {
            auto to = formTransition(s, actions[a]);
            if (expected[s][a] < 0)
                EXPECT_FALSE(to) << "state " << s << " action " << a;
            else
                EXPECT_EQ(to, FormState(expected[s][a])) << "state " << s << " action " << a;
        }
    // An unknown state is refused even for Remark, which accepts all known states.
    EXPECT_FALSE(formTransition(7, A::Remark));
    // Paying a pending form carries the approve-first hint; paying a completed one does not.
    EXPECT_EQ(formRefusal("QK1", 0, A::Pay),
              "请款单 QK1 当前状态为「待审核」，不能付款（请先审核通过）");
    EXPECT_EQ(formRefusal("QK2", 2, A::Pay), "请款单 QK2 当前状态为「已完成」，不能付款");
}

// Any status but pending, including an unknown one, refuses every action; Edit on pending keeps
// pending.
TEST(FundsRules, receiptsMoveOnlyFromPending) {
    using A = ReceiptAction;
    struct Case {
        const char* status;
        A action;
        const char* to;  // nullptr: refused
    } cases[] = {
        {"pending", A::Confirm, "confirmed"}, {"pending", A::Void, "void"},
        {"pending", A::Edit, "pending"},      {"confirmed", A::Edit, nullptr},
        {"confirmed", A::Confirm, nullptr},   {"confirmed", A::Void, nullptr},
        {"void", A::Edit, nullptr},           {"void", A::Confirm, nullptr},
        {"void", A::Void, nullptr},           {"other", A::Confirm, nullptr},
    };
    for (const auto& c : cases) {
        auto to = receiptTransition(c.status, c.action);
        if (c.to)
            EXPECT_EQ(to, c.to) << c.status;
        else
            EXPECT_FALSE(to) << c.status;
    }
}

// Lower-case cny, XYZ and the empty code are not currencies, and amountRefusalFor gives none of
// them a decimals refusal.
TEST(FundsRules, currenciesAreListedOrderedAndHoldTheirDecimals) {
    struct Case {
        const char* code;
        bool known;
        const char* amount;
        const char* refusal;
    } cases[] = {
        {"CNY", true, "0.01", ""}, {"USD", true, "1234.56", ""},
        {"JPY", true, "1500", ""}, {"JPY", true, "1500.50", "日元金额不能有小数"},
        {"HKD", true, "1.10", ""}, {"cny", false, "1", ""},
        {"XYZ", false, "1", ""},   {"", false, "1", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isCurrency(c.code), c.known) << c.code;
        EXPECT_EQ(amountRefusalFor(Money::of(c.amount), c.code), c.refusal) << c.code << c.amount;
    }
    EXPECT_EQ(currencies().front(), "CNY");
    // Unlisted XYZ sorts last and the repeated USD appears once.
    EXPECT_EQ(orderedCurrencies({"USD", "XYZ", "JPY", "CNY", "USD", "EUR"}),
              (std::vector<std::string>{"CNY", "USD", "EUR", "JPY", "XYZ"}));
}

TEST(FundsRules, statisticsAnswerInOneCurrencyOrAskWhichOne) {
    using V = std::vector<std::string>;
    struct Case {
        std::optional<std::string> asked;
        V involved;
        const char* currency;  // nullptr: refused with `error`
        const char* error;
    } cases[] = {
        {std::nullopt, {}, "CNY", ""},
        {std::nullopt, {"USD"}, "USD", ""},
        {std::nullopt, {"USD", "USD"}, "USD", ""},
        {std::nullopt,
         {"USD", "CNY"},
         nullptr,
         "账户涉及多个币种（CNY、USD），请选择币种后再查看统计"},
        {"USD", {"USD", "CNY"}, "USD", ""},
        {"EUR", {"CNY"}, "EUR", ""},
        {"usd", {"USD"}, nullptr, "不支持的币种 usd"},
    };
    // An asked currency is taken even when not involved, no involved accounts gives CNY, and two
    // involved with none asked is refused naming them in list order.
    for (const auto& c : cases) {
        auto r = statisticsCurrency(c.asked, c.involved);
        if (c.currency) {
            EXPECT_EQ(r.currency, c.currency) << r.error;
        } else {
            EXPECT_FALSE(r.currency);
            EXPECT_EQ(r.error, c.error);
        }
    }
}

TEST(FundsRules, textHelpers) {
    // Two CJK characters of three bytes each plus three ASCII letters count as 5.
    EXPECT_EQ(utf8Length("备注abc"), 5u);
    // likeContains wraps the text in % and escapes %, _ and backslash with a backslash, the form
    // feeItemsLike expects.
    EXPECT_EQ(likeContains("50%_a\\"), "%50\\%\\_a\\\\%");
}

}  // namespace
}  // namespace korvex::funds
