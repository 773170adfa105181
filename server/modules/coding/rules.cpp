/*
 * Turns a rule's structure and template text into a Pattern, then renders codes from it. compile
 * parses the structure either as level widths ("4-2-2") or as '+'-joined tokens, lets a non-blank
 * template replace those segments, and gathers every problem into one refusal instead of stopping
 * at the first. From a compiled Pattern, serialScope names the counter a code draws from,
 * serialFor picks the serial width and step (from the parent's level for level rules), checkSerial
 * bounds the number, and render assembles the code and checks its length in characters.
 * paramValueProblem checks one parameter value against its declared type.
 */
#include "modules/coding/rules.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "common/text.hpp"

namespace korvex::coding {

namespace {

// Help text appended when a structure token cannot be recognised; kKnownTemplate plays the same
// part for template placeholders.
constexpr const char* kKnownStructure =
    "可用：YYYY、YY、MM、DD 及其组合（如 YYYYMM、YYYYMMDD）、SEQ 或 SEQ5（5 "
    "位流水号）、TYPE（业务类型）、"
    "PARENT（父级编码），以“+”连接；或层级长度如 4-2-2";
constexpr const char* kKnownTemplate =
    "可用：{YYYY}、{YY}、{MM}、{DD} 及其组合（如 {YYYYMMDD}）、{SEQ}、{SEQ:5}（5 "
    "位）、{SEQ:5:2}（5 位，步长 "
    "2）、{TYPE}、{PARENT}、{param:参数名}；字面的花括号写作 {{ 和 }}";

// Keywords are matched on this upper-cased copy, so "seq", "Seq" and "SEQ" read alike; the cast
// keeps bytes above 0x7F within toupper's valid range.
std::string upper(std::string_view s) {
    std::string out(s);
    for (auto& ch : out) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return out;
}

// Empty text is not all digits, so an empty piece fails every check built on this.
bool allDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// At most 18 digits always fits an int64, so from_chars cannot overflow and its result needs no
// check; leading zeros are accepted ("0005" is 5).
std::optional<int64_t> number(std::string_view s) {
    if (!allDigits(s) || s.size() > 18) return std::nullopt;
    int64_t v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// A run of date units (YYYY, YY, MM, DD), each at most once; nullopt when the
// text is something else.
std::optional<std::string> dateUnits(std::string_view token) {
    // Units are matched left to right, YYYY before YY, each of year, month and day at most once
    // and in any order: "YYYYMMDD" and "DDMMYY" pass, while "MMMM", "YYYYYY" and "YYY" fail. The
    // token is returned unchanged for dateText to render.
    if (token.empty()) return std::nullopt;
    bool year = false, month = false, day = false;
    size_t i = 0;
    while (i < token.size()) {
        auto rest = token.substr(i);
        if (rest.rfind("YYYY", 0) == 0 && !year) {
            year = true;
            i += 4;
        } else if (rest.rfind("YY", 0) == 0 && !year) {
            year = true;
            i += 2;
        } else if (rest.rfind("MM", 0) == 0 && !month) {
            month = true;
            i += 2;
        } else if (rest.rfind("DD", 0) == 0 && !day) {
            day = true;
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return std::string(token);
}

Segment segment(Segment::Kind kind, std::string text = {}) {
    Segment s;
    s.kind = kind;
    s.text = std::move(text);
    return s;
}

// Problems are collected instead of thrown, so one compile reports every fault in the structure
// and the template together.
struct Parsed {
    std::vector<Segment> segments;
    std::vector<std::string> problems;
};

// A serial segment from its width and step texts ("" = default).
Segment serialSegment(std::string_view width, std::string_view step, const std::string& where,
                      std::vector<std::string>& problems) {
    // Width defaults to kDefaultSerialWidth and step to 1; empty text keeps the default, and
    // out-of-range text also leaves it but records a problem, so compile refuses the rule anyway.
    // Structures supply only a width ("SEQ5"), templates a width and a step ("{SEQ:5:2}").
    Segment s{Segment::Kind::Serial, "", kDefaultSerialWidth, 1};
    if (!width.empty()) {
        auto w = number(width);
        if (!w || *w < 1 || *w > kMaxSerialWidth) {
            problems.push_back(where + "的流水号位数必须是 1 到 " +
                               std::to_string(kMaxSerialWidth) + " 的整数");
        } else {
            s.width = int(*w);
        }
    }
    if (!step.empty()) {
        auto st = number(step);
        if (!st || *st < 1 || *st > 1'000'000) {
            problems.push_back(where + "的流水号步长必须是 1 到 1000000 的整数");
        } else {
            s.step = *st;
        }
    }
    return s;
}

// Splits on '+', trimming and upper-casing each piece; because the loop also runs at the final
// position, an empty piece at either end or between two '+' is reported by its 1-based number.
// Keywords are tried before date units, and any piece starting with SEQ is a serial whose rest is
// the width: "SEQ" takes the default, "SEQ5" width 5, "SEQX" a problem.
Parsed parseStructure(const std::string& text) {
    Parsed out;
    size_t start = 0;
    int n = 0;
    while (start <= text.size()) {
        size_t plus = text.find('+', start);
        if (plus == std::string::npos) plus = text.size();
        std::string token = upper(trim(std::string_view(text).substr(start, plus - start)));
        ++n;
        std::string where = "结构第 " + std::to_string(n) + " 段“" + token + "”";
        if (token.empty()) {
            out.problems.push_back("结构第 " + std::to_string(n) + " 段为空（“+”前后都要有内容）");
        } else if (token == "TYPE") {
            out.segments.push_back(segment(Segment::Kind::Type));
        } else if (token == "PARENT") {
            out.segments.push_back(segment(Segment::Kind::Parent));
        } else if (token.rfind("SEQ", 0) == 0) {
            out.segments.push_back(
                serialSegment(std::string_view(token).substr(3), "", where, out.problems));
        } else if (auto units = dateUnits(token)) {
            out.segments.push_back(segment(Segment::Kind::Date, *units));
        } else {
            out.problems.push_back("结构中的“" + token + "”无法识别。" + kKnownStructure);
        }
        start = plus + 1;
    }
    return out;
}

// Walks the text byte by byte: "{{" and "}}" add literal braces, so "{{SEQ}}" renders the text
// {SEQ}, while a lone '{' opens a placeholder running to the next '}'. Literal text is gathered
// and flushed as one segment before each placeholder and at the end. A stray '}' is reported and
// skipped, but an unclosed '{' ends parsing, since no later '}' exists. Positions in messages are
// 1-based byte offsets.
Parsed parseTemplate(const std::string& text) {
    Parsed out;
    std::string literal;
    auto flush = [&] {
        if (!literal.empty()) out.segments.push_back(segment(Segment::Kind::Literal, literal));
        literal.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == '{' && i + 1 < text.size() && text[i + 1] == '{') {
            literal += '{';
            ++i;
        } else if (ch == '}' && i + 1 < text.size() && text[i + 1] == '}') {
            literal += '}';
            ++i;
        } else if (ch == '}') {
            out.problems.push_back("模板第 " + std::to_string(i + 1) +
                                   " 个字符的“}”没有对应的“{”（字面的花括号写作 {{ 和 }}）");
        } else if (ch == '{') {
            size_t close = text.find('}', i + 1);
            if (close == std::string::npos) {
                out.problems.push_back("模板第 " + std::to_string(i + 1) +
                                       " 个字符的“{”没有闭合（字面的花括号写作 {{ 和 }}）");
                break;
            }
            flush();
            std::string inner = trim(std::string_view(text).substr(i + 1, close - i - 1));
            std::string word = upper(inner);
            std::string where = "模板段“{" + inner + "}”";
            if (word == "TYPE") {
                out.segments.push_back(segment(Segment::Kind::Type));
            } else if (word == "PARENT") {
                out.segments.push_back(segment(Segment::Kind::Parent));
            } else if (word.rfind("PARAM:", 0) == 0) {
                // The key comes from the original-case text, so {param:Qty} keys on "Qty"; the six
                // skipped characters are "param:" in whatever case was written.
                std::string key = trim(std::string_view(inner).substr(6));
                bool ok = !key.empty() && key.size() <= 64 &&
                          std::all_of(key.begin(), key.end(), [](char c) {
                              return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
                                     c == '-' || c == '.';
                          });
                if (!ok)
                    out.problems.push_back(where +
                                           "的参数名只能由字母、数字、下划线、点和连字符组成");
                else
                    out.segments.push_back(segment(Segment::Kind::Param, key));
            } else if (word == "SEQ" || word.rfind("SEQ:", 0) == 0) {
                // "SEQ" has no arguments; "SEQ:5:2" gives width "5" and step "2"; "SEQ:5" leaves
                // the step empty, so 1. "SEQ:" and "SEQ::2" lack a width and are reported, yet a
                // default-width segment is still added.
                std::string_view args = word.size() > 3 ? std::string_view(word).substr(4) : "";
                size_t colon = args.find(':');
                auto width = args.substr(0, colon);
                auto step =
                    colon == std::string_view::npos ? std::string_view() : args.substr(colon + 1);
                if (word.size() > 3 && width.empty())
                    out.problems.push_back(where + "缺少流水号位数（如 {SEQ:4}）");
                out.segments.push_back(serialSegment(width, step, where, out.problems));
            } else if (auto units = dateUnits(word)) {
                out.segments.push_back(segment(Segment::Kind::Date, *units));
            } else {
                out.problems.push_back(where + "无法识别。" + kKnownTemplate);
            }
            // The loop's ++i then moves past the closing '}'.
            i = close;
        } else {
            literal += ch;
        }
    }
    flush();
    return out;
}

// "4-2-2" as level widths, or nullopt when the text is not of that form.
std::optional<std::vector<int>> parseLevels(const std::string& text,
                                            std::vector<std::string>& problems) {
    // nullopt only when the text holds a character other than digits, '-' and space, which sends
    // it to parseStructure; a bare number such as "6" is therefore a one-level structure. An empty
    // or out-of-range piece (as in "4--2") returns an empty list with a problem instead, keeping
    // the text out of parseStructure; more than 10 levels are reported but still returned. "4-2-2"
    // gives [4, 2, 2].
    std::string t = trim(text);
    if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) {
            return (c >= '0' && c <= '9') || c == '-' || c == ' ';
        }))
        return std::nullopt;
    std::vector<int> levels;
    size_t start = 0;
    while (start <= t.size()) {
        size_t dash = t.find('-', start);
        if (dash == std::string::npos) dash = t.size();
        auto w = number(trim(std::string_view(t).substr(start, dash - start)));
        if (!w || *w < 1 || *w > kMaxSerialWidth) {
            problems.push_back("层级结构“" + t + "”的每一级长度必须是 1 到 " +
                               std::to_string(kMaxSerialWidth) + " 的整数");
            return std::vector<int>{};
        }
        levels.push_back(int(*w));
        start = dash + 1;
    }
    if (levels.size() > 10) problems.push_back("层级结构最多 10 级");
    return levels;
}

struct Units {
    bool year = false, month = false, day = false;
};

// "YY" is searched within each date text, so YYYY counts as a year too: "YYMMDD" sets all three,
// "YYYYMM" year and month.
Units unitsOf(const std::vector<Segment>& segments) {
    Units u;
    for (const auto& s : segments) {
        if (s.kind != Segment::Kind::Date) continue;
        if (s.text.find("YY") != std::string::npos) u.year = true;
        if (s.text.find("MM") != std::string::npos) u.month = true;
        if (s.text.find("DD") != std::string::npos) u.day = true;
    }
    return u;
}

// Zero-pads on the left to the width and never truncates: pad(7, 3) is "007", pad(1234, 3) stays
// "1234".
std::string pad(int64_t value, int width) {
    std::string digits = std::to_string(value);
    if (int(digits.size()) < width) digits.insert(0, size_t(width) - digits.size(), '0');
    return digits;
}

std::string two(int v) {
    return pad(v, 2);
}

std::string dateText(const std::string& units, const BusinessDate& d) {
    // Units come from dateUnits, so the last branch can only be DD. YY is the year modulo 100,
    // padded to two digits.
    std::string out;
    size_t i = 0;
    while (i < units.size()) {
        if (units.compare(i, 4, "YYYY") == 0) {
            out += pad(d.year(), 4);
            i += 4;
        } else if (units.compare(i, 2, "YY") == 0) {
            out += two(d.year() % 100);
            i += 2;
        } else if (units.compare(i, 2, "MM") == 0) {
            out += two(d.month());
            i += 2;
        } else {
            out += two(d.day());
            i += 2;
        }
    }
    return out;
}

// The level a parent code ends at (0 = the first level), or a refusal.
Outcome<size_t> parentLevel(const Pattern& p, const std::string& parent) {
    // The structure text, such as "4-2-2", is rebuilt only for the refusal messages.
    std::string structure;
    for (size_t i = 0; i < p.levels.size(); ++i)
        structure += (i ? "-" : "") + std::to_string(p.levels[i]);
    auto misfit = Refusal::invalid("父级编码“" + parent + "”不符合层级结构 " + structure +
                                   (p.prefix.empty() ? "" : "（前缀 " + p.prefix + "）") +
                                   (p.separator.empty() ? "" : "（分隔符 " + p.separator + "）"));
    // The parent must start with the prefix; the rest is split at the separator when there is one,
    // otherwise cut into pieces of the level widths in order, where leftover text is a misfit.
    // Each piece must be all digits of exactly its level's width, and a parent already at the last
    // level is refused. With 4-2-2 and no separator, "000102" gives "0001" and "02", so level 1;
    // "00010" cuts to "0001" and "0" and is refused; "00010203" is already the last level.
    if (parent.rfind(p.prefix, 0) != 0) return misfit;
    std::string_view rest = std::string_view(parent).substr(p.prefix.size());
    std::vector<std::string_view> parts;
    if (!p.separator.empty()) {
        size_t start = 0;
        while (start <= rest.size()) {
            size_t at = rest.find(p.separator, start);
            if (at == std::string_view::npos) at = rest.size();
            parts.push_back(rest.substr(start, at - start));
            start = at + p.separator.size();
        }
    } else {
        size_t at = 0;
        // substr stops at the end, so a short final piece is kept short and fails the width check
        // below.
        for (size_t i = 0; i < p.levels.size() && at < rest.size(); ++i) {
            parts.push_back(rest.substr(at, size_t(p.levels[i])));
            at += size_t(p.levels[i]);
        }
        if (at != rest.size()) return misfit;
    }
    if (parts.empty() || parts.size() > p.levels.size()) return misfit;
    for (size_t i = 0; i < parts.size(); ++i)
        if (!allDigits(parts[i]) || parts[i].size() != size_t(p.levels[i])) return misfit;
    if (parts.size() == p.levels.size())
        return Refusal::invalid("父级编码“" + parent + "”已是最末级（层级结构 " + structure +
                                "），不能再编下级");
    return parts.size() - 1;
}

}  // namespace

// Exact, case-sensitive match of the stored reset code; any other text gives nullopt.
std::optional<Reset> resetOf(std::string_view code) {
    if (code == "NEVER") return Reset::Never;
    if (code == "DAILY") return Reset::Daily;
    if (code == "MONTHLY") return Reset::Monthly;
    if (code == "YEARLY") return Reset::Yearly;
    return std::nullopt;
}

// Level rules always number by serial, and (below) always depend on the parent, which for them may
// be empty to mean the first level.
bool Pattern::hasSerial() const {
    if (form == Form::Levels) return true;
    return std::any_of(segments.begin(), segments.end(),
                       [](const Segment& s) { return s.kind == Segment::Kind::Serial; });
}

bool Pattern::usesParent() const {
    if (form == Form::Levels) return true;
    return std::any_of(segments.begin(), segments.end(),
                       [](const Segment& s) { return s.kind == Segment::Kind::Parent; });
}

// Param segments only come from templates; each key is listed once, in order of first use.
std::vector<std::string> Pattern::params() const {
    std::vector<std::string> out;
    for (const auto& s : segments)
        if (s.kind == Segment::Kind::Param &&
            std::find(out.begin(), out.end(), s.text) == out.end())
            out.push_back(s.text);
    return out;
}

// Copies the shape's settings, then always parses the structure, so its problems are reported even
// when a non-blank template decides the segments. The form is Template when a template is given,
// else Levels when the structure reads as widths, else Segments.
Outcome<Pattern> compile(const RuleShape& shape) {
    std::vector<std::string> problems;
    Pattern p;
    p.separator = shape.separator;
    p.prefix = shape.prefix;
    p.suffix = shape.suffix;
    p.autoIncrement = shape.autoIncrement;
    p.reset = shape.reset;
    p.minLength = shape.minLength;
    p.maxLength = shape.maxLength;

    // The structure is always checked; the template, when given, decides.
    std::string structure = trim(shape.structure);
    std::vector<Segment> structureSegments;
    std::optional<std::vector<int>> levels;
    if (structure.empty()) {
        problems.emplace_back("编码结构不能为空（如 4-2-2、YYYYMM+SEQ、TYPE+YYYY+SEQ）");
    } else {
        levels = parseLevels(structure, problems);
        if (!levels) {
            auto parsed = parseStructure(structure);
            problems.insert(problems.end(), parsed.problems.begin(), parsed.problems.end());
            structureSegments = std::move(parsed.segments);
        }
    }
    if (!trim(shape.templateText).empty()) {
        auto parsed = parseTemplate(shape.templateText);
        problems.insert(problems.end(), parsed.problems.begin(), parsed.problems.end());
        p.form = Pattern::Form::Template;
        p.segments = std::move(parsed.segments);
    } else if (levels) {
        p.form = Pattern::Form::Levels;
        p.levels = *levels;
    } else {
        p.form = Pattern::Form::Segments;
        p.segments = std::move(structureSegments);
    }

    // Counts only segments; level rules have none and are checked on their own branch.
    auto serials = std::count_if(p.segments.begin(), p.segments.end(),
                                 [](const Segment& s) { return s.kind == Segment::Kind::Serial; });
    if (serials > 1) problems.emplace_back("编码只能有一个流水号段");
    // Level rules must auto-increment and take no suffix; other rules need exactly one serial when
    // auto-incrementing and none otherwise.
    if (p.form == Pattern::Form::Levels) {
        if (!p.autoIncrement) problems.emplace_back("层级结构的编码按流水号编排，不能关闭自动递增");
        if (!p.suffix.empty()) problems.emplace_back("层级结构（如 4-2-2）的规则不能设置后缀");
    } else if (p.autoIncrement && serials == 0) {
        problems.emplace_back("自动递增的规则需要一个流水号段（结构中的 SEQ 或模板中的 {SEQ}）");
    } else if (!p.autoIncrement && serials > 0) {
        problems.emplace_back("未开启自动递增的规则不能包含流水号段");
    }
    if (p.form != Pattern::Form::Levels && p.segments.empty())
        problems.emplace_back("编码模板没有任何内容");

    // Each reset period needs the date units that tell its cycles apart: a MONTHLY rule on
    // "TYPE+SEQ" is refused while "YYYYMM+SEQ" passes. Level rules carry no segments, so only
    // NEVER passes this check for them.
    Units u = unitsOf(p.segments);
    switch (p.reset) {
        case Reset::Daily:
            if (!(u.year && u.month && u.day))
                problems.emplace_back(
                    "按日重置的规则必须包含年、月、日日期段（如 "
                    "YYYYMMDD），否则重置后会产生重复编码");
            break;
        case Reset::Monthly:
            if (!(u.year && u.month))
                problems.emplace_back(
                    "按月重置的规则必须包含年、月日期段（如 YYYYMM），否则重置后会产生重复编码");
            break;
        case Reset::Yearly:
            if (!u.year)
                problems.emplace_back(
                    "按年重置的规则必须包含年份日期段（YYYY 或 YY），否则重置后会产生重复编码");
            break;
        case Reset::Never:
            break;
    }

    // Limits count characters through charCount, not bytes.
    if (charCount(p.prefix) > 32) problems.emplace_back("前缀最多 32 个字符");
    if (charCount(p.suffix) > 32) problems.emplace_back("后缀最多 32 个字符");
    if (charCount(p.separator) > 5) problems.emplace_back("分隔符最多 5 个字符");
    if (p.minLength && (*p.minLength < 1 || *p.minLength > 200))
        problems.emplace_back("最小长度必须在 1 到 200 之间");
    if (p.maxLength && (*p.maxLength < 1 || *p.maxLength > 200))
        problems.emplace_back("最大长度必须在 1 到 200 之间");
    if (p.minLength && p.maxLength && *p.minLength > *p.maxLength)
        problems.emplace_back("最小长度不能大于最大长度");

    // Every gathered problem goes back in one refusal.
    if (!problems.empty()) return Refusal::invalidAll(std::move(problems));
    return p;
}

// The counter's cycle: the whole day text for DAILY, its first 7 characters for MONTHLY, its first
// 4 for YEARLY, and an empty key for NEVER, so a never-reset counter is not split by date.
std::string cycleKey(Reset reset, const BusinessDate& d) {
    switch (reset) {
        case Reset::Daily:
            return d.toString();
        case Reset::Monthly:
            return d.toString().substr(0, 7);
        case Reset::Yearly:
            return d.toString().substr(0, 4);
        case Reset::Never:
            break;
    }
    return "";
}

// The counter key is the cycle key, '|', then the parent only when the pattern uses one. A rule
// without a parent segment thus shares one counter across parents, and a NEVER rule without one
// always uses "|".
std::string serialScope(const Pattern& p, const BusinessDate& day, const std::string& parent) {
    return cycleKey(p.reset, day) + "|" + (p.usesParent() ? parent : std::string());
}

Outcome<SerialPlan> serialFor(const Pattern& p, const std::string& parent) {
    // Level rules take the first level's width for a first-level code, else the width of the level
    // after the parent's, with step 1: on 4-2-2, a parent at level 1 gives width 2.
    if (p.form == Pattern::Form::Levels) {
        if (parent.empty()) return SerialPlan{p.levels.front(), 1};
        auto level = parentLevel(p, parent);
        if (!level) return level.refusal();
        return SerialPlan{p.levels[level.value() + 1], 1};
    }
    if (p.usesParent() && parent.empty())
        return Refusal::invalid("该规则的编码包含父级编码，请填写父级编码");
    // compile allows at most one serial, so the first found is the one; with none the plan keeps
    // SerialPlan's defaults.
    for (const auto& s : p.segments)
        if (s.kind == Segment::Kind::Serial) return SerialPlan{s.width, s.step};
    return SerialPlan{};
}

// Ten to the width, minus one: width 4 allows up to 9999.
int64_t serialLimit(int width) {
    int64_t limit = 1;
    for (int i = 0; i < width; ++i) limit *= 10;
    return limit - 1;
}

Outcome<void> checkSerial(const SerialPlan& plan, int64_t serial) {
    // The upper bound is checked first: with width 3, serial 1000 is a conflict (maximum 999), and
    // the number is never wrapped back to a smaller one.
    if (serial > serialLimit(plan.width))
        return Refusal::conflict("流水号已用完：" + std::to_string(plan.width) +
                                 " 位流水号最大为 " + std::to_string(serialLimit(plan.width)) +
                                 "，下一个将是 " + std::to_string(serial) +
                                 "。编码不会回绕重发；请调整规则的流水号位数或重置周期");
    if (serial < 1) return Refusal::invalid("流水号必须大于 0");
    return {};
}

Outcome<std::string> render(const Pattern& p, const CodeInput& in) {
    // The plan is computed even for rules without a serial, so a missing or misfit parent is
    // refused for them too; the serial is bounded only when the pattern has one.
    auto plan = serialFor(p, in.parent);
    if (!plan) return plan.refusal();
    if (p.hasSerial())
        if (auto fits = checkSerial(plan.value(), in.serial); !fits) return fits.refusal();

    std::string code;
    // A first-level code is the prefix plus the padded serial; a child is the parent (which
    // already carries the prefix), the separator and the serial padded to its level's width:
    // parent "0001", separator "-", serial 5 on 4-2-2 gives "0001-05".
    if (p.form == Pattern::Form::Levels) {
        code = in.parent.empty() ? p.prefix : in.parent + p.separator;
        code += pad(in.serial, plan.value().width);
    } else {
        std::vector<std::string> parts;
        for (const auto& s : p.segments) {
            switch (s.kind) {
                case Segment::Kind::Literal:
                    parts.push_back(s.text);
                    break;
                case Segment::Kind::Date:
                    parts.push_back(dateText(s.text, in.day));
                    break;
                case Segment::Kind::Serial:
                    parts.push_back(pad(in.serial, s.width));
                    break;
                case Segment::Kind::Parent:
                    parts.push_back(in.parent);
                    break;
                case Segment::Kind::Type:
                    // Type and parameter values are trimmed before use and must not be blank; the
                    // first failing segment, in segment order, gives the refusal.
                    if (trim(in.type).empty())
                        return Refusal::invalid("该规则的编码包含业务类型，请填写业务类型");
                    parts.push_back(trim(in.type));
                    break;
                case Segment::Kind::Param: {
                    auto it = in.params.find(s.text);
                    if (it == in.params.end() || trim(it->second).empty())
                        return Refusal::invalid("参数“" + s.text + "”不能为空");
                    parts.push_back(trim(it->second));
                    break;
                }
            }
        }
        // Template form concatenates prefix, parts and suffix with no separator; Segments form
        // joins them with the separator, so prefix "PO", separator "-", structure "TYPE+SEQ4",
        // type "A" and serial 12 give "PO-A-0012".
        if (p.form == Pattern::Form::Template) {
            code = p.prefix;
            for (const auto& part : parts) code += part;
            code += p.suffix;
        } else {
            if (!p.prefix.empty()) parts.insert(parts.begin(), p.prefix);
            if (!p.suffix.empty()) parts.push_back(p.suffix);
            for (size_t i = 0; i < parts.size(); ++i) code += (i ? p.separator : "") + parts[i];
        }
    }

    // Length is checked on the finished code, in characters, so the refusal can quote it.
    size_t length = charCount(code);
    if (p.minLength && int64_t(length) < *p.minLength)
        return Refusal::invalid("编码“" + code + "”只有 " + std::to_string(length) +
                                " 个字符，短于规则的最小长度 " + std::to_string(*p.minLength));
    if (p.maxLength && int64_t(length) > *p.maxLength)
        return Refusal::invalid("编码“" + code + "”有 " + std::to_string(length) +
                                " 个字符，超过规则的最大长度 " + std::to_string(*p.maxLength));
    return code;
}

std::optional<std::string> paramValueProblem(const std::string& key, const std::string& type,
                                             const std::string& value) {
    // A blank value is not judged here; render refuses a blank value for any parameter the
    // template uses. Control characters below 0x20 are refused for every type.
    std::string v = trim(value);
    if (v.empty()) return std::nullopt;
    if (charCount(v) > 64) return "参数“" + key + "”的值最多 64 个字符";
    for (char ch : v)
        if (static_cast<unsigned char>(ch) < 0x20) return "参数“" + key + "”的值不能含控制字符";
    if (type == "NUMBER") {
        // NUMBER is an optional sign, digits, then optionally one '.' and digits: "-12.5" and "+3"
        // pass, while "12.", ".5", "1e3" and "1.2.3" fail. With no dot the fraction is taken as
        // "0" so only the whole part is judged.
        size_t i = (v[0] == '-' || v[0] == '+') ? 1 : 0;
        size_t dot = v.find('.', i);
        std::string_view whole = std::string_view(v).substr(i, dot - i);
        std::string_view frac =
            dot == std::string::npos ? std::string_view("0") : std::string_view(v).substr(dot + 1);
        if (!allDigits(whole) || !allDigits(frac)) return "参数“" + key + "”必须是数字";
    } else if (type == "DATE") {
        if (!BusinessDate::parse(v)) return "参数“" + key + "”必须是日期（YYYY-MM-DD）";
    } else if (type == "BOOLEAN") {
        // BOOLEAN is case-insensitive; types other than NUMBER, DATE and BOOLEAN accept any text
        // within the limits above.
        std::string u = upper(v);
        if (u != "TRUE" && u != "FALSE" && u != "1" && u != "0")
            return "参数“" + key + "”只能是 true、false、1 或 0";
    }
    return std::nullopt;
}

size_t charCount(std::string_view utf8) {
    // Counts bytes that are not UTF-8 continuation bytes (10xxxxxx), one per code point: "编码" is 6
    // bytes and 2 characters.
    return size_t(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace korvex::coding
