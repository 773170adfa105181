/*
 * Indexes a chart of subjects and a list of periods, stores per-period leaf balance rows, and
 * derives summed figures from them. The constructor sorts both lists by code and builds id and
 * code lookups. It also records each subject's ancestor chain, which subtree, rangeTops and
 * figures all walk. addRow files a row and drops every cached result, so figures recomputes on its
 * next call. PeriodFigures maps a formula measure for one period onto a period range, sums the
 * figures of the chosen subjects and applies the requested sense.
 */
#include "modules/books/ledger.hpp"

#include <algorithm>
#include <stdexcept>

namespace korvex::books {

Shown shown(Money debitSense) {
    // A zero balance gives an empty amount with "平". Otherwise the sign picks the side and the
    // amount is made positive, so -300 shows as 300 "贷".
    if (debitSense.units() == 0) return {Money(), "平"};
    bool debit = debitSense.units() > 0;
    return {debit ? debitSense : -debitSense, debit ? "借" : "贷"};
}

Books::Books(std::vector<Subject> subjects, std::vector<Period> periods)
    : subjects_(std::move(subjects)), periods_(std::move(periods)) {
    std::sort(subjects_.begin(), subjects_.end(),
              [](const Subject& a, const Subject& b) { return a.code < b.code; });
    std::sort(periods_.begin(), periods_.end(),
              [](const Period& a, const Period& b) { return a.code < b.code; });
    // Indexes are taken after the sorts so they match code order; a duplicate id or code keeps the
    // later index.
    for (size_t i = 0; i < subjects_.size(); ++i) {
        subjectById_[subjects_[i].id] = i;
        subjectByCode_[subjects_[i].code] = i;
    }
    for (size_t i = 0; i < periods_.size(); ++i) {
        periodById_[periods_[i].id] = i;
        periodByCode_[periods_[i].code] = i;
    }
    children_.resize(subjects_.size());
    chain_.resize(subjects_.size());
    for (size_t i = 0; i < subjects_.size(); ++i) {
        size_t cur = i;
        // A broken chain (a parent that loops) stops after the deepest level.
        for (int guard = 0; guard < 16; ++guard) {
            chain_[i].push_back(cur);
            const auto& parent = subjects_[cur].parentId;
            if (!parent) break;
            auto p = subjectById_.find(*parent);
            if (p == subjectById_.end() || p->second == i) break;
            cur = p->second;
        }
        // Only a direct parent that exists and is not the subject itself gets the child.
        if (const auto& parent = subjects_[i].parentId) {
            auto p = subjectById_.find(*parent);
            if (p != subjectById_.end() && p->second != i) children_[p->second].push_back(i);
        }
    }
}

std::optional<size_t> Books::subjectIndexById(int64_t id) const {
    auto it = subjectById_.find(id);
    return it == subjectById_.end() ? std::nullopt : std::optional(it->second);
}
std::optional<size_t> Books::subjectIndexByCode(const std::string& code) const {
    auto it = subjectByCode_.find(code);
    return it == subjectByCode_.end() ? std::nullopt : std::optional(it->second);
}
std::optional<size_t> Books::periodIndexById(int64_t id) const {
    auto it = periodById_.find(id);
    return it == periodById_.end() ? std::nullopt : std::optional(it->second);
}
std::optional<size_t> Books::periodIndexByCode(const std::string& code) const {
    auto it = periodByCode_.find(code);
    return it == periodByCode_.end() ? std::nullopt : std::optional(it->second);
}

// A subject is in the subtree when its chain contains `subject`; scanning indexes in order yields
// code order.
std::vector<size_t> Books::subtree(size_t subject) const {
    std::vector<size_t> out;
    for (size_t i = 0; i < subjects_.size(); ++i)
        for (size_t a : chain_[i])
            if (a == subject) {
                out.push_back(i);
                break;
            }
    return out;
}

static bool inRange(const std::string& code, const std::string& from, const std::string& to) {
    // Only the prefix of each bound's length is compared. With from "1001" and to "1002", code
    // "100201" is in range because its prefix "1002" <= "1002".
    return code.substr(0, from.size()) >= from && code.substr(0, to.size()) <= to;
}

std::vector<size_t> Books::rangeTops(const std::string& from, const std::string& to) const {
    std::vector<size_t> out;
    for (size_t i = 0; i < subjects_.size(); ++i) {
        if (!inRange(subjects_[i].code, from, to)) continue;
        // chain_[i][1] is the direct parent. A subject whose parent is also in range is skipped,
        // since the parent's figures already include it.
        bool parentIn = chain_[i].size() > 1 && inRange(subjects_[chain_[i][1]].code, from, to);
        if (!parentIn) out.push_back(i);
    }
    return out;
}

size_t Books::anchorOf(size_t p) const {
    while (p > 0 && !periods_[p - 1].closed) --p;
    return p;
}

size_t Books::yearStartOf(size_t p) const {
    while (p > 0 && periods_[p - 1].year == periods_[p].year) --p;
    return p;
}

std::pair<size_t, size_t> Books::rowsNeeded(size_t from, size_t to, bool yearMeasures) const {
    size_t lo = anchorOf(from);
    // Year measures read from the year's first period, whose anchor may lie before from's.
    if (yearMeasures) lo = std::min(lo, anchorOf(yearStartOf(to)));
    return {lo, to};
}

void Books::addRow(const BalanceRow& row) {
    auto p = periodIndexById(row.periodId);
    auto s = subjectIndexById(row.subjectId);
    // A row naming an unknown period or subject is dropped.
    if (!p || !s) return;
    rows_[*p][*s] = row;
    cache_.clear();
}

const std::vector<Movement>& Books::figures(size_t from, size_t to) const {
    auto key = std::make_pair(from, to);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    // Per subject holding rows: opening of `from`, debit and credit of [from, to].
    std::map<size_t, Movement> own;
    // Only the anchor's stored opening is used. Periods before `from` add their net to the
    // opening, so an anchor opening of 100 followed by debit 30 and credit 10 gives 120.
    size_t anchor = anchorOf(from);
    for (size_t p = anchor; p <= to && p < periods_.size(); ++p) {
        auto rp = rows_.find(p);
        if (rp == rows_.end()) continue;
        for (const auto& [s, r] : rp->second) {
            Movement& m = own[s];
            if (p == anchor) m.opening += r.opening;
            if (p < from) {
                m.opening += r.debit - r.credit;
            } else {
                m.debit += r.debit;
                m.credit += r.credit;
            }
        }
    }
    std::vector<Movement> out(subjects_.size());
    // Each leaf's totals go to itself and every ancestor in its chain, so parents hold their
    // subtree sums.
    for (const auto& [s, m] : own)
        for (size_t a : chain_[s]) {
            out[a].opening += m.opening;
            out[a].debit += m.debit;
            out[a].credit += m.credit;
        }
    // The returned reference stays valid until addRow clears the cache.
    return cache_[key] = std::move(out);
}

bool knownSubjects(const Books& books, const formula::SubjectSet& set) {
    // A range may hold nothing in a small chart: it then counts zero.
    return set.isRange() || books.subjectIndexByCode(set.from).has_value();
}

Money PeriodFigures::figure(formula::Measure measure, const formula::SubjectSet& set,
                            formula::Sense sense) {
    using formula::Measure;
    std::vector<size_t> tops;
    if (set.isRange()) {
        tops = books_.rangeTops(set.from, set.to);
    } else if (auto s = books_.subjectIndexByCode(set.from)) {
        tops.push_back(*s);
    }
    // An unknown single code throws, while an empty range counts zero.
    if (tops.empty()) {
        if (set.isRange()) return Money();
        throw std::invalid_argument("科目“" + set.text() + "”不存在");
    }
    // Under Own sense the direction comes from the first top subject only.
    bool creditSense = sense == formula::Sense::Credit ||
                       (sense == formula::Sense::Own && books_.subjects()[tops.front()].creditSide);

    size_t ys = books_.yearStartOf(period_);
    size_t from = period_;
    switch (measure) {
        case Measure::YearOpening:
            from = ys;
            break;
        case Measure::YearNet:
        case Measure::YearDebit:
        case Measure::YearCredit:
            from = ys;
            break;
        default:
            break;
    }
    // YearOpening reads figures(ys, ys), whose opening is the year start's; year totals span ys to
    // period_.
    size_t to = measure == Measure::YearOpening ? ys : period_;
    const auto& figs = books_.figures(from, to);
    Movement m;
    for (size_t t : tops) {
        m.opening += figs[t].opening;
        m.debit += figs[t].debit;
        m.credit += figs[t].credit;
    }
    // Debit and credit totals are returned as they stand; only balances and nets flip under credit
    // sense.
    auto sensed = [&](Money debitSense) { return creditSense ? -debitSense : debitSense; };
    switch (measure) {
        case Measure::Closing:
            return sensed(m.closing());
        case Measure::Opening:
        case Measure::YearOpening:
            return sensed(m.opening);
        case Measure::Debit:
        case Measure::YearDebit:
            return m.debit;
        case Measure::Credit:
        case Measure::YearCredit:
            return m.credit;
        case Measure::Net:
        case Measure::YearNet:
            return sensed(m.debit - m.credit);
    }
    return Money();
}

}  // namespace korvex::books
