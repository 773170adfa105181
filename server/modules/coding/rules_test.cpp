/*
 * Table-driven tests for the rule functions. Each case builds a RuleShape with `shape`, compiles
 * it, and then checks one of these: the rendered code or refusal text, the compile refusals, cycle
 * keys and serial scopes, serial limits and length bounds, or parameter value checks. The
 * rendering tests use the fixed day 2026-03-05 and the business type "采购", so expected codes
 * contain 202603, 26, 0305 or that type. A shape must compile before it can be rendered. Refusals
 * are matched by prefix or by substring, not by the whole text.
 */
#include "modules/coding/rules.hpp"

#include <gtest/gtest.h>

using namespace korvex;
using namespace korvex::coding;

namespace {

// The parse result is dereferenced without a check, so every literal passed here must be a valid
// YYYY-MM-DD date.
BusinessDate day(const char* text) {
    return *BusinessDate::parse(text);
}

// Arguments are in the order structure, template, separator, prefix, suffix, reset. An empty
// template leaves the structure in charge, autoIncrement stays true and both lengths stay unset.
RuleShape shape(const char* structure, const char* templ = "", const char* sep = "",
                const char* prefix = "", const char* suffix = "", Reset reset = Reset::Never) {
    RuleShape s;
    s.structure = structure;
    s.templateText = templ;
    s.separator = sep;
    s.prefix = prefix;
    s.suffix = suffix;
    s.reset = reset;
    return s;
}

// Joins every message with " | ", so a substring check finds a problem even when compile reports
// several; {"a","b"} gives "a | b".
std::string joined(const Refusal& r) {
    std::string out;
    for (const auto& m : r.messages) out += (out.empty() ? "" : " | ") + m;
    return out;
}

}  // namespace

// Covers all three forms (segments, templates, levels), including refusals for missing values, bad
// parents and serial overflow.
TEST(CodingRules, rendersEverySegment) {
    struct {
        RuleShape shape;
        int64_t serial;
        const char* parent;
        std::map<std::string, std::string> params;
        // A leading "!" marks an expected refusal, and the rest only has to match the start of its
        // message.
        const char* code;  // or the start of the refusal, after "!"
    } cases[] = {
        // segments joined by the separator, between prefix and suffix
        {shape("YYYYMM+SEQ4", "", "-", "记"), 7, "", {}, "记-202603-0007"},
        {shape("YYYYMMDD+SEQ3", "", "", "BB", "Z"), 12, "", {}, "BB20260305012Z"},
        {shape("YY+MM+DD+SEQ2", "", "/"), 3, "", {}, "26/03/05/03"},
        {shape("TYPE+YYYY+SEQ"), 1, "", {}, "采购20260001"},
        {shape("PARENT+SEQ2", "", "."), 4, "A01", {}, "A01.04"},
        {shape("seq6"), 42, "", {}, "000042"},
        // a serial wider than its width is refused, never wrapped or widened
        {shape("SEQ2"), 100, "", {}, "!流水号已用完：2 位流水号最大为 99"},
        {shape("SEQ2"), 99, "", {}, "99"},
        // templates: literals, escapes, step and width, parameters
        {shape("YYYYMM+SEQ", "{YYYYMMDD}-{SEQ:5}"), 9, "", {}, "20260305-00009"},
        {shape("YYYYMM+SEQ", "{{{YY}}}{SEQ}", "", "P", "S"), 1, "", {}, "P{26}0001S"},
        {shape("SEQ", "{param:region}-{SEQ:3:5}"), 15, "", {{"region", "US"}}, "US-015"},
        {shape("SEQ", "{param:region}-{SEQ}"), 1, "", {}, "!参数“region”不能为空"},
        {shape("SEQ", "{PARENT}-{SEQ:2}"), 1, "", {}, "!该规则的编码包含父级编码"},
        {shape("SEQ", "X{TYPE}{MM}{DD}{SEQ:1}"), 9, "", {}, "X采购03059"},
        // levels: a top-level serial, children under a parent of each level
        {shape("4-2-2"), 1001, "", {}, "1001"},
        {shape("4-2-2"), 3, "1001", {}, "100103"},
        {shape("4-2-2"), 12, "100103", {}, "10010312"},
        {shape("4-2-2"), 1, "10010312", {}, "!父级编码“10010312”已是最末级"},
        {shape("4-2-2"), 1, "10011", {}, "!父级编码“10011”不符合层级结构 4-2-2"},
        {shape("4-2-2"), 100, "1001", {}, "!流水号已用完：2 位流水号最大为 99"},
        {shape("3-2", "", ".", "S"), 7, "S101", {}, "S101.07"},
        {shape("3-2", "", ".", "S"), 7, "101", {}, "!父级编码“101”不符合层级结构 3-2（前缀 S）"},
    };
    for (const auto& c : cases) {
        auto p = compile(c.shape);
        // ASSERT stops at the first shape that fails to compile, printing its structure and all
        // its messages.
        ASSERT_TRUE(p) << c.shape.structure << " " << joined(p.refusal());
        // Example: "YYYYMM+SEQ4" with separator "-", prefix 记 and serial 7 gives 记-202603-0007.
        // The prefix, the month 202603 and the serial padded to 4 digits are all joined by the
        // separator.
        auto code = render(p.value(), {day("2026-03-05"), c.serial, c.parent, "采购", c.params});
        // A refusal becomes "!" plus its message, so one string covers both outcomes.
        std::string got = code ? code.value() : "!" + code.refusal().message();
        // rfind(text, 0) == 0 means the result starts with the expected text, "!" included.
        if (c.code[0] == '!')
            EXPECT_EQ(got.rfind(c.code, 0), 0u) << got << " for " << c.shape.structure;
        else
            EXPECT_EQ(got, c.code) << c.shape.structure << " " << c.shape.templateText;
    }
}

// Checks that compile names each problem in a shape, and accepts the good ones.
TEST(CodingRules, savingSaysExactlyWhatIsWrong) {
    struct {
        RuleShape shape;
        const char* problem;  // a part of the message, "" when the shape is fine
    } cases[] = {
        {shape("4-2-2"), ""},
        {shape(""), "编码结构不能为空"},
        {shape("YYYYMM+SQE"), "结构中的“SQE”无法识别"},
        {shape("YYYYMM++SEQ"), "结构第 2 段为空"},
        {shape("SEQ0"), "流水号位数必须是 1 到 18"},
        {shape("SEQ", "{SEQ:4:0}"), "流水号步长必须是 1 到 1000000"},
        {shape("SEQ", "AB{SEQ"), "模板第 3 个字符的“{”没有闭合"},
        {shape("SEQ", "AB}{SEQ}"), "模板第 3 个字符的“}”没有对应的“{”"},
        {shape("SEQ", "{WEEK}{SEQ}"), "模板段“{WEEK}”无法识别"},
        {shape("SEQ", "{param:}{SEQ}"), "参数名只能由"},
        {shape("SEQ", "{SEQ}{SEQ:2}"), "只能有一个流水号段"},
        {shape("YYYYMM"), "自动递增的规则需要一个流水号段"},
        {shape("4-2", "", "", "", "X"), "层级结构（如 4-2-2）的规则不能设置后缀"},
        {shape("4-0-2"), "每一级长度必须是 1 到 18"},
        {shape("YYYYMM+SEQ", "", "", "", "", Reset::Daily), "按日重置的规则必须包含年、月、日"},
        {shape("YYMM+SEQ", "", "", "", "", Reset::Monthly), ""},
        {shape("MMDD+SEQ", "", "", "", "", Reset::Monthly), "按月重置的规则必须包含年、月"},
        {shape("SEQ", "", "", "", "", Reset::Yearly), "按年重置的规则必须包含年份"},
        {shape("4-2-2", "", "", "", "", Reset::Yearly), "按年重置的规则必须包含年份"},
        {shape("YYYY+SEQ", "{MM}{SEQ}", "", "", "", Reset::Yearly), "按年重置"},
        {shape("YYYYYYYY+SEQ"), "无法识别"},
        {shape("SEQ", "", "-----+"), "分隔符最多 5 个字符"},
    };
    for (const auto& c : cases) {
        auto p = compile(c.shape);
        // A successful compile yields "", so a case expecting "" fails if any refusal appears, and
        // other cases need their fragment somewhere in the joined messages.
        std::string got = p ? "" : joined(p.refusal());
        if (!*c.problem)
            EXPECT_EQ(got, "") << c.shape.structure << " " << c.shape.templateText;
        else
            EXPECT_NE(got.find(c.problem), std::string::npos)
                << c.shape.structure << " " << c.shape.templateText << " -> " << got;
    }
    // With autoIncrement off, a shape with no serial compiles, and adding SEQ to it is refused
    // with exactly this single message.
    RuleShape off = shape("YYYYMM");
    off.autoIncrement = false;
    EXPECT_TRUE(compile(off));
    off.structure = "YYYYMM+SEQ";
    EXPECT_EQ(compile(off).refusal().message(), "未开启自动递增的规则不能包含流水号段");
    // A minimum length above the maximum is refused at compile time, before any code is rendered.
    RuleShape lengths = shape("SEQ");
    lengths.minLength = 8;
    lengths.maxLength = 4;
    EXPECT_EQ(compile(lengths).refusal().message(), "最小长度不能大于最大长度");
}

TEST(CodingRules, resetCyclesTurnAtTheirBoundary) {
    struct {
        Reset reset;
        const char *before, *after;
        bool turns;
    } cases[] = {
        {Reset::Daily, "2026-03-05", "2026-03-06", true},
        {Reset::Daily, "2026-03-05", "2026-03-05", false},
        {Reset::Monthly, "2026-03-31", "2026-04-01", true},
        {Reset::Monthly, "2026-03-01", "2026-03-31", false},
        {Reset::Monthly, "2025-03-15", "2026-03-15", true},
        {Reset::Yearly, "2026-12-31", "2027-01-01", true},
        {Reset::Yearly, "2026-01-01", "2026-12-31", false},
        {Reset::Never, "2026-12-31", "2027-01-01", false},
    };
    for (const auto& c : cases) {
        // A cycle turns exactly when the two days get different keys. Monthly 2025-03-15 and
        // 2026-03-15 differ because the month key includes the year.
        EXPECT_EQ(cycleKey(c.reset, day(c.before)) != cycleKey(c.reset, day(c.after)), c.turns)
            << c.before << " → " << c.after;
    }
    EXPECT_EQ(cycleKey(Reset::Monthly, day("2026-03-31")), "2026-03");
    // The scope adds the parent only when the code contains it.
    auto levels = compile(shape("4-2")).value();
    // A yearly flat shape: its code has no parent segment, so different parents in the same year
    // share one scope, and crossing into 2027 starts a new one.
    auto flat = compile(shape("YYYY+SEQ", "", "", "", "", Reset::Yearly)).value();
    // Under a level structure, each parent code gets its own counter.
    EXPECT_NE(serialScope(levels, day("2026-03-05"), "1001"),
              serialScope(levels, day("2026-03-05"), "1002"));
    EXPECT_EQ(serialScope(flat, day("2026-03-05"), "1001"),
              serialScope(flat, day("2026-11-05"), "1002"));
    EXPECT_NE(serialScope(flat, day("2026-12-31"), ""), serialScope(flat, day("2027-01-01"), ""));
}

TEST(CodingRules, serialStepWidthAndLengthLimits) {
    // "{SEQ:3:25}" means width 3 and step 25.
    auto p = compile(shape("SEQ", "{SEQ:3:25}")).value();
    auto plan = serialFor(p, "").value();
    EXPECT_EQ(plan.width, 3);
    EXPECT_EQ(plan.step, 25);
    EXPECT_EQ(serialLimit(3), 999);
    // Eighteen nines still fit in int64_t, whose maximum is about 9.22e18.
    EXPECT_EQ(serialLimit(18), 999999999999999999);
    EXPECT_TRUE(checkSerial(plan, 999));
    // Overflow is a Conflict, not Invalid.
    EXPECT_EQ(checkSerial(plan, 1000).refusal().kind, Refusal::Kind::Conflict);

    // The parameter x plus a 2-digit serial (serial 1 renders as "01") must give 4 to 5 characters
    // in total.
    RuleShape bounded = shape("SEQ", "{param:x}{SEQ:2}");
    bounded.minLength = 4;
    bounded.maxLength = 5;
    auto b = compile(bounded).value();
    auto code = [&](const char* x) {
        auto r = render(b, {day("2026-03-05"), 1, "", "t", {{"x", x}}});
        return r ? r.value() : r.refusal().message();
    };
    EXPECT_EQ(code("AB"), "AB01");
    EXPECT_EQ(code("ABC"), "ABC01");
    EXPECT_EQ(code("A"), "编码“A01”只有 3 个字符，短于规则的最小长度 4");
    // Length is counted in characters, not bytes: "编码AB01" is 6 characters but 10 UTF-8 bytes.
    EXPECT_EQ(code("编码AB"), "编码“编码AB01”有 6 个字符，超过规则的最大长度 5");
}

TEST(CodingRules, parameterValuesByType) {
    struct {
        const char *type, *value;
        bool ok;
    } cases[] = {
        {"STRING", "华东", true},      {"NUMBER", "12", true},    {"NUMBER", "-1.50", true},
        {"NUMBER", "1e3", false},      {"NUMBER", "abc", false},  {"DATE", "2026-02-28", true},
        {"DATE", "2026-02-30", false}, {"BOOLEAN", "TRUE", true}, {"BOOLEAN", "0", true},
        {"BOOLEAN", "yes", false},     {"STRING", "", true},
    };
    // nullopt means the value is accepted. "1e3" is refused, "2026-02-30" fails as a date that
    // does not exist, uppercase "TRUE" passes, and an empty STRING passes.
    for (const auto& c : cases)
        EXPECT_EQ(!paramValueProblem("k", c.type, c.value), c.ok) << c.type << " " << c.value;
}
