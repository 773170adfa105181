/*
 * Answers balance questions on an enterprise's books: one subject's amount for a period, several
 * subjects' amounts over a period range, and a trial balance sheet. Each public function runs
 * inside attempt, so the refuseInvalid and refuseNotFound calls made along the way come back as an
 * Outcome. Inside a db.transaction opened with false, each loads the chart, resolves period
 * indices, loads figures for that range with loadFor and reads them through b.figures. Opening and
 * closing amounts are turned into the subject's own sense with ownSense, while debit and credit
 * totals are used as stored.
 */
#include "modules/books/balances.hpp"

#include "modules/books/figures.hpp"

namespace korvex::books {

namespace {

// Missing text and anything other than the four names are refused; the match is case-sensitive.
AmountType amountTypeOrRefuse(const std::optional<std::string>& t) {
    if (!t) refuseInvalid("amountType 不能为空");
    if (*t == "BEGIN_BALANCE") return AmountType::Begin;
    if (*t == "DEBIT_TOTAL") return AmountType::Debit;
    if (*t == "CREDIT_TOTAL") return AmountType::Credit;
    if (*t == "END_BALANCE") return AmountType::End;
    refuseInvalid("amountType 只能是 BEGIN_BALANCE、DEBIT_TOTAL、CREDIT_TOTAL 或 END_BALANCE");
}

// Begin and End give the balance in the subject's own sense; Debit and Credit give the period's
// raw totals.
Money amountOf(const Subject& s, const Movement& m, AmountType t) {
    switch (t) {
        case AmountType::Begin:
            return ownSense(m.opening, s.creditSide);
        case AmountType::Debit:
            return m.debit;
        case AmountType::Credit:
            return m.credit;
        case AmountType::End:
            return ownSense(m.closing(), s.creditSide);
    }
    return Money();
}

// The period a sheet without a choice shows: the current one, else the latest.
std::optional<size_t> defaultPeriod(const Books& b) {
    const auto& ps = b.periods();
    for (size_t i = 0; i < ps.size(); ++i)
        if (ps[i].current) return i;
    if (ps.empty()) return std::nullopt;
    return ps.size() - 1;
}

}  // namespace

Outcome<AmountType> amountTypeOf(const std::optional<std::string>& text) {
    return attempt([&] { return amountTypeOrRefuse(text); });
}

Outcome<Money> subjectBalance(db::Database& db, int64_t eid, const BalanceQuery& q) {
    return attempt([&] {
        // Checks run amountType, period, subjectCode in that order, so a request missing several
        // fields reports the first.
        auto type = amountTypeOrRefuse(q.amountType);
        if (!q.period) refuseInvalid("period 不能为空");
        if (!q.subjectCode) refuseInvalid("subjectCode 不能为空");
        Money v;
        db.transaction(
            [&](db::Connection& c) {
                Books b = loadChart(c, eid);
                size_t p = periodOrRefuse(b, *q.period);
                auto s = b.subjectIndexByCode(*q.subjectCode);
                if (!s) refuseNotFound("科目“" + *q.subjectCode + "”不存在");
                // Figures are loaded for the single period p, from p to p.
                loadFor(c, eid, b, p, p, false);
                v = amountOf(b.subjects()[*s], b.figures(p, p)[*s], type);
            },
            false);
        return v;
    });
}

// endPeriod defaults to startPeriod; codes that name no subject are skipped, so the result keeps
// request order but can be shorter, and a repeated code appears twice.
Outcome<std::vector<std::pair<std::string, Money>>> subjectBalances(db::Database& db, int64_t eid,
                                                                    const BalancesQuery& q) {
    return attempt([&] {
        if (!q.startPeriod) refuseInvalid("startPeriod 不能为空");
        auto type = amountTypeOrRefuse(q.amountType);
        std::vector<std::pair<std::string, Money>> out;
        db.transaction(
            [&](db::Connection& c) {
                Books b = loadChart(c, eid);
                size_t from = periodOrRefuse(b, *q.startPeriod);
                size_t to = q.endPeriod ? periodOrRefuse(b, *q.endPeriod) : from;
                if (to < from) refuseInvalid("结束期间不能早于开始期间");
                loadFor(c, eid, b, from, to, false);
                const auto& figs = b.figures(from, to);
                for (const auto& code : q.subjectCodes)
                    if (auto s = b.subjectIndexByCode(code))
                        out.emplace_back(code, amountOf(b.subjects()[*s], figs[*s], type));
            },
            false);
        return out;
    });
}

// With no periodId and no periods, the sheet is nullopt rather than a refusal; an explicit
// periodId that is not found is refused.
Outcome<std::optional<TrialBalance>> trialBalance(db::Database& db, int64_t eid,
                                                  std::optional<int64_t> subjectId,
                                                  std::optional<int64_t> periodId) {
    return attempt([&] {
        std::optional<TrialBalance> sheet;
        db.transaction(
            [&](db::Connection& c) {
                Books b = loadChart(c, eid);
                std::optional<size_t> p =
                    periodId ? b.periodIndexById(*periodId) : defaultPeriod(b);
                if (periodId && !p) refuseNotFound("会计期间不存在");
                if (!p) return;
                loadFor(c, eid, b, *p, *p, false);
                const auto& figs = b.figures(*p, *p);
                std::vector<size_t> subjects;
                // A subjectId limits rows to its subtree; otherwise every enabled subject is
                // listed, plus disabled ones that still have figures.
                if (subjectId) {
                    subjects = b.subtree(subjectOrRefuse(b, *subjectId));
                } else {
                    for (size_t i = 0; i < b.subjects().size(); ++i)
                        if (b.subjects()[i].enabled || !figs[i].zero()) subjects.push_back(i);
                }
                TrialBalance t;
                t.period = b.periods()[*p].code;
                t.total.code = "合计";
                t.total.name = "";
                // Taken from the first listed subject; with a subjectId it sets the level whose
                // rows enter the totals.
                int topLevel = subjects.empty() ? 0 : b.subjects()[subjects.front()].level;
                for (size_t s : subjects) {
                    const auto& sub = b.subjects()[s];
                    const auto& m = figs[s];
                    Money open = ownSense(m.opening, sub.creditSide);
                    Money close = ownSense(m.closing(), sub.creditSide);
                    // A credit-side subject shows its balances in the credit columns and a
                    // debit-side one in the debit columns; e.g. a credit-side opening of 500 gives
                    // openDebit 0 and openCredit 500. Movements fill both sides.
                    TrialRow row{sub.code,
                                 sub.name,
                                 sub.level,
                                 sub.creditSide ? Money() : open,
                                 sub.creditSide ? open : Money(),
                                 m.debit,
                                 m.credit,
                                 sub.creditSide ? Money() : close,
                                 sub.creditSide ? close : Money()};
                    // The totals add the top of each branch only.
                    bool top = subjectId ? sub.level == topLevel : !sub.parentId;
                    // Without a subjectId, top means having no parent; with one, it means sharing
                    // the first listed subject's level.
                    if (top) {
                        t.total.openDebit += row.openDebit;
                        t.total.openCredit += row.openCredit;
                        t.total.debit += row.debit;
                        t.total.credit += row.credit;
                        t.total.closeDebit += row.closeDebit;
                        t.total.closeCredit += row.closeCredit;
                    }
                    t.rows.push_back(std::move(row));
                }
                sheet = std::move(t);
            },
            false);
        return sheet;
    });
}

}  // namespace korvex::books
