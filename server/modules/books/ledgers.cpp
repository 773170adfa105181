#include "modules/books/ledgers.hpp"

#include <algorithm>
#include <cctype>
#include <map>

#include "common/local_time.hpp"
#include "common/text.hpp"
#include "modules/books/figures.hpp"

namespace korvex::books {

namespace reads = accounting::reads;

// ---- General ledger ---------------------------------------------------------

namespace {

// Periods named by the free-text filter; all periods without a filter.
std::vector<size_t> periodsOfFilter(const Books& b, const std::optional<std::string>& filter) {
    std::vector<size_t> out;
    const auto& ps = b.periods();
    if (!filter) {
        for (size_t i = 0; i < ps.size(); ++i) out.push_back(i);
        return out;
    }
    std::string digits;
    for (char ch : *filter)
        if (ch >= '0' && ch <= '9') digits += ch;
    if (digits.size() == 5) digits.insert(4, "0");  // 2025-3
    if (digits.size() == 6) {
        if (auto p = b.periodIndexByCode(digits)) out.push_back(*p);
    } else if (digits.size() == 4) {
        for (size_t i = 0; i < ps.size(); ++i)
            if (std::to_string(ps[i].year) == digits) out.push_back(i);
    } else {
        refuseInvalid("会计期间格式应为 YYYYMM（如 202503）或年份 YYYY");
    }
    return out;
}

bool closedOn(const Period& p, const std::optional<BusinessDate>& d) {
    if (!d) return true;
    if (!p.closedAt) return false;
    return *p.closedAt >= localMidnight(*d) && *p.closedAt < localMidnight(d->plusDays(1));
}

}  // namespace

Outcome<std::vector<GeneralLine>> generalLedger(db::Database& db, int64_t eid,
                                                const GeneralLedgerQuery& q) {
    return attempt([&] {
        std::vector<GeneralLine> lines;
        db.transaction(
            [&](db::Connection& c) {
                Books b = loadChart(c, eid);
                auto periods = periodsOfFilter(b, q.period);
                std::vector<size_t> subjects;
                if (q.subjectId) {
                    subjects.push_back(subjectOrRefuse(b, *q.subjectId));
                } else {
                    for (size_t i = 0; i < b.subjects().size(); ++i) subjects.push_back(i);
                }
                if (periods.empty()) return;
                // One subject's figures need the rows of its subtree only (a
                // large subtree is read with everything rather than as a long
                // list).
                std::vector<size_t> tree;
                if (q.subjectId) tree = b.subtree(subjects.front());
                loadRows(c, eid, b, b.anchorOf(periods.front()), periods.back(),
                         q.subjectId && tree.size() <= 200 ? &tree : nullptr);
                for (size_t s : subjects)
                    for (size_t p : periods) {
                        const Period& per = b.periods()[p];
                        if (!closedOn(per, q.createdOn) || !closedOn(per, q.updatedOn)) continue;
                        const Movement& m = b.figures(p, p)[s];
                        if (!q.subjectId && m.zero()) continue;
                        const Subject& sub = b.subjects()[s];
                        lines.push_back(
                            {sub.id, sub.code, sub.name, per.id, per.code, per.closedAt, m});
                    }
            },
            false);
        return lines;
    });
}

// ---- Subsidiary ledger ------------------------------------------------------
//
// A subject's posted lines come in ledger order from accounting's declared
// reads, which walk one index. A page reads only its own lines and, to know
// the running balance at its first line, the sum of the lines before it in
// that line's period: the posted lines per period (kept with the period
// balances) say which period a page starts in, so neither the page nor the
// sum reads the lines of earlier periods.

namespace {

// The page's filters as accounting's line filter.
reads::LineFilter lineFilter(const DetailLedgerQuery& q) {
    reads::LineFilter f;
    f.date = q.voucherDate;
    if (q.voucherNo) {
        // "12", or with its type: "记-12".
        const std::string& no = *q.voucherNo;
        std::string digits, type;
        auto dash = no.find('-');
        if (dash != std::string::npos) {
            type = trim(no.substr(0, dash));
            digits = trim(no.substr(dash + 1));
        } else {
            size_t k = 0;
            while (k < no.size() && !std::isdigit(static_cast<unsigned char>(no[k]))) ++k;
            type = trim(no.substr(0, k));
            digits = no.substr(k);
        }
        if (digits.empty() || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(),
                         [](char ch) { return ch >= '0' && ch <= '9'; }))
            refuseInvalid("凭证编号应为数字，或凭证字加数字（如 记-12）");
        f.voucherNo = std::stoll(digits);
        if (!type.empty()) f.voucherType = type;
    }
    f.summaryContains = q.summary;
    f.createdOn = q.createdOn;
    return f;
}

// The subject and its descendants.
struct Ledger {
    size_t subject;
    std::vector<int64_t> ids;
};

Ledger ledgerOf(const Books& b, int64_t subjectId) {
    size_t s = subjectOrRefuse(b, subjectId);
    return {s, subjectIds(b, b.subtree(s))};
}

// Where an unfiltered page starts: the day its period begins, how many of
// that period's lines come before it, and their sum.
struct PageStart {
    BusinessDate fromDay;
    int64_t skip = 0;
    Money before;
};

std::optional<PageStart> pageStart(db::Connection& c, int64_t eid, const Books& b,
                                   const Ledger& ledger, const std::map<int64_t, int64_t>& counts,
                                   int64_t offset) {
    std::vector<const Period*> periods;
    for (const auto& p : b.periods()) periods.push_back(&p);
    std::sort(periods.begin(), periods.end(),
              [](const Period* x, const Period* y) { return x->start < y->start; });
    int64_t seen = 0;
    for (const Period* p : periods) {
        auto n = counts.find(p->id);
        int64_t inPeriod = n == counts.end() ? 0 : n->second;
        if (offset < seen + inPeriod) {
            PageStart start{p->start, offset - seen, Money()};
            if (start.skip > 0)
                start.before =
                    reads::netOfFirstLines(c, eid, ledger.ids, start.fromDay, start.skip);
            return start;
        }
        seen += inPeriod;
    }
    return std::nullopt;  // past the last line
}

// Fills the running balance of each line: the opening of its period plus every
// posted line of the subject in that period before it. Lines that follow each
// other in the ledger (no filter skipped any) carry the balance along; the
// sum before the first line may be known already (`firstBefore`).
std::vector<DetailLine> withBalances(db::Connection& c, int64_t eid, Books& b, const Ledger& ledger,
                                     std::vector<reads::PostedLine> posted, bool consecutive,
                                     std::optional<Money> firstBefore) {
    std::vector<DetailLine> lines;
    if (posted.empty()) return lines;
    size_t lo = b.periods().size(), hi = 0;
    for (const auto& l : posted)
        if (auto p = b.periodIndexById(l.periodId)) {
            lo = std::min(lo, *p);
            hi = std::max(hi, *p);
        }
    if (lo <= hi) loadRows(c, eid, b, b.anchorOf(lo), hi);
    auto before = [&](const reads::PostedLine& l) {
        auto p = b.periodIndexById(l.periodId);
        if (!p) return Money();
        return reads::netBeforeLine(c, eid, ledger.ids, b.periods()[*p].start, l);
    };
    auto opening = [&](const reads::PostedLine& l) {
        auto p = b.periodIndexById(l.periodId);
        return p ? b.figures(*p, *p)[ledger.subject].opening : Money();
    };
    Money run;
    int64_t lastPeriod = 0;
    for (size_t i = 0; i < posted.size(); ++i) {
        auto& l = posted[i];
        if (i == 0 && firstBefore) {
            run = opening(l) + *firstBefore;
        } else if (i == 0 || !consecutive) {
            run = opening(l) + before(l);
        } else if (l.periodId != lastPeriod) {
            run = opening(l);
        }
        run += l.debit - l.credit;
        lastPeriod = l.periodId;
        lines.push_back({std::move(l), run});
    }
    return lines;
}

}  // namespace

Outcome<DetailPage> detailLedgerPage(db::Database& db, int64_t eid, const DetailLedgerQuery& q,
                                     int64_t pageSize, int64_t offset) {
    return attempt([&] {
        DetailPage page;
        if (!q.subjectId) return page;
        db.transaction(
            [&](db::Connection& c) {
                Books b = loadChart(c, eid);
                auto ledger = ledgerOf(b, *q.subjectId);
                auto filter = lineFilter(q);
                if (!filter.any()) {
                    auto counts = reads::postedLinesPerPeriod(c, eid, ledger.ids);
                    for (const auto& [period, n] : counts) page.total += n;
                    if (auto start = pageStart(c, eid, b, ledger, counts, offset))
                        page.lines = withBalances(
                            c, eid, b, ledger,
                            reads::postedLinePage(c, eid, ledger.ids, filter, start->fromDay,
                                                  pageSize, start->skip),
                            true, start->before);
                } else {
                    page.total = reads::countPostedLines(c, eid, ledger.ids, filter);
                    page.lines = withBalances(c, eid, b, ledger,
                                              reads::postedLinePage(c, eid, ledger.ids, filter,
                                                                    std::nullopt, pageSize, offset),
                                              false, std::nullopt);
                }
            },
            false);
        return page;
    });
}

Outcome<std::vector<DetailLine>> detailLedger(db::Database& db, int64_t eid,
                                              const DetailLedgerQuery& q) {
    return attempt([&] {
        if (!q.subjectId) refuseInvalid("请先选择科目再导出明细账");
        std::vector<DetailLine> lines;
        db.transaction(
            [&](db::Connection& c) {
                Books b = loadChart(c, eid);
                auto ledger = ledgerOf(b, *q.subjectId);
                auto filter = lineFilter(q);
                // The whole ledger in one pass: the balance is carried along
                // unless a filter left lines out.
                bool whole = !filter.any();
                lines =
                    withBalances(c, eid, b, ledger, reads::postedLines(c, eid, ledger.ids, filter),
                                 whole, whole ? std::optional<Money>(Money()) : std::nullopt);
            },
            false);
        return lines;
    });
}

}  // namespace korvex::books
