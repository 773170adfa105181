/*
 * Creates, changes and deletes single voucher lines, each call running in one database transaction
 * inside attempt, which turns refusals into an Outcome. Each path takes the same steps in order.
 * editableVoucher resolves the voucher and refuses when it is missing, not editable, or in a
 * closed period. checkEntry validates amounts, subject and auxiliary item. The store writes the
 * line and an audit row. settle then recomputes totals and may send a pending voucher back to
 * draft. A move between vouchers runs the editable check and settle on both vouchers.
 */
#include "modules/accounting/entries.hpp"

#include "modules/accounting/store.hpp"

namespace korvex::accounting {

namespace {

// The voucher a line change touches: must exist, be editable, and sit in an
// open period.
VoucherHead editableVoucher(db::Connection& c, int64_t ent, int64_t voucherId) {
    if (!voucherExists(c, ent, voucherId))
        refuseInvalid("关联的凭证 " + std::to_string(voucherId) + " 不存在");
    // voucherExists just above is what guarantees the one-id load is non-empty, so front() has a
    // row to return.
    auto v = loadVouchers(c, ent, {voucherId}).front();
    if (auto why = statusRefusal(v.status, VoucherAction::Edit))
        refuseConflict("凭证 " + v.label() + "：" + *why);
    auto p = periodById(c, ent, v.periodId);
    if (p && p->closed()) refuseConflict("会计期间 " + p->code + " 已结账，不能修改凭证分录");
    // This call is paired with afterVoucherChange at the end of settle, so every caller of
    // editableVoucher must reach settle for the same voucher.
    beforeVoucherChange(c, ent, {v.id});  // settle() counts it again
    return v;
}

void checkEntry(db::Connection& c, int64_t ent, const EntryInput& in, bool redInk) {
    auto problems = draftProblems({{in.subjectId, in.debit, in.credit}}, redInk);
    // Only the first problem is reported, keeping the text after the first 行, which is three bytes
    // in UTF-8.
    if (!problems.empty()) refuseInvalid(problems.front().substr(problems.front().find("行") + 3));
    // The subject is optional; it is checked against the chart only when one is given.
    if (in.subjectId && !subjectFacts(c, ent).count(*in.subjectId)) refuseInvalid("会计科目不存在");
    if (in.auxItemId) {
        auto type = auxItemType(c, ent, *in.auxItemId);
        if (!type) refuseInvalid("辅助核算项目不存在");
        // The item's type is compared only when a type is also given; an item alone only has to
        // exist.
        if (in.auxTypeId && *type != *in.auxTypeId)
            refuseInvalid("辅助核算项目不属于所选的辅助核算类别");
    }
}

// After a line change: totals again, and a pending voucher that no longer
// balances goes back to draft. Returns the voucher's status.
int settle(db::Connection& c, int64_t ent, const VoucherHead& v, int64_t userId) {
    refreshTotals(c, ent, v.id);
    int status = v.status;
    // Only pending vouchers are rechecked; a draft may stay unbalanced.
    if (v.status == kPending) {
        std::vector<LineFacts> lines;
        for (const auto& l : linesOfVoucher(c, ent, v.id))
            lines.push_back({l.subjectId, l.debit, l.credit});
        // The reversal flag is derived the same way checkEntry's redInk is, so both checks judge
        // signs alike.
        auto problems = balanceProblems(lines, subjectFacts(c, ent), v.reversalOfId.has_value());
        if (!problems.empty()) {
            setDraft(c, ent, v.id);
            audit(c, ent, v.id, "unsubmit", kPending, kDraft, userId,
                  "分录修改后不满足提交条件：" + problems.front());
            status = kDraft;
        }
    }
    // This runs whether or not the status changed, closing the pair opened in editableVoucher.
    afterVoucherChange(c, ent, {v.id});
    return status;
}

LineRecord recordOf(const EntryInput& in) {
    return {in.subjectId, in.summary, in.debit, in.credit, in.auxItemId};
}

int64_t voucherOfLine(db::Connection& c, int64_t ent, int64_t lineId) {
    auto v = lineVoucher(c, ent, lineId);
    if (!v) refuseNotFound(kNoEntry);
    return *v;
}

}  // namespace

Outcome<EntrySaved> createEntry(db::Database& db, const Actor& who, const EntryInput& in) {
    return attempt([&] {
        EntrySaved out;
        db.transaction([&](db::Connection& c) {
            const int64_t ent = who.enterpriseId;
            auto v = editableVoucher(c, ent, in.voucherId);
            checkEntry(c, ent, in, v.reversalOfId.has_value());
            out.id = insertLine(c, ent, v.id, in.entryNo, recordOf(in));
            audit(c, ent, v.id, "update", v.status, v.status, who.userId, "新增分录");
            out.voucherStatus = settle(c, ent, v, who.userId);
        });
        return out;
    });
}

Outcome<EntrySaved> updateEntry(db::Database& db, const Actor& who, int64_t id,
                                const EntryInput& in) {
    return attempt([&] {
        // The id is known up front; voucherStatus is replaced by the target's settle.
        EntrySaved out{id, 0};
        db.transaction([&](db::Connection& c) {
            const int64_t ent = who.enterpriseId;
            int64_t oldVoucher = voucherOfLine(c, ent, id);
            auto from = editableVoucher(c, ent, oldVoucher);
            // When the voucher stays the same, from is reused, so editableVoucher, and with it
            // beforeVoucherChange, runs only once for it.
            auto to = oldVoucher == in.voucherId ? from : editableVoucher(c, ent, in.voucherId);
            checkEntry(c, ent, in, to.reversalOfId.has_value());
            moveLine(c, ent, id, to.id, in.entryNo, recordOf(in));
            audit(c, ent, to.id, "update", to.status, to.status, who.userId, "修改分录");
            if (from.id != to.id) {
                audit(c, ent, from.id, "update", from.status, from.status, who.userId,
                      "分录移至凭证 " + to.label());
                // The source's resulting status is discarded; the caller learns only the target's.
                settle(c, ent, from, who.userId);
            }
            out.voucherStatus = settle(c, ent, to, who.userId);
        });
        return out;
    });
}

Outcome<void> deleteEntry(db::Database& db, const Actor& who, int64_t id) {
    return attempt([&] {
        db.transaction([&](db::Connection& c) {
            const int64_t ent = who.enterpriseId;
            auto v = editableVoucher(c, ent, voucherOfLine(c, ent, id));
            deleteLine(c, ent, id);
            audit(c, ent, v.id, "update", v.status, v.status, who.userId, "删除分录");
            // The status settle returns is dropped, since delete answers nothing.
            settle(c, ent, v, who.userId);
        });
    });
}

}  // namespace korvex::accounting
