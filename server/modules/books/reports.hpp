// Financial reports: a template checked against the books, and a template
// evaluated over a month (with a comparison month). Plain values in, a
// report or a refusal out; no HTTP.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/decimal.hpp"
#include "common/refusal.hpp"
#include "db/database.hpp"
#include "modules/books/store.hpp"

namespace korvex::books {

// A template is sound when it has items, every formula parses, names only
// subjects of the chart and enabled items, and no items refer to each other
// in a cycle: otherwise one message per fault. Given a month, a balance sheet
// must also balance in it (资产总计 = 负债和所有者权益总计).
Outcome<void> validateTemplate(db::Database& db, int64_t enterpriseId,
                               const std::optional<std::string>& templateCode,
                               const std::optional<std::string>& period);

struct ReportRequest {
    std::optional<std::string> templateCode;
    std::optional<std::string> period;         // "202503" or "2025-03"
    std::optional<std::string> comparePeriod;  // none: no comparison
    std::optional<std::string> amountUnit;     // "1", "1000" or "10000"; none: "1"
};

// One line of a report. A heading (a GROUP item) has no amounts.
struct ReportLine {
    int64_t itemId = 0;
    std::string code, name;
    int level = 1;
    int64_t lineNumber = 0;
    bool heading = false;
    Money amount;
    std::string amountInUnit;  // the amount divided by the unit, exact
    std::optional<Money> comparison;
    std::string comparisonInUnit;
    std::optional<Money> change;  // amount − comparison
    std::string changeRate;       // "12.50%", empty when the comparison is zero
};

struct Report {
    store::Template tpl;
    std::string period;
    std::optional<std::string> comparePeriod;
    std::string amountUnit;
    std::vector<ReportLine> lines;  // enabled items; zero lines only where shown
};

// Refuses a missing template or month, an unknown unit or month, an unsound
// template, or amounts too large to compute (invalid); an unknown template
// (not found).
Outcome<Report> generateReport(db::Database& db, int64_t enterpriseId, const ReportRequest& r);

}  // namespace korvex::books
