// The formula language and the ledger arithmetic, without a database.
#include "modules/books/formula.hpp"

#include <gtest/gtest.h>

#include "modules/books/ledger.hpp"

using namespace korvex;
using namespace korvex::books;

namespace {

// Parses decimal text into Money, e.g. "12.5" as 12.50.
Money m(const char* s) {
    return Money::of(s);
}

// Parent 0 means a top-level subject at level 1; any other id sets parentId and level 2, so these
// charts have two levels. The name just repeats the code.
Subject subj(int64_t id, const char* code, int64_t parent, bool credit, bool leaf = true) {
    Subject s;
    s.id = id;
    s.code = code;
    s.name = code;
    if (parent) s.parentId = parent;
    s.level = parent ? 2 : 1;
    s.creditSide = credit;
    s.leaf = leaf;
    return s;
}

// A balance row in fen.
BalanceRow row(int64_t period, int64_t subject, int64_t opening, int64_t debit, int64_t credit) {
    // The arguments count fen: 50000 is 500.00.
    return {period, subject, Money::fromUnits(opening), Money::fromUnits(debit),
            Money::fromUnits(credit)};
}

// Year from the first four characters, month from the rest: "202502" gives 2025 and 2.
Period per(int64_t id, const char* code, bool closed) {
    Period p;
    p.id = id;
    p.code = code;
    p.year = std::stoi(std::string(code).substr(0, 4));
    p.month = std::stoi(std::string(code).substr(4));
    p.closed = closed;
    return p;
}

// A small chart with two periods of 2025 (January closed) and one of 2024.
//   1001 cash (debit), 1002 bank (debit) with 100201 / 100202,
//   1602 accumulated depreciation (credit-side asset), 2202 payables (credit),
//   6001 revenue (credit), 6602 expenses (debit).
Books sampleBooks() {
    std::vector<Subject> s = {
        subj(1, "1001", 0, false, true),   subj(2, "1002", 0, false, false),
        subj(3, "100201", 2, false, true), subj(4, "100202", 2, false, true),
        subj(5, "1602", 0, true, true),    subj(6, "2202", 0, true, true),
        subj(7, "6001", 0, true, true),    subj(8, "6602", 0, false, true),
    };
    // Periods are listed newest first; the tests locate them by code, never by position.
    std::vector<Period> p = {
        per(11, "202502", false),
        per(10, "202501", true),
        per(9, "202412", true),
    };
    Books b(s, p);
    // December 2024: openings.
    b.addRow(row(9, 1, 50000, 0, 0));
    b.addRow(row(9, 3, 100000, 0, 0));
    // Credit-side balances are stored negative in the debit sense: 1602's -30000 reads as 300.00
    // on its own side.
    b.addRow(row(9, 5, -30000, 0, 0));
    b.addRow(row(9, 6, -120000, 0, 0));
    // January 2025 (opening carried by the close of December).
    b.addRow(row(10, 1, 50000, 20000, 5000));
    b.addRow(row(10, 3, 100000, 80000, 0));
    b.addRow(row(10, 4, 0, 10000, 0));
    b.addRow(row(10, 5, -30000, 0, 1000));
    b.addRow(row(10, 6, -120000, 0, 20000));
    b.addRow(row(10, 7, 0, 0, 90000));
    b.addRow(row(10, 8, 0, 6000, 0));
    // February: January is closed, so these openings are authoritative.
    b.addRow(row(11, 1, 65000, 0, 1000));
    b.addRow(row(11, 3, 180000, 50000, 0));
    b.addRow(row(11, 4, 10000, 0, 0));
    b.addRow(row(11, 5, -31000, 0, 1000));
    b.addRow(row(11, 6, -140000, 0, 0));
    b.addRow(row(11, 7, -90000, 0, 50000));
    b.addRow(row(11, 8, 6000, 2000, 0));
    return b;
}

// Figures that ignore any books: the subject's from-code as a number plus 100 times the measure's
// enum position, negated for a forced credit sense. QC("1") is 1 + 100 = 101, so QM(7) + QC("1") =
// 108. LJF("1") + LDF("1") = 701 + 801 = 1502.
class Constant : public formula::Figures {
  public:
    Money figure(formula::Measure measure, const formula::SubjectSet& s,
                 formula::Sense sense) override {
        // QM("1") = 1, QM("2") = 2, ...; other measures add 100 per kind.
        Money v = Money::whole(std::stoll(s.from) + 100 * static_cast<int>(measure));
        return sense == formula::Sense::Credit ? -v : v;
    }
};

}  // namespace

TEST(Formula, valuesOfWellFormedFormulas) {
    struct Case {
        const char* text;
        const char* value;
    } cases[] = {
        {"1 + 2 * 3", "7.00"},
        {"(1 + 2) * 3", "9.00"},
        {"-(4 - 10) / 4", "1.50"},
        {"10 / 3", "3.33"},
        {"2 / 3", "0.67"},      // rounded half away from zero at the end
        {"-2 / 3", "-0.67"},    //
        {"1 / 0 + 5", "5.00"},  // a division by zero counts zero
        {"QM(\"7\")", "7.00"},
        {"QM(7) + QC(\"1\")", "108.00"},
        {"期末(\"7\") - 期初(“1”)", "-94.00"},  // Chinese names and quotes
        {"QM（\"7\"）＋ 1", "8.00"},            // full-width brackets and plus
        {"qm(\"3\") * 2", "6.00"},              // names in any case
        {"QM(\"5\", \"贷\")", "-5.00"},
        {"QM(\"5\", credit)", "-5.00"},
        {"[A] + B * 2", "21.00"},
        {"[ 资产 合计 ] - A", "90.00"},
        {"LJF(\"1\") + LDF(\"1\")", "1502.00"},
        {"0.125 * 100", "12.50"},
        {"", "0.00"},
    };
    Constant figs;
    // Unknown codes throw, so an unexpected reference fails the case instead of counting zero.
    auto item = [](const std::string& code) -> Money {
        if (code == "A") return m("11");
        if (code == "B") return m("5");
        if (code == "资产 合计") return m("101");
        throw std::logic_error("unexpected item " + code);
    };
    for (const auto& c : cases) {
        auto p = formula::parse(c.text);
        ASSERT_FALSE(p.error) << c.text << ": " << p.error->message;
        // A blank formula parses to no root and no error, and counts as zero.
        Money v = p.root ? formula::toMoney(formula::evaluate(*p.root, figs, item)) : Money();
        EXPECT_EQ(v.toString(), c.value) << c.text;
    }
}

// An amount beyond what six decimals hold is an overflow the report refuses,
// not a wrapped number.
TEST(Formula, amountsOutOfRangeOverflowInsteadOfWrapping) {
    Constant figs;
    // INT64_MAX / 1000 fen times 10^4 exceeds int64, so fromMoney throws before the addition
    // happens.
    auto huge = [](const std::string&) { return Money::fromUnits(INT64_MAX / 1000); };
    auto p = formula::parse("[A] + 1");
    ASSERT_TRUE(p.root);
    EXPECT_THROW(formula::evaluate(*p.root, figs, huge), std::overflow_error);
}

TEST(Formula, syntaxErrorsNameThePositionAndTheFault) {
    struct Case {
        const char* text;
        size_t position;
        const char* message;
    } cases[] = {
        {"QM(\"1001\"", 10, "缺少“)”"},
        {"(1 + 2", 7, "缺少“)”"},
        {"1 +", 4, "公式不完整"},
        {"1 + * 2", 5, "此处应为数字、项目引用、函数或“(”，而不是“*”"},
        {"1 2", 3, "多余的内容“2”"},
        {"XYZ(\"1001\")", 1, "未知函数“XYZ”"},
        {"QM()", 4, "函数 QM 的第一个参数应为科目编码，例如 QM(\"1001\")"},
        {"QM(\"10a1\")", 4, "科目编码“10a1”只能由数字组成（范围写作“1001:1012”）"},
        {"QM(\"1999:1001\")", 4, "科目范围“1999:1001”的起点大于终点"},
        {"QM(\"1001\", \"上\")", 12, "方向参数只能是“借”或“贷”"},
        {"QM(\"1001\", 借, 贷)", 13, "函数 QM 最多有两个参数"},
        {"QM(\"1001)", 4, "字符串缺少结束的引号"},
        {"[A1 + 2", 1, "项目引用缺少“]”"},
        {"[ ] + 1", 1, "项目引用为空"},
        {"1 ; 2", 3, "无法识别的字符“;”"},
        {"1.2.3", 1, "数字“1.2.3”格式不正确"},
        {"期末(\"1001\") ＋ 。", 14, "无法识别的字符“。”"},
    };
    for (const auto& c : cases) {
        auto p = formula::parse(c.text);
        ASSERT_TRUE(p.error) << c.text;
        EXPECT_EQ(p.error->position, c.position) << c.text;
        EXPECT_EQ(p.error->message, c.message) << c.text;
        EXPECT_FALSE(p.root);
    }
}

TEST(Formula, collectsSubjectsAndItemsInOrder) {
    // The figures and items come back in text order: the range first, then JF. The bare Y counts
    // as an item, like [X].
    auto p = formula::parse("QM(\"1001:1012\") - JF(1122, 贷) + [X] * Y");
    ASSERT_FALSE(p.error);
    std::vector<const formula::Node*> figs;
    formula::collectFigures(*p.root, figs);
    ASSERT_EQ(figs.size(), 2u);
    EXPECT_EQ(figs[0]->subjects.text(), "1001:1012");
    EXPECT_EQ(figs[1]->measure, formula::Measure::Debit);
    EXPECT_EQ(figs[1]->sense, formula::Sense::Credit);
    std::vector<std::string> items;
    formula::collectItems(*p.root, items);
    EXPECT_EQ(items, (std::vector<std::string>{"X", "Y"}));
}

TEST(Ledger, parentsSumLeavesAndOpeningsCarryAcrossPeriods) {
    Books b = sampleBooks();
    auto feb = *b.periodIndexByCode("202502");
    auto jan = *b.periodIndexByCode("202501");
    const auto& f = b.figures(feb, feb);
    auto bank = *b.subjectIndexByCode("1002");
    // Bank's figures sum its leaves: openings 180000 + 10000 = 190000 fen, closing 190000 + 50000
    // debit = 240000.
    EXPECT_EQ(f[bank].opening.toString(), "1900.00");
    EXPECT_EQ(f[bank].closing().toString(), "2400.00");
    // January to February: opening of January, both months' movements.
    const auto& q = b.figures(jan, feb);
    auto cash = *b.subjectIndexByCode("1001");
    // Over January to February: opening 50000, debit 20000 + 0, credit 5000 + 1000, closing 64000.
    EXPECT_EQ(q[cash].opening.toString(), "500.00");
    EXPECT_EQ(q[cash].debit.toString(), "200.00");
    EXPECT_EQ(q[cash].credit.toString(), "60.00");
    EXPECT_EQ(q[cash].closing().toString(), "640.00");
    // Debit-sense balances of every top-level subject sum to zero.
    Money sum;
    for (size_t i = 0; i < b.subjects().size(); ++i)
        if (!b.subjects()[i].parentId) sum += f[i].closing();
    EXPECT_EQ(sum.units(), 0);
}

TEST(Ledger, openingOfAPeriodAfterAnOpenOneIsCarriedThroughItsMovements) {
    // January stays open: February's stored openings are stale (written
    // before January's postings), so February's opening is December's
    // closing carried through January.
    std::vector<Subject> s = {subj(1, "1001", 0, false, true)};
    std::vector<Period> p = {per(9, "202412", true), per(10, "202501", false),
                             per(11, "202502", false)};
    Books b(s, p);
    b.addRow(row(9, 1, 1000, 500, 0));
    b.addRow(row(10, 1, 1500, 300, 100));
    b.addRow(row(11, 1, 0, 0, 50));
    auto feb = *b.periodIndexByCode("202502");
    EXPECT_EQ(b.anchorOf(feb), 1u);
    // December's closing 1000 + 500 = 1500, plus January's 300 debit and minus 100 credit, gives
    // 1700. The stored February opening of 0 is not used, and the closing is 1700 - 50 = 1650.
    EXPECT_EQ(b.figures(feb, feb)[0].opening.toString(), "17.00");
    EXPECT_EQ(b.figures(feb, feb)[0].closing().toString(), "16.50");
}

TEST(Ledger, reportFiguresReadSubjectsInTheirDirection) {
    Books b = sampleBooks();
    // Figures of February, read by formulas evaluated against the sample books.
    PeriodFigures f(b, *b.periodIndexByCode("202502"));
    struct Case {
        const char* formula;
        const char* value;
    } cases[] = {
        {"QM(\"1002\")", "2400.00"},
        {"QM(\"1602\")", "320.00"},       // credit-side asset reads positive
        {"QM(\"1602\", 借)", "-320.00"},  // forced to the debit sense
        {"QM(\"2202\")", "1400.00"},
        {"QC(\"1001\")", "650.00"},
        {"JF(\"6602\") + DF(\"6001\")", "520.00"},
        {"JE(\"6001\")", "500.00"},
        {"LJ(\"6001\")", "1400.00"},  // January and February
        {"LJF(\"1001\")", "200.00"},
        {"LDF(\"1001\")", "60.00"},
        {"NC(\"1001\")", "500.00"},        // the year's opening
        {"QM(\"1001:1099\")", "3040.00"},  // cash and bank
        {"QM(\"1001:1602\")", "2720.00"},  // debit sense of the first: 3040 - 320
        {"QM(\"6001:6999\", 贷)", "1320.00"},
    };
    // No case refers to items, so any item lookup fails the test.
    auto noItems = [](const std::string&) -> Money { throw std::logic_error("no items"); };
    for (const auto& c : cases) {
        auto p = formula::parse(c.formula);
        ASSERT_FALSE(p.error) << c.formula;
        EXPECT_EQ(formula::toMoney(formula::evaluate(*p.root, f, noItems)).toString(), c.value)
            << c.formula;
    }
    // An unknown single subject code throws rather than reading zero.
    EXPECT_THROW(f.figure(formula::Measure::Closing, {"9999", ""}, formula::Sense::Own),
                 std::invalid_argument);
    // A range is accepted even when no subject falls inside it, while a single code must exist.
    EXPECT_TRUE(knownSubjects(b, {"100201", ""}));
    EXPECT_TRUE(knownSubjects(b, {"3001", "3999"}));
    EXPECT_FALSE(knownSubjects(b, {"3001", ""}));
}

TEST(Ledger, shownBalancesNameTheirSide) {
    // Positive balances show as debit, negative ones as credit with the sign dropped, and zero as
    // balanced.
    EXPECT_EQ(shown(m("12.5")).direction, "借");
    EXPECT_EQ(shown(m("-12.5")).direction, "贷");
    EXPECT_EQ(shown(m("-12.5")).amount.toString(), "12.50");
    EXPECT_EQ(shown(Money()).direction, "平");
}
