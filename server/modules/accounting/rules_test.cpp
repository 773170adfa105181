// The bookkeeping rules without a server: the status machine as a table,
// the balance check, subject codes and the tree, periods and carrying forward.
#include "modules/accounting/rules.hpp"

#include <gtest/gtest.h>

using namespace korvex;
using namespace korvex::accounting;

namespace {

using A = VoucherAction;
// An allowed action counts as OK: the checks compare `value_or` of the refusal against this, so a
// nullopt refusal matches it.
constexpr const char* OK = "";

// Builds Money from decimal text, so each case states its amounts as written, for example "99.99"
// or "-0.01".
Money y(const char* text) {
    return Money::of(text);
}
// Default-constructed Money; the cases use it for the side of a line that is left unfilled.
const Money O;  // zero

}  // namespace

// Each row gives the exact refusal text for one action in every status; OK marks the moves
// `statusRefusal` allows.
TEST(AccountingRules, statusMachineAllowsExactlyTheseMoves) {
    struct Row {
        A action;
        // The column index equals the status value, kDraft 0 through kVoided 4, so the loop can
        // pass its index straight to `statusRefusal`.
        const char* byStatus[5];  // draft, pending, reviewed, posted, voided
    } table[] = {
        {A::Edit,
         {OK, OK, "已审核的凭证不能修改，请先反审核",
          "已过账的凭证不能修改，如需更正请录入冲销凭证", "已作废的凭证不能修改"}},
        {A::Submit,
         {OK, OK, "已审核的凭证不能修改，请先反审核",
          "已过账的凭证不能修改，如需更正请录入冲销凭证", "已作废的凭证不能修改"}},
        {A::Review,
         {"草稿凭证不能审核，请先提交审核", OK, "凭证已审核，不能重复审核", "凭证已过账，不能审核",
          "已作废的凭证不能审核"}},
        {A::Unreview,
         {"凭证未审核，不能反审核", "凭证未审核，不能反审核", OK,
          "已过账的凭证不能反审核，请先反过账", "已作废的凭证不能反审核"}},
        {A::Post,
         {"凭证未审核，不能过账", "凭证未审核，不能过账", OK, "凭证已过账，不能重复过账",
          "已作废的凭证不能过账"}},
        {A::Unpost,
         {"凭证未过账，不能反过账", "凭证未过账，不能反过账", "凭证未过账，不能反过账", OK,
          "已作废的凭证不能反过账"}},
        {A::Void,
         {OK, OK, "已审核的凭证不能作废，请先反审核",
          "已过账的凭证不能作废，如需更正请录入冲销凭证", "凭证已作废"}},
        {A::Delete,
         {OK, OK, "已审核的凭证不能删除，请先反审核",
          "已过账的凭证不能删除，如需更正请录入冲销凭证", OK}},
        {A::Reverse,
         {"只能冲销已过账的凭证", "只能冲销已过账的凭证", "只能冲销已过账的凭证", OK,
          "只能冲销已过账的凭证"}},
    };
    // Nine actions times five statuses makes 45 checks; a failure prints the action name and the
    // status number.
    for (const auto& row : table)
        for (int s = 0; s < 5; ++s) {
            auto r = statusRefusal(s, row.action);
            EXPECT_EQ(r.value_or(""), row.byStatus[s]) << actionName(row.action) << " in " << s;
        }
    // `statusAfter` is only checked for allowed moves; the table above proves that the other moves
    // are refused.
    EXPECT_EQ(statusAfter(kDraft, A::Submit), kPending);
    EXPECT_EQ(statusAfter(kPending, A::Review), kReviewed);
    EXPECT_EQ(statusAfter(kReviewed, A::Post), kPosted);
    // Unposting goes back to reviewed, not pending, so a further Unreview is needed before the
    // voucher can be edited.
    EXPECT_EQ(statusAfter(kPosted, A::Unpost), kReviewed);
    EXPECT_EQ(statusAfter(kReviewed, A::Unreview), kPending);
    EXPECT_EQ(statusAfter(kPending, A::Void), kVoided);
    // A status outside 0..4 is refused even for Edit.
    EXPECT_TRUE(statusRefusal(7, A::Edit).has_value());
}

// Subject 1 is a parent (not a leaf) and subject 4 is a disabled leaf, so each one should trip its
// own check.
TEST(AccountingRules, onlyBalancedVouchersOnEnabledLeavesLeaveDraft) {
    std::map<int64_t, SubjectFacts> subjects{
        {1, {"1002", "银行存款", false, true}},
        {2, {"100201", "招行", true, true}},
        {3, {"6001", "主营业务收入", true, true}},
        {4, {"6051", "其他业务收入", true, false}},
    };
    struct Case {
        std::vector<LineFacts> lines;
        bool redInk;
        std::vector<std::string> problems;
    } cases[] = {
        {{{2, y("100"), O}, {3, O, y("100")}}, false, {}},
        {{{2, y("100"), O}, {3, O, y("99.99")}},
         false,
         {"借贷不平衡：借方合计 100.00，贷方合计 99.99"}},
        {{{2, y("0.1"), O}, {2, y("0.2"), O}, {3, O, y("0.3")}}, false, {}},
        {{{2, y("100"), O}},
         false,
         {"凭证至少需要两条分录", "借贷不平衡：借方合计 100.00，贷方合计 0.00"}},
        {{{1, y("100"), O}, {3, O, y("100")}}, false, {"第 1 行的科目 1002 银行存款 不是末级科目"}},
        {{{2, y("100"), O}, {4, O, y("100")}}, false, {"第 2 行的科目 6051 其他业务收入 已停用"}},
        {{{std::nullopt, y("100"), O}, {3, O, y("100")}}, false, {"第 1 行未选择会计科目"}},
        {{{99, y("100"), O}, {3, O, y("100")}}, false, {"第 1 行的会计科目不存在"}},
        {{{2, y("100"), y("100")}, {3, O, O}},
         false,
         {"第 2 行必须录入借方或贷方金额", "第 1 行不能同时录入借方和贷方金额"}},
        {{{2, y("-100"), O}, {3, O, y("-100")}},
         false,
         {"第 1 行的金额必须大于 0", "第 2 行的金额必须大于 0"}},
        {{{2, y("10000000000000.01"), O}, {3, O, y("10000000000000.01")}},
         false,
         {"第 1 行的金额超出范围", "第 2 行的金额超出范围"}},
        // A red-ink reversal carries negative amounts and nothing else.
        {{{2, y("-100"), O}, {3, O, y("-100")}}, true, {}},
        {{{2, y("100"), O}, {3, O, y("100")}},
         true,
         {"第 1 行是红字冲销分录，金额必须小于 0", "第 2 行是红字冲销分录，金额必须小于 0"}},
    };
    // The case index is printed on failure, since the cases have no names.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(balanceProblems(cases[i].lines, subjects, cases[i].redInk), cases[i].problems)
            << "case " << i;
    // A draft may be unbalanced, but never negative or two-sided.
    EXPECT_TRUE(draftProblems({{std::nullopt, y("5"), O}}).empty());
    // A draft gets the same wording as the full check for a negative amount.
    EXPECT_EQ(draftProblems({{2, y("-0.01"), O}}),
              std::vector<std::string>{"第 1 行的金额必须大于 0"});
}

// Only the four one-character types pass; a two-character type or any other character is rejected.
TEST(AccountingRules, voucherTypesAndNumbers) {
    for (const char* t : {"记", "收", "付", "转"}) EXPECT_TRUE(validVoucherType(t));
    for (const char* t : {"", "记账", "X", "现"}) EXPECT_FALSE(validVoucherType(t));
    struct {
        const char* text;
        int64_t no;
    } numbers[] = {{"001", 1}, {" 42 ", 42}, {"999999", 999999}};
    for (const auto& n : numbers) EXPECT_EQ(parseVoucherNo(n.text), n.no) << n.text;
    // "0" and "1000000" bound the range 1..999999. Signs, decimals, exponents and a type prefix
    // are all refused.
    for (const char* bad : {"", "0", "-1", "1.5", "1e3", "1000000", "记-1"})
        EXPECT_FALSE(parseVoucherNo(bad).has_value()) << bad;
}

TEST(AccountingRules, subjectCodesFollowTheirParents) {
    const char* anyProblem = "?";
    struct {
        const char* code;
        std::optional<std::string> parent;
        // Entries marked anyProblem only require some refusal; the others require the exact text,
        // with OK meaning none.
        const char* problem;  // OK, anyProblem or the exact text
    } codes[] = {
        {"1002", std::nullopt, OK},
        {"100201", "1002", OK},
        {"1002001", "1002", OK},
        {"10020", std::nullopt, "一级科目编码必须是 4 位数字"},
        {"10a2", std::nullopt, "科目编码只能由数字组成"},
        {"100101", "1002", anyProblem},  // not under its parent
        {"10021", "1002", anyProblem},   // one digit added
    };
    for (const auto& c : codes) {
        auto problem = subjectCodeProblem(c.code, c.parent);
        // This compares pointers, so only entries set to the `anyProblem` object take the loose
        // branch.
        if (c.problem == anyProblem)
            EXPECT_TRUE(problem) << c.code;
        else
            EXPECT_EQ(problem.value_or(OK), c.problem) << c.code;
    }
    // The first free two-digit suffix is taken: with 01 and 03 used, 02 comes back, not 04.
    EXPECT_EQ(nextChildCode("1002", std::vector<std::string>{"100201", "100203"}), "100202");
    // With no siblings, numbering starts at 01.
    EXPECT_EQ(nextChildCode("1002", std::vector<std::string>{}), "100201");
}

// Depth counts the subject's whole subtree, not only the subject itself.
TEST(AccountingRules, reparentRefusesCyclesAndDepthOverFive) {
    // 1 -> 2 -> 3 -> 4 (levels 1..4); 5 alone at level 1 with child 6.
    std::map<int64_t, TreeNode> tree{
        {1, {1, std::nullopt, 1}}, {2, {2, 1, 2}}, {3, {3, 2, 3}}, {4, {4, 3, 4}},
        {5, {5, std::nullopt, 1}}, {6, {6, 5, 2}}};
    // Subject 4 lies below 2 (2 → 3 → 4), so placing 2 under it would form a cycle.
    EXPECT_EQ(reparentProblem(tree, 2, 4), "不能移动到自身后代节点下");
    EXPECT_EQ(reparentProblem(tree, 2, 2), "不能把科目移动到它自身之下");
    // Subject 4 is at level 4, so 6 lands on level 5, which is still allowed.
    EXPECT_FALSE(reparentProblem(tree, 6, 4));                        // 6 becomes level 5
    // Subject 5 would sit at level 5, pushing its child 6 to level 6.
    EXPECT_EQ(reparentProblem(tree, 5, 4), "科目级次不能超过 5 级");  // 6 would be level 6
    // Under subject 3 (level 3), subject 5 becomes level 4 and 6 becomes level 5.
    EXPECT_FALSE(reparentProblem(tree, 5, 3));
    // Moving to the top level is allowed.
    EXPECT_FALSE(reparentProblem(tree, 3, std::nullopt));
}

TEST(AccountingRules, periodCodesAndOverlaps) {
    auto p = parsePeriodCode("202402");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->first().toString(), "2024-02-01");
    // 2024 is a leap year, so February ends on the 29th.
    EXPECT_EQ(p->last().toString(), "2024-02-29");
    EXPECT_EQ(p->next().text(), "202403");
    // December rolls over into January of the next year, and previous() does the reverse.
    EXPECT_EQ((PeriodCode{2024, 12}.next().text()), "202501");
    EXPECT_EQ((PeriodCode{2024, 1}.previous().text()), "202312");
    EXPECT_EQ(periodName(*p), "2024年2月");
    // Short or long texts, month 00 or 13, and non-digits all fail.
    for (const char* bad : {"2024", "202413", "202400", "20241", "abcdef", "1899012"})
        EXPECT_FALSE(parsePeriodCode(bad)) << bad;
    std::vector<DateRange> periods{
        {1, "202401", *BusinessDate::parse("2024-01-01"), *BusinessDate::parse("2024-01-31")}};
    // The end date is inclusive: a shared day, 31 January, counts as an overlap.
    EXPECT_TRUE(overlapping(periods, 0, *BusinessDate::parse("2024-01-31"),
                            *BusinessDate::parse("2024-02-29")));
    EXPECT_FALSE(overlapping(periods, 0, *BusinessDate::parse("2024-02-01"),
                             *BusinessDate::parse("2024-02-29")));
    // The period with id 1 is skipped as `self`, so it never overlaps itself while being edited.
    EXPECT_FALSE(overlapping(periods, 1, *BusinessDate::parse("2024-01-05"),
                             *BusinessDate::parse("2024-01-20")));
}

// Closing balances follow opening + debit − credit: 100 + 50 − 20 = 130, −100 + 0 − 30 = −130, and
// 5 + 0 − 5 = 0.
TEST(AccountingRules, closingBalancesCarryForwardAndShowByDirection) {
    std::map<int64_t, PeriodFigures> f{
        {1, {y("100"), y("50"), y("20")}}, {2, {y("-100"), O, y("30")}}, {3, {y("5"), O, y("5")}}};
    auto next = carryForward(f);
    EXPECT_EQ(next.at(1), y("130"));
    EXPECT_EQ(next.at(2), y("-130"));
    EXPECT_EQ(next.at(3), O);  // kept, so that an old opening is replaced
    // The amount is shown without sign, and the direction follows the sign of the debit-sense
    // balance whatever the subject's direction. A credit subject at +2 therefore shows 2 借, and
    // zero shows 平.
    struct {
        const char* debitSense;
        const char* subjectDirection;
        const char* amount;
        const char* shown;
    } shows[] = {
        {"130", "debit", "130", "借"},   {"-130", "debit", "130", "贷"},
        {"-130", "credit", "130", "贷"}, {"2", "credit", "2", "借"},
        {"0", "debit", "0", "平"},       {"0", "credit", "0", "平"},
    };
    for (const auto& c : shows) {
        auto b = showBalance(y(c.debitSense), c.subjectDirection);
        EXPECT_EQ(b.amount, y(c.amount)) << c.debitSense << " " << c.subjectDirection;
        EXPECT_EQ(b.direction, c.shown) << c.debitSense << " " << c.subjectDirection;
    }
}
