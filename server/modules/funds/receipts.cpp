/*
 * Handles receipts. Saving creates a numbered receipt or edits a pending one. Confirming closes it
 * and books its income into the journal, and voiding closes it without booking. Amount and source
 * are checked before any connection is opened. Each write runs in a transaction under attempt,
 * guarded first by receiptTransition and then by the conditional closeReceipt or
 * updatePendingReceipt, whose false result means someone else got there first.
 */
#include "modules/funds/receipts.hpp"

#include <algorithm>

#include "common/local_time.hpp"
#include "common/time.hpp"
#include "modules/funds/ledger.hpp"
#include "modules/funds/rules.hpp"
#include "modules/funds/store.hpp"

namespace korvex::funds {

namespace {

// Sources are matched exactly against this list.
const std::vector<std::string> kSources = {"amazon-settlement", "collection-platform",
                                           "multi-channel", "other"};

ReceiptFacts loadReceipt(db::Connection& c, int64_t enterpriseId, int64_t id) {
    auto r = receiptFacts(c, enterpriseId, id);
    if (!r) refuseNotFound(kNoReceipt);
    return *r;
}

void refuseUnless(const ReceiptFacts& r, ReceiptAction action) {
    if (receiptTransition(r.status, action)) return;
    // Every action other than Edit and Confirm takes the void verb.
    const char* verb = action == ReceiptAction::Edit      ? "修改"
                       : action == ReceiptAction::Confirm ? "确认"
                                                          : "作废";
    refuseConflict("收款单 " + r.number + " 当前状态为「" + receiptStatusName(r.status) +
                   "」，不能" + verb);
}

void checkAccount(db::Connection& c, int64_t enterpriseId, int64_t accountId,
                  const std::string& currency) {
    auto acc = findAccount(c, enterpriseId, accountId);
    if (!acc) refuseNotFound(kNoReceiptAccount);
    if (acc->archived) refuseConflict("收款账户「" + acc->name + "」已删除");
    // Currencies are compared as exact strings.
    if (acc->currency != currency)
        refuseConflict("收款账户「" + acc->name + "」的币种为 " + acc->currency + "，与收款币种 " +
                       currency + " 不一致");
}

// Pending → confirmed or void, unless someone else moved it first.
void settle(db::Connection& c, int64_t enterpriseId, const ReceiptFacts& r, bool confirmed) {
    // A false result means the receipt was no longer in the state closeReceipt updates. It is
    // reloaded to name its current state.
    if (!closeReceipt(c, enterpriseId, r.id, confirmed, nowMillis())) {
        auto now = loadReceipt(c, enterpriseId, r.id);
        refuseConflict("收款单 " + r.number + " 已被他人处理（当前状态为「" +
                       receiptStatusName(now.status) + "」），请刷新后重试");
    }
}

}  // namespace

bool isReceiptSource(const std::string& source) {
    return std::find(kSources.begin(), kSources.end(), source) != kSources.end();
}

Outcome<ReceiptRef> saveReceipt(db::Database& db, int64_t enterpriseId, int64_t userId,
                                std::optional<int64_t> id, const ReceiptInput& in) {
    // These checks need no database, so they return a Refusal directly instead of going through
    // attempt.
    if (auto refusal = amountRefusalFor(in.amount, in.currency); !refusal.empty())
        return Refusal::invalid(refusal);
    if (!isReceiptSource(in.source)) return Refusal::invalid("收款来源不正确：" + in.source);
    return attempt([&] {
        ReceiptRef out;
        db.transaction([&](db::Connection& c) {
            // An account is optional while saving. When one is given it is checked before the
            // branch, so both new receipts and edits pass the same test.
            if (in.accountId) checkAccount(c, enterpriseId, *in.accountId, in.currency);
            if (id) {
                auto r = loadReceipt(c, enterpriseId, *id);
                refuseUnless(r, ReceiptAction::Edit);
                if (!updatePendingReceipt(c, enterpriseId, *id, in))
                    refuseConflict("收款单 " + r.number + " 已被他人处理，请刷新后重试");
                out = {*id, r.number};
                return;
            }
            // The number carries the date it was saved, not the receipt date.
            std::string number = nextNumber(c, enterpriseId, "receipt", "SK", todayLocal());
            out = {insertReceipt(c, enterpriseId, userId, number, in), number};
        });
        return out;
    });
}

Outcome<void> confirmReceipt(db::Database& db, int64_t enterpriseId, int64_t userId, int64_t id) {
    return attempt([&] {
        db.transaction([&](db::Connection& c) {
            auto r = loadReceipt(c, enterpriseId, id);
            refuseUnless(r, ReceiptAction::Confirm);
            // The account becomes mandatory only at confirmation.
            if (!r.accountId) refuseConflict("收款单 " + r.number + " 未选择收款账户，不能确认");
            // The account is checked again because it may have been archived, or changed, since
            // the receipt was saved.
            checkAccount(c, enterpriseId, *r.accountId, r.currency);
            BusinessDate today = todayLocal();
            BusinessDate day =
                r.receiptDate ? BusinessDate::parse(*r.receiptDate).value_or(today) : today;
            // Past dates are accepted and booked on that day; only future dates are refused.
            if (day > today) refuseConflict("收款日期晚于今天，不能确认");
            // The receipt is closed before booking, so if another user closed it first, the
            // refusal happens before any money is booked.
            settle(c, enterpriseId, r, true);
            Booking b;
            b.enterpriseId = enterpriseId;
            b.accountId = *r.accountId;
            b.feeItemId = systemFeeItem(c, "sales");
            b.income = true;
            b.amount = r.amount;
            b.day = day;
            // An entry for today gets the current local time; an earlier date gets noon of that
            // day. For example, a receipt dated three days back is booked at that day's T12:00:00.
            b.bookedAt = day == today ? localDateTime(nowMillis()) : day.toString() + "T12:00:00";
            b.number = r.number;
            b.remark = r.remark ? "收款单 " + r.number + "：" + *r.remark : "收款单 " + r.number;
            b.source = "receipt";
            b.userId = userId;
            bookEntry(c, b);
        });
    });
}

Outcome<void> voidReceipt(db::Database& db, int64_t enterpriseId, int64_t id) {
    return attempt([&] {
        db.transaction([&](db::Connection& c) {
            auto r = loadReceipt(c, enterpriseId, id);
            refuseUnless(r, ReceiptAction::Void);
            // Voiding books nothing, because saving never booked anything; only confirmation does.
            settle(c, enterpriseId, r, false);
        });
    });
}

Outcome<ReceiptView> receiptDetail(db::Database& db, int64_t enterpriseId, int64_t id) {
    auto r = receiptView(db, enterpriseId, id);
    if (!r) return Refusal::notFound(kNoReceipt);
    return *r;
}

}  // namespace korvex::funds
