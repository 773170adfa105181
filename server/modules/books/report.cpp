/*
 * Checks and evaluates report templates. build turns the items into a dependency graph, linking
 * each enabled item to its enabled children when it is CALCULATED and otherwise to the items its
 * formula names, and parses each formula once. checkTemplate turns every problem it finds, cycles
 * included, into a message. computeReport memoises item values in a recursive lambda that the
 * formula evaluator calls back for item references. It throws logic_error when it meets a cycle,
 * so checkTemplate must pass first. balanceSheetProblem and changeRate then work on the computed
 * amounts.
 */
#include "modules/books/report.hpp"

#include <functional>
#include <set>
#include <stdexcept>

namespace korvex::books {

namespace {

std::string label(const ReportItem& it) {
    return "项目 " + it.code + "（" + it.name + "）";
}

// byCode points into the caller's items, so a Graph must not outlive them. It maps disabled items
// too, so a reference to one can be told from an unknown code; parsed and edges hold enabled items
// only.
struct Graph {
    std::map<std::string, const ReportItem*> byCode;
    std::map<std::string, formula::Parsed> parsed;
    std::map<std::string, std::vector<std::string>> edges;  // item -> items it needs
};

Graph build(const std::vector<ReportItem>& items) {
    Graph g;
    for (const auto& it : items) g.byCode[it.code] = &it;
    for (const auto& it : items) {
        if (!it.enabled()) continue;
        auto& e = g.edges[it.code];
        if (it.sumsChildren()) {
            // Children are found by parentCode; an item naming itself as parent is left out, so it
            // forms no self-loop.
            for (const auto& c : items)
                if (c.enabled() && c.parentCode == it.code && c.code != it.code)
                    e.push_back(c.code);
        } else {
            // A formula that fails to parse has no root and adds no edges; its error stays in
            // parsed for checkTemplate to report.
            auto& p = g.parsed[it.code] = formula::parse(it.rule);
            if (p.root) formula::collectItems(*p.root, e);
        }
    }
    return g;
}

}  // namespace

// Disabled items are skipped everywhere except in the duplicate-code check.
std::vector<std::string> checkTemplate(const std::vector<ReportItem>& items, const Books& books) {
    std::vector<std::string> problems;
    std::set<std::string> seen;
    for (const auto& it : items)
        if (!seen.insert(it.code).second) problems.push_back("项目编码 " + it.code + " 重复");
    Graph g = build(items);
    for (const auto& it : items) {
        if (!it.enabled()) continue;
        if (it.sumsChildren()) {
            // A CALCULATED item never uses its rule, yet a non-empty rule that fails to parse is
            // still reported.
            if (!it.rule.empty() && formula::parse(it.rule).error)
                problems.push_back(label(it) + "为自动计算项目，公式不会被使用，且有误：" +
                                   formula::parse(it.rule).error->message);
            continue;
        }
        const auto& p = g.parsed[it.code];
        if (p.error) {
            problems.push_back(label(it) + "的公式第 " + std::to_string(p.error->position) +
                               " 个字符处有误：" + p.error->message);
            continue;
        }
        if (!p.root) continue;
        std::vector<const formula::Node*> figs;
        formula::collectFigures(*p.root, figs);
        for (const auto* f : figs)
            if (!knownSubjects(books, f->subjects))
                problems.push_back(label(it) + "引用的科目 " + f->subjects.text() + " 不存在");
        std::vector<std::string> refs;
        formula::collectItems(*p.root, refs);
        // A missing target and a disabled target each get their own message; computeReport would
        // count either as zero.
        for (const auto& r : refs) {
            auto t = g.byCode.find(r);
            if (t == g.byCode.end())
                problems.push_back(label(it) + "引用的项目 " + r + " 不存在");
            else if (!t->second->enabled())
                problems.push_back(label(it) + "引用的项目 " + r + " 已停用");
        }
    }
    // Cycles: a depth-first walk that reports each cycle once, as a path.
    std::map<std::string, int> state;  // 0 new, 1 on the path, 2 done
    std::vector<std::string> path;
    // Edges to codes outside byCode are skipped, having been reported above. Reaching a code still
    // on the path (state 1) closes a cycle, whose text runs from that code to the end of the path
    // and back: path A, B, C with an edge C → A reads "A → B → C → A". Finished codes (state 2)
    // are not walked again, so each cycle gives one message.
    std::function<void(const std::string&)> visit = [&](const std::string& code) {
        state[code] = 1;
        path.push_back(code);
        for (const auto& next : g.edges[code]) {
            if (!g.byCode.count(next)) continue;
            if (state[next] == 1) {
                std::string text;
                bool on = false;
                for (const auto& p : path) {
                    if (p == next) on = true;
                    if (on) text += p + " → ";
                }
                text += next;
                problems.push_back("项目之间存在循环引用：" + text);
            } else if (state[next] == 0) {
                visit(next);
            }
        }
        path.pop_back();
        state[code] = 2;
    };
    for (const auto& it : items)
        if (it.enabled() && state[it.code] == 0) visit(it.code);
    return problems;
}

// Parses each formula afresh and stops at the first figure that reads a year measure; callers then
// read rows from the start of the year.
bool usesYearMeasures(const std::vector<ReportItem>& items) {
    using formula::Measure;
    for (const auto& it : items) {
        if (!it.enabled() || it.sumsChildren()) continue;
        auto p = formula::parse(it.rule);
        if (!p.root) continue;
        std::vector<const formula::Node*> figs;
        formula::collectFigures(*p.root, figs);
        for (const auto* f : figs)
            if (f->measure == Measure::YearOpening || f->measure == Measure::YearNet ||
                f->measure == Measure::YearDebit || f->measure == Measure::YearCredit)
                return true;
    }
    return false;
}

std::map<std::string, Money> computeReport(const std::vector<ReportItem>& items, const Books& books,
                                           size_t period) {
    Graph g = build(items);
    PeriodFigures figures(books, period);
    std::map<std::string, Money> done;
    std::set<std::string> busy;
    // done keeps each result, so an item named by several formulas is evaluated once. Unknown and
    // disabled codes count as zero and are not stored. busy holds the items under evaluation;
    // meeting one of them again means a cycle.
    std::function<Money(const std::string&)> value = [&](const std::string& code) -> Money {
        if (auto d = done.find(code); d != done.end()) return d->second;
        auto it = g.byCode.find(code);
        if (it == g.byCode.end() || !it->second->enabled()) return Money();
        if (!busy.insert(code).second) throw std::logic_error("cycle at " + code);
        Money v;
        if (it->second->sumsChildren()) {
            for (const auto& c : g.edges[code]) v += value(c);
        } else if (const auto& p = g.parsed[code]; p.root) {
            // The evaluator calls value back for each item the formula references.
            v = formula::toMoney(formula::evaluate(*p.root, figures, value));
        }
        busy.erase(code);
        return done[code] = v;
    };
    for (const auto& it : items)
        if (it.enabled()) value(it.code);
    return done;
}

static bool contains(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

// The claims test runs first, so a claims-total name that also contains 资产总计 is not taken as
// assets. The last match of each kind wins, and an amount missing from the map counts as zero.
std::optional<std::string> balanceSheetProblem(const std::vector<ReportItem>& items,
                                               const std::map<std::string, Money>& amounts) {
    const ReportItem *assets = nullptr, *claims = nullptr;
    for (const auto& it : items) {
        if (!it.enabled()) continue;
        if (contains(it.name, "负债") && contains(it.name, "权益") && contains(it.name, "总计"))
            claims = &it;
        else if (contains(it.name, "资产总计"))
            assets = &it;
    }
    if (!assets || !claims)
        return std::string(
            "资产负债表缺少“资产总计”或“负债和所有者权益总计”项目，无法检查是否平衡");
    Money a = amounts.count(assets->code) ? amounts.at(assets->code) : Money();
    Money c = amounts.count(claims->code) ? amounts.at(claims->code) : Money();
    if (a == c) return std::nullopt;
    return "资产负债表不平衡：资产总计 " + a.toString() + "，负债和所有者权益总计 " + c.toString() +
           "，相差 " + (a - c).toString();
}

std::string changeRate(Money amount, Money comparison) {
    if (comparison.units() == 0) return "";
    Money change = amount - comparison;
    Money base = comparison.units() < 0 ? -comparison : comparison;
    // change / base × 100, two decimals.
    Fixed<2> pct = change.times(int64_t(100)).dividedBy<2>(base);
    return pct.toString() + "%";
}

}  // namespace korvex::books
