// The code template language and the arithmetic of serials: pure functions,
// no database, no HTTP (table tests in rules_test.cpp). README.md describes
// the language with examples.
//
// A rule describes its codes in one of three forms:
//   levels     ruleStructure "4-2-2": hierarchical codes; a top-level code is
//              a 4-digit serial, a child is its parent code + separator + a
//              serial as wide as the next level
//   segments   ruleStructure "YYYYMM+SEQ4": date, serial, business type and
//              parent segments joined by the separator, between prefix and
//              suffix
//   template   ruleTemplate "{YYYYMMDD}-{SEQ:4:2}-{param:region}": free text
//              with segments in braces, between prefix and suffix; when the
//              template is not blank it decides the code
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/business_date.hpp"
#include "common/refusal.hpp"

namespace korvex::coding {

enum class Reset { Never, Daily, Monthly, Yearly };
// "NEVER", "DAILY", "MONTHLY", "YEARLY"; nullopt otherwise.
std::optional<Reset> resetOf(std::string_view code);

// What a rule (or a version of it) says about the shape of its codes.
struct RuleShape {
    std::string structure;     // "4-2-2", "YYYYMM+SEQ", "TYPE+YYYY+SEQ"
    std::string templateText;  // "{YYYYMMDD}-{SEQ:4}"; blank: the structure decides
    std::string separator, prefix, suffix;
    bool autoIncrement = true;
    Reset reset = Reset::Never;
    std::optional<int64_t> minLength, maxLength;
};

struct Segment {
    enum class Kind { Literal, Date, Serial, Parent, Type, Param };
    Kind kind = Kind::Literal;
    std::string text;  // Literal: the text; Date: the units ("YYYYMMDD"); Param: the key
    int width = 0;     // Serial: digits, zero-padded
    int64_t step = 1;  // Serial: added per code
};

// A compiled rule shape, ready to render codes.
struct Pattern {
    enum class Form { Levels, Segments, Template };
    Form form = Form::Segments;
    std::vector<Segment> segments;  // Segments and Template forms
    std::vector<int> levels;        // Levels form: the width of each level
    std::string separator, prefix, suffix;
    bool autoIncrement = true;
    Reset reset = Reset::Never;
    std::optional<int64_t> minLength, maxLength;

    bool hasSerial() const;
    bool usesParent() const;
    // The parameter keys the code needs, in template order.
    std::vector<std::string> params() const;
};

inline constexpr int kMaxSerialWidth = 18;
inline constexpr int kDefaultSerialWidth = 4;

// The pattern, or Invalid with one message per problem found.
Outcome<Pattern> compile(const RuleShape& shape);

// The cycle a day belongs to: "" (never), "2026-12-13", "2026-12", "2026".
std::string cycleKey(Reset reset, const BusinessDate& day);

// Where a serial counts: the cycle of the day, and the parent code when the
// code contains it (each parent numbers its children from the start).
std::string serialScope(const Pattern& p, const BusinessDate& day, const std::string& parent);

struct SerialPlan {
    int width = kDefaultSerialWidth;
    int64_t step = 1;
};
// The serial of a code under this parent. Invalid when the pattern needs a
// parent and none is given, or the parent does not fit a level structure.
Outcome<SerialPlan> serialFor(const Pattern& p, const std::string& parent);

// The largest serial of a width (9999 for 4).
int64_t serialLimit(int width);

// Conflict "…用完…" when the serial does not fit its width (never wrapped).
Outcome<void> checkSerial(const SerialPlan& plan, int64_t serial);

struct CodeInput {
    BusinessDate day;    // the local day of issue
    int64_t serial = 0;  // ignored by patterns without a serial
    std::string parent;  // the parent code, or empty
    std::string type;    // the business type
    std::map<std::string, std::string> params;
};

// The code. Invalid when a value the pattern needs is missing, or the code's
// length falls outside the rule's minimum and maximum; Conflict when the
// serial overflows its width.
Outcome<std::string> render(const Pattern& p, const CodeInput& in);

// ---- Option lists and parameter values -------------------------------------

inline const std::vector<std::string> kRuleTypes{"SUBJECT", "VOUCHER", "AUXILIARY", "ASSET",
                                                 "REPORT"};
inline const std::vector<std::string> kResetFrequencies{"NEVER", "DAILY", "MONTHLY", "YEARLY"};
inline const std::vector<std::string> kParamTypes{"STRING", "NUMBER", "DATE", "BOOLEAN"};
inline const std::vector<std::string> kRelationTypes{"EXTENDS", "REFERENCES", "DEPENDS"};
inline const std::vector<std::string> kOperationTypes{"CREATE", "UPDATE", "ENABLE", "DISABLE",
                                                      "DELETE"};

// The refusal text for a parameter value of the wrong form, or nullopt.
// NUMBER: a decimal number; DATE: YYYY-MM-DD; BOOLEAN: true/false/1/0.
std::optional<std::string> paramValueProblem(const std::string& key, const std::string& type,
                                             const std::string& value);

// The number of characters of a UTF-8 text.
size_t charCount(std::string_view utf8);

}  // namespace korvex::coding
