/*
 * Carries out period changes, each in one transaction through attempt, and ends every successful
 * change with refreshCurrentPeriod. New and changed periods go through checkPlacement, which
 * rejects date overlaps and a closed period after the code. They also go through uniqueCode, which
 * turns a unique-key violation into a Conflict naming the code. Closing and reopening call
 * lockPeriodsOf before reading the period. Closing carries the period's figures into the next
 * period, creating that period when it is missing.
 */
#include "modules/accounting/periods.hpp"

#include "modules/accounting/store.hpp"

namespace korvex::accounting {

namespace {

void checkPlacement(db::Connection& c, int64_t ent, int64_t self, const PeriodInput& in) {
    // self keeps the period from overlapping itself; addPeriod passes 0 because a new period has
    // no id yet.
    if (auto o = overlapping(periodRanges(c, ent), self, in.start, in.end))
        refuseConflict("日期与会计期间 " + o->code + " 重叠");
    // A closed period later than this code would break the unbroken run of closed periods, so a
    // period cannot be added before it or moved ahead of it.
    if (auto later = closedPeriodAfter(c, ent, in.code.text(), self))
        refuseConflict("会计期间 " + *later + " 已结账，不能在它之前增加或移入期间");
}

PeriodRecord recordOf(const PeriodInput& in) {
    return {in.code.text(), in.name, in.code.year, in.code.month, in.start, in.end};
}

// A taken code is a Conflict naming it.
template <class Fn>
auto uniqueCode(const PeriodInput& in, Fn&& fn) {
    try {
        return fn();
    } catch (const db::DbError& e) {
        if (e.isUniqueViolation()) refuseConflict("期间编码 " + in.code.text() + " 已存在");
        // Any other database error propagates unchanged and rolls back the transaction.
        throw;
    }
}

int64_t addPeriod(db::Connection& c, int64_t ent, const PeriodInput& in) {
    checkPlacement(c, ent, 0, in);
    return uniqueCode(in, [&] { return insertPeriod(c, ent, recordOf(in)); });
}

PeriodRow lockedByCode(db::Connection& c, int64_t ent, const std::string& code) {
    lockPeriodsOf(c, ent);
    auto p = periodByCode(c, ent, code);
    if (!p) refuseNotFound("会计期间 " + code + " 不存在");
    return *p;
}

}  // namespace

Outcome<int64_t> createPeriod(db::Database& db, int64_t ent, const PeriodInput& in) {
    return attempt([&] {
        int64_t id = 0;
        db.transaction([&](db::Connection& c) {
            id = addPeriod(c, ent, in);
            refreshCurrentPeriod(c, ent);
        });
        return id;
    });
}

Outcome<void> updatePeriod(db::Database& db, int64_t ent, int64_t id, const PeriodInput& in) {
    return attempt([&] {
        db.transaction([&](db::Connection& c) {
            auto p = periodById(c, ent, id);
            if (!p) refuseNotFound(kNoPeriod);
            if (p->closed()) refuseConflict("已结账的期间不能修改");
            checkPlacement(c, ent, id, in);
            // Narrowing the dates must not leave an existing voucher of this period outside its
            // own period.
            if (vouchersOutside(c, ent, id, in.start, in.end))
                refuseConflict("本期间已有凭证的日期不在新的起止日期之内，不能修改");
            uniqueCode(in, [&] { updatePeriodRow(c, ent, id, recordOf(in)); });
            refreshCurrentPeriod(c, ent);
        });
    });
}

Outcome<void> deletePeriod(db::Database& db, int64_t ent, int64_t id) {
    return attempt([&] {
        db.transaction([&](db::Connection& c) {
            auto p = periodById(c, ent, id);
            if (!p) refuseNotFound(kNoPeriod);
            if (p->closed()) refuseConflict("已结账的期间不能删除");
            if (periodHasVouchers(c, ent, id))
                refuseConflict("会计期间 " + p->code + " 已有凭证，不能删除");
            // Opening balances (initial ones, or carried from a closed
            // period) would be lost with the period.
            if (periodHasOpenings(c, ent, id))
                refuseConflict("会计期间 " + p->code + " 已有期初余额，不能删除");
            deletePeriodRows(c, ent, id);
            refreshCurrentPeriod(c, ent);
        });
    });
}

Outcome<int> createYear(db::Database& db, int64_t ent, int year) {
    return attempt([&] {
        int made = 0;
        db.transaction([&](db::Connection& c) {
            for (int m = 1; m <= 12; ++m) {
                PeriodCode pc{year, m};
                // Existing months are skipped: if three months of the year already exist, nine are
                // made and 9 is returned.
                if (periodByCode(c, ent, pc.text())) continue;
                addPeriod(c, ent, {pc, periodName(pc), pc.first(), pc.last()});
                ++made;
            }
            // When all twelve already exist the call is a Conflict rather than a success that made
            // nothing.
            if (made == 0) refuseConflict(std::to_string(year) + " 年度的会计期间已全部存在");
            refreshCurrentPeriod(c, ent);
        });
        return made;
    });
}

Outcome<void> closePeriod(db::Database& db, int64_t ent, const std::string& code, int64_t userId) {
    return attempt([&] {
        db.transaction([&](db::Connection& c) {
            auto p = lockedByCode(c, ent, code);
            if (p.closed()) refuseConflict("会计期间 " + code + " 已结账");
            // A period closes only after every earlier one.
            if (auto earlier = openPeriodBefore(c, ent, code))
                refuseConflict("请先结账之前的会计期间 " + *earlier);
            if (auto open = unpostedVouchers(c, ent, p.id); open.count > 0)
                refuseConflict("会计期间 " + code + " 还有 " + std::to_string(open.count) +
                               " 张凭证未过账（如 " + open.example + "），不能结账");

            // The next period, made when missing.
            auto pc = *parsePeriodCode(code);
            // The next period is chosen by code, not by dates.
            auto nextId = periodIdAfter(c, ent, code);
            if (!nextId) {
                // The new period starts the day after this one ends and runs to the last day of
                // the next month.
                PeriodInput in{pc.next(), periodName(pc.next()), p.end.plusDays(1),
                               pc.next().last()};
                // If this period ends after the next month's last day, start would pass end, so
                // the period shrinks to a single day.
                if (in.end < in.start) in.end = in.start;
                nextId = addPeriod(c, ent, in);
            }
            // Openings are replaced, not added to, so closing again after a reopen overwrites what
            // the first close carried.
            replaceOpenings(c, ent, *nextId, carryForward(periodFigures(c, ent, p.id)));
            // The period is marked closed only after the carry-forward has succeeded, inside the
            // same transaction.
            markPeriodClosed(c, ent, p.id, userId);
            refreshCurrentPeriod(c, ent);
        });
    });
}

Outcome<void> reopenPeriod(db::Database& db, int64_t ent, const std::string& code,
                           const std::string& reason, int64_t userId) {
    return attempt([&] {
        db.transaction([&](db::Connection& c) {
            auto p = lockedByCode(c, ent, code);
            if (!p.closed()) refuseConflict("会计期间 " + code + " 未结账，不能反结账");
            auto latest = latestClosedCode(c, ent);
            // The code is compared as text against the latest closed period, so only the end of
            // the closed run reopens.
            if (latest != code) refuseConflict("只能反结账最近一个已结账的期间 " + latest);
            // The next period's openings are not touched here; the next close of this period
            // replaces them.
            recomputeMovements(c, ent, p.id);
            markPeriodReopened(c, ent, p.id, reason, userId);
            refreshCurrentPeriod(c, ent);
        });
    });
}

}  // namespace korvex::accounting
