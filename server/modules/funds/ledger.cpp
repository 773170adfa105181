/*
 * Writes the cash journal. Booking an entry checks the amount, fee item and account, moves the
 * account's balance by the signed amount, inserts the entry row and adds it to the totals.
 * Cancelling marks a live entry cancelled, then repeats the balance and totals steps with the
 * signs reversed and a count of -1. nextNumber builds document numbers from a sequence kept per
 * kind and per day. Everything runs on the caller's connection, so a refusal partway through rolls
 * back with the caller's transaction.
 */
#include "modules/funds/ledger.hpp"

#include <cstdio>

#include "common/refusal.hpp"
#include "modules/funds/rules.hpp"
#include "modules/funds/store.hpp"

namespace korvex::funds {

int64_t bookEntry(db::Connection& c, const Booking& b) {
    // Zero passes; only an amount below Money() is refused.
    if (b.amount < Money()) refuseInvalid("金额不能为负数");
    if (!feeItemBookable(c, b.enterpriseId, b.feeItemId)) refuseNotFound("收支项目不存在");
    // The amount is in the account's currency, and must be one it can hold.
    if (auto acc = findAccount(c, b.enterpriseId, b.accountId)) {
        // An empty string means the currency can hold the amount. A missing account skips this
        // check and is caught when the balance update fails.
        auto refusal = amountRefusalFor(b.amount, acc->currency);
        if (!refusal.empty()) refuseInvalid(refusal);
    }
    // Income adds the amount and an expense subtracts it. On a false result the account is looked
    // up again to tell a missing one (NotFound) from one that exists but takes no bookings
    // (Conflict).
    if (!addToBalance(c, b.enterpriseId, b.accountId, b.income ? b.amount : -b.amount)) {
        auto acc = findAccount(c, b.enterpriseId, b.accountId);
        if (!acc) refuseNotFound(kNoAccount);
        refuseConflict("账户「" + acc->name + "」已删除，不能记账");
    }
    int64_t id = insertEntry(c, b);
    // The amount goes in the income column or the expense column, never both, with a count of +1.
    // For example, an expense of 50 adds (0, 50, 1).
    adjustTotals(c, b.enterpriseId, b.day.toString(), b.accountId, b.feeItemId,
                 b.income ? b.amount : Money(), b.income ? Money() : b.amount, 1);
    return id;
}

void cancelEntry(db::Connection& c, int64_t enterpriseId, int64_t entryId, int64_t userId,
                 bool manualOnly) {
    auto e = liveEntry(c, enterpriseId, entryId);
    if (!e) refuseNotFound(kNoEntry);
    // Only a present, non-empty number links the entry to a document; an empty number still counts
    // as manual.
    if (manualOnly && e->number && !e->number->empty())
        refuseConflict("该流水关联单据 " + *e->number + "，不能撤销，请在原单据上处理");
    // The cancel mark is set before the balance moves, so a second cancel of the same entry is
    // refused here and cannot reverse the balance twice.
    if (!markEntryCancelled(c, enterpriseId, entryId, userId)) refuseConflict("流水已撤销");
    if (!addToBalance(c, enterpriseId, e->accountId, e->income ? -e->amount : e->amount)) {
        auto acc = findAccount(c, enterpriseId, e->accountId);
        refuseConflict("账户「" + (acc ? acc->name : std::string("?")) +
                       "」已删除，不能撤销其流水");
    }
    // Negated columns and a count of -1 undo what bookEntry added: an income of 100, booked as
    // (100, 0, +1), is taken back with (-100, 0, -1).
    adjustTotals(c, enterpriseId, e->day, e->accountId, e->feeItemId,
                 e->income ? -e->amount : Money(), e->income ? Money() : -e->amount, -1);
}

std::string nextNumber(db::Connection& c, int64_t enterpriseId, const std::string& kind,
                       const std::string& prefix, const BusinessDate& day) {
    std::string d = day.toString();
    int64_t n = nextSequence(c, enterpriseId, kind, d);
    char buf[64];
    // The day text is read as YYYY-MM-DD and its hyphens dropped. For example, sequence 7 gives
    // prefix + YYYYMMDD + "0007". Values above 9999 print more digits, and output longer than 63
    // characters is cut off.
    std::snprintf(buf, sizeof buf, "%s%s%s%s%04lld", prefix.c_str(), d.substr(0, 4).c_str(),
                  d.substr(5, 2).c_str(), d.substr(8, 2).c_str(), static_cast<long long>(n));
    return buf;
}

}  // namespace korvex::funds
