// Payment requests submitted by purchasing (another application): each
// becomes a pending payment form with its lines. A repeated externalId is
// answered with the form made the first time.
#include "common/time.hpp"
#include "modules/funds/accounts.hpp"
#include "modules/funds/ledger.hpp"
#include "modules/funds/payments.hpp"
#include "modules/funds/store.hpp"

namespace korvex::funds {

// Returns the form already made for this externalId in the enterprise, or nullopt if there is
// none, so a repeat can be answered without opening a transaction.
std::optional<IntakeResult> intakeSeen(db::Database& db, int64_t enterpriseId,
                                       const std::string& externalId) {
    return formByExternalId(db, enterpriseId, externalId);
}

// Currency and line count are checked before any database work. The total is summed outside the
// transaction, but it is refused only after the externalId lookup, so a repeat whose lines sum to
// zero still gets the earlier form.
Outcome<IntakeResult> intakeForm(db::Database& db, int64_t enterpriseId, int64_t userId,
                                 const IntakeInput& in) {
    if (in.currency != "CNY") return Refusal::invalid("请款单目前只支持人民币（CNY）");
    if (in.lines.empty()) return Refusal::invalid("请款明细 lines 不能为空");
    if (in.lines.size() > 200) return Refusal::invalid("请款明细最多 200 行");
    Money total;
    for (const auto& l : in.lines) total += l.amount;
    return attempt([&] {
        IntakeResult out;
        db.transaction([&](db::Connection& c) {
            // Two submissions of one request may race: the second finds the first.
            if (in.externalId) {
                // A hit returns the earlier result unchanged and inserts nothing.
                if (auto seen = formByExternalId(c, enterpriseId, *in.externalId)) {
                    out = *seen;
                    return;
                }
            }
            auto methodId = in.methodId;
            if (methodId && !methodVisible(c, enterpriseId, *methodId)) refuseNotFound(kNoMethod);
            // A given pay account must be live, must belong to the chosen method if one is set,
            // and must be in the request's currency. Its method then replaces the requested one,
            // so a request with account 5 of method 7 and no method is stored with method 7.
            if (in.payAccountId) {
                auto acc = findAccount(c, enterpriseId, *in.payAccountId);
                if (!acc || acc->archived) refuseNotFound(kNoPayAccount);
                if (methodId && acc->methodId != *methodId)
                    refuseInvalid("付款账户不属于所选付款方式");
                if (acc->currency != in.currency)
                    refuseConflict("付款账户「" + acc->name + "」的币种为 " + acc->currency +
                                   "，与请款单币种 " + in.currency + " 不一致");
                methodId = acc->methodId;
            }
            // For example, lines of 100 and -100 sum to 0 and are refused. All checks come before
            // insertForm, so a refusal leaves no form written.
            if (total <= Money()) refuseInvalid("请款金额必须大于 0");
            int64_t now = nowMillis();
            // The copy carries the resolved method into the stored form without touching the
            // caller's input.
            IntakeInput form = in;
            form.methodId = methodId;
            std::string number = nextNumber(c, enterpriseId, "payment-form", "QK", todayLocal());
            int64_t id = insertForm(c, enterpriseId, userId, displayName(c, userId), number, form,
                                    total, now);
            // Each line shares the form's timestamp.
            for (const auto& l : in.lines) insertFormLine(c, enterpriseId, id, l, now);
            out = {id, number, false};
        });
        return out;
    });
}

}  // namespace korvex::funds
