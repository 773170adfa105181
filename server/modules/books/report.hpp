// Financial statements from report templates: each item is a line with a
// formula (or the sum of its children); the report is the items evaluated
// over one period of the books. Pure code apart from the Books it reads.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "modules/books/ledger.hpp"

namespace korvex::books {

struct ReportItem {
    int64_t id = 0;
    std::string code;
    std::string name;
    std::string parentCode;
    std::string level = "1";
    std::string dataType = "DIRECT";     // GROUP, DIRECT, FORMULA
    std::string formulaType = "DIRECT";  // DIRECT, FORMULA, CUSTOM, CALCULATED
    std::string rule;                    // the formula text
    std::string status = "1";
    bool leaf = false;
    bool showZero = true;
    int64_t lineNumber = 0;
    bool enabled() const { return status != "0"; }
    // CALCULATED items sum their enabled children; the others evaluate the rule.
    bool sumsChildren() const { return formulaType == "CALCULATED"; }
};

// Everything wrong with a template against a chart, one message per fault:
// syntax errors with their position, unknown subjects, references to items
// that do not exist, and cycles between items. Empty when it is sound.
std::vector<std::string> checkTemplate(const std::vector<ReportItem>& items, const Books& books);

// Whether an enabled item's formula reads a year measure (year opening or
// year-to-date totals), which needs the rows from the start of the year.
bool usesYearMeasures(const std::vector<ReportItem>& items);

// The amount of every enabled item (by code) for one period. The template
// must have passed checkTemplate.
std::map<std::string, Money> computeReport(const std::vector<ReportItem>& items, const Books& books,
                                           size_t period);

// A balance sheet's check: the items named "资产总计" and "负债和所有者权益…总计".
// Empty when they agree; otherwise the message that says by how much they differ.
std::optional<std::string> balanceSheetProblem(const std::vector<ReportItem>& items,
                                               const std::map<std::string, Money>& amounts);

// The change of an amount against its comparison as a percentage text
// ("12.50%"), empty when the comparison is zero.
std::string changeRate(Money amount, Money comparison);

}  // namespace korvex::books
