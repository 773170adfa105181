/*
 * Gives template validation and report generation as Outcome-returning calls. Each public function
 * runs its work inside attempt, and its helpers stop a request by calling refuseInvalid,
 * refuseNotFound or refuse rather than returning a value. Both first make sure the standard
 * templates exist. Then, in one transaction, they load the template and its items, load the chart,
 * refuse an unsound template, resolve the month, read the rows it needs and compute.
 * generateReport turns the amounts into lines after the transaction ends.
 */
#include "modules/books/reports.hpp"

#include <stdexcept>

#include "modules/books/figures.hpp"
#include "modules/books/report.hpp"
#include "modules/books/templates.hpp"

namespace korvex::books {

namespace {

// A missing code is refused as invalid, an unknown one as not found.
store::Template templateOrRefuse(db::Connection& c, int64_t eid,
                                 const std::optional<std::string>& code) {
    if (!code) refuseInvalid("请选择报表模板");
    auto t = store::templateByCode(c, eid, *code);
    if (!t) refuseNotFound("报表模板“" + *code + "”不存在");
    return *t;
}

// The month of a report: "202503" or "2025-03".
std::string monthCode(const std::string& text) {
    // Only digits count, so "2025-03" and "2025年03月" both give "202503". Any other digit count,
    // "2025-3" included, is refused, and a month the books lack is refused later by
    // periodOrRefuse.
    std::string digits;
    for (char ch : text)
        if (ch >= '0' && ch <= '9') digits += ch;
    if (digits.size() != 6) refuseInvalid("报表期间格式应为 YYYYMM（如 202503）");
    return digits;
}

void refuseUnsound(const std::vector<ReportItem>& items, const Books& b) {
    // Every problem goes into one refusal, not just the first.
    auto problems = checkTemplate(items, b);
    if (!problems.empty()) refuse(Refusal::invalidAll(std::move(problems)));
}

// An amount divided by the unit, exact: fen / 1000 needs five decimals.
std::string inUnit(Money m, int64_t unit) {
    // Money counts fen, so units × 10000 are sixth decimals, and dividing by 1000 or 10000 leaves
    // no remainder. For example, 123456 fen (1234.56) in thousands is 1234560000 / 1000 = 1234560,
    // shown as 1.234560. The product is checked, and its overflow_error becomes a refusal in
    // generateReport.
    if (unit == 1) return m.toString();
    int64_t scaled;
    if (__builtin_mul_overflow(m.units(), int64_t(10000), &scaled))
        throw std::overflow_error("decimal overflow");
    return Fixed<6>::fromUnits(scaled / unit).toString();
}

// The shown lines: enabled items; zero lines only where the item says so.
std::vector<ReportLine> reportLines(const std::vector<ReportItem>& items,
                                    std::map<std::string, Money>& amounts,
                                    std::map<std::string, Money>& comparison, bool compared,
                                    int64_t unit) {
    // amounts and comparison are taken by reference because operator[] adds a zero for a code they
    // lack. A zero line is dropped only when the item hides zeros, is not a heading, and its
    // comparison is zero too (zero when there is none). Headings keep their amount but get no unit
    // text or change.
    std::vector<ReportLine> lines;
    for (const auto& it : items) {
        if (!it.enabled()) continue;
        ReportLine l;
        l.itemId = it.id;
        l.code = it.code;
        l.name = it.name;
        l.level = std::atoi(it.level.c_str());
        l.lineNumber = it.lineNumber;
        l.heading = it.dataType == "GROUP";
        l.amount = amounts[it.code];
        if (compared) l.comparison = comparison[it.code];
        Money cmp = l.comparison.value_or(Money());
        if (!it.showZero && !l.heading && l.amount.units() == 0 && cmp.units() == 0) continue;
        if (!l.heading) {
            l.amountInUnit = inUnit(l.amount, unit);
            if (l.comparison) {
                l.comparisonInUnit = inUnit(*l.comparison, unit);
                l.change = l.amount - *l.comparison;
                l.changeRate = changeRate(l.amount, *l.comparison);
            }
        }
        lines.push_back(std::move(l));
    }
    return lines;
}

}  // namespace

Outcome<void> validateTemplate(db::Database& db, int64_t eid,
                               const std::optional<std::string>& templateCode,
                               const std::optional<std::string>& period) {
    return attempt([&] {
        ensureStandardTemplates(db, eid);
        db.transaction(
            [&](db::Connection& c) {
                auto tpl = templateOrRefuse(c, eid, templateCode);
                auto items = store::items(c, eid, tpl.id);
                if (items.empty()) refuseInvalid("模板“" + tpl.name + "”没有任何项目");
                Books b = loadChart(c, eid);
                refuseUnsound(items, b);
                // The balance check needs a month and applies to BALANCE_SHEET templates only;
                // otherwise a sound template ends the check here.
                if (!period || tpl.type != "BALANCE_SHEET") return;
                size_t p = periodOrRefuse(b, monthCode(*period), "报表期间");
                // Rows for that one period, plus the rows from the year's start when a formula
                // reads a year measure.
                loadFor(c, eid, b, p, p, usesYearMeasures(items));
                if (auto problem = balanceSheetProblem(items, computeReport(items, b, p)))
                    refuseInvalid(*problem);
            },
            false);
    });
}

Outcome<Report> generateReport(db::Database& db, int64_t eid, const ReportRequest& r) {
    return attempt([&] {
        if (!r.period) refuseInvalid("请选择报表期间");
        std::string unitText = r.amountUnit.value_or("1");
        if (unitText != "1" && unitText != "1000" && unitText != "10000")
            refuseInvalid("金额单位只能是 1（元）、1000（千元）或 10000（万元）");
        int64_t unit = std::stoll(unitText);
        ensureStandardTemplates(db, eid);
        Report out;
        out.amountUnit = unitText;
        std::vector<ReportItem> items;
        std::map<std::string, Money> amounts, comparison;
        db.transaction(
            [&](db::Connection& c) {
                out.tpl = templateOrRefuse(c, eid, r.templateCode);
                items = store::items(c, eid, out.tpl.id);
                Books b = loadChart(c, eid);
                refuseUnsound(items, b);
                // The month is resolved only after the template proves sound, so an unsound
                // template is reported even when the month is bad too.
                out.period = monthCode(*r.period);
                size_t p = periodOrRefuse(b, out.period, "报表期间");
                std::optional<size_t> q;
                if (r.comparePeriod) {
                    out.comparePeriod = monthCode(*r.comparePeriod);
                    q = periodOrRefuse(b, *out.comparePeriod, "比较期间");
                }
                // The rows of both periods in one read.
                bool year = usesYearMeasures(items);
                // rowsNeeded gives a period's row range, widened to the year's start when year
                // measures are read. Taking the union of both ranges lets one loadRows serve both
                // months.
                auto [lo, hi] = b.rowsNeeded(p, p, year);
                if (q) {
                    auto [qlo, qhi] = b.rowsNeeded(*q, *q, year);
                    lo = std::min(lo, qlo);
                    hi = std::max(hi, qhi);
                }
                loadRows(c, eid, b, lo, hi);
                try {
                    amounts = computeReport(items, b, p);
                    if (q) comparison = computeReport(items, b, *q);
                } catch (const std::overflow_error&) {
                    refuseInvalid("报表金额超出可计算范围，请检查公式");
                }
            },
            false);
        try {
            out.lines =
                reportLines(items, amounts, comparison, out.comparePeriod.has_value(), unit);
        } catch (const std::overflow_error&) {
            refuseInvalid("报表金额超出可计算范围，请检查公式");
        }
        return out;
    });
}

}  // namespace korvex::books
