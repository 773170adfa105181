/*
 * Runs the payment-form operations. Each write loads a form's facts, checks the move against
 * formTransition, then makes a conditional state update that passes the status just read as the
 * expected one, so a false result means someone else moved the form first. Payments, and refunds
 * of paid forms, are booked through bookEntry in the same transaction as the state move, so the
 * move and the money commit together. Every write runs inside attempt, so a refusal anywhere in a
 * batch undoes the whole batch. Detail, print and pool calls only read.
 */
#include "modules/funds/payments.hpp"

#include <algorithm>
#include <map>

#include "common/local_time.hpp"
#include "common/time.hpp"
#include "modules/funds/ledger.hpp"
#include "modules/funds/rules.hpp"
#include "modules/funds/store.hpp"

namespace korvex::funds {

namespace {

// The same words as the platform's rights check.
constexpr const char* kNoReviewRight = "当前账号没有此数据的操作权限";

// Missing forms are refused rather than returned, so one bad id aborts the whole batch's
// transaction.
FormFacts loadForm(db::Connection& c, int64_t enterpriseId, int64_t id) {
    auto f = formFacts(c, enterpriseId, id);
    if (!f) refuseNotFound(kNoForm);
    return *f;
}

void refuseUnless(const FormFacts& f, FormAction action) {
    if (!formTransition(f.status, action)) refuseConflict(formRefusal(f.number, f.status, action));
}

// A move lost to someone else: say what the form is now.
[[noreturn]] void refuseMoved(db::Connection& c, int64_t enterpriseId, const FormFacts& f) {
    // This is reached only after a conditional update matched no row. The form is reloaded to
    // report its current state. If it has vanished in the meantime, loadForm refuses with NotFound
    // instead.
    auto now = loadForm(c, enterpriseId, f.id);
    refuseConflict("请款单 " + f.number + " 已被他人处理（当前状态为「" +
                   formStateName(now.status) + "」），请刷新后重试");
}

// A form is paid in its own currency only: never from an account of another.
void refuseCurrency(const AccountInfo& acc, const FormFacts& f) {
    // Currencies are compared as exact strings.
    if (acc.currency != f.currency)
        refuseConflict("付款账户「" + acc.name + "」的币种为 " + acc.currency + "，与请款单 " +
                       f.number + " 的币种 " + f.currency + " 不一致");
}

// The account a form is paid from: its own, else the default account of its
// payment method. Refuses what cannot pay it.
AccountInfo payingAccount(db::Connection& c, int64_t enterpriseId, const FormFacts& f) {
    // The form's own pay account wins. The method's default account is consulted only when the
    // form has none and has a method.
    std::optional<int64_t> id = f.payAccountId;
    if (!id && f.methodId) id = defaultAccountOf(c, enterpriseId, *f.methodId);
    if (!id)
        refuseConflict("请款单 " + f.number +
                       " 未指定付款账户，且其付款方式没有默认账户，请先修改付款方式");
    auto acc = findAccount(c, enterpriseId, *id);
    if (!acc) refuseNotFound(kNoPayAccount);
    // The archived check comes before the currency check, so an archived account is reported as
    // archived even when its currency also differs.
    if (acc->archived) refuseConflict("付款账户「" + acc->name + "」已删除，不能付款");
    refuseCurrency(*acc, f);
    return *acc;
}

// Only the fields shared by payments and refunds are filled here. The caller sets the account, fee
// item, direction, remark and source; left unset they keep Booking's defaults (income, "manual").
// The day is today's local date, and bookedAt comes from the same stamp as the state move.
Booking formBooking(int64_t enterpriseId, int64_t userId, const FormFacts& f, int64_t at) {
    Booking b;
    b.enterpriseId = enterpriseId;
    b.amount = f.price;
    b.day = todayLocal();
    b.bookedAt = localDateTime(at);
    b.number = f.number;
    b.sku = f.sku;
    b.userId = userId;
    return b;
}

}  // namespace

Outcome<void> approveForms(db::Database& db, int64_t enterpriseId, int64_t userId,
                           const std::vector<int64_t>& ids) {
    return attempt([&] {
        db.transaction([&](db::Connection& c) {
            // The reviewer's display name is read once for the whole batch.
            std::string name = displayName(c, userId);
            for (int64_t id : ids) {
                auto f = loadForm(c, enterpriseId, id);
                refuseUnless(f, FormAction::Approve);
                // The form's status from loadForm is the expected value, so the move fails if
                // anyone changed the form since it was loaded.
                if (!moveFormReviewed(c, enterpriseId, f.id, f.status, 1, userId, name,
                                      nowMillis()))
                    refuseMoved(c, enterpriseId, f);
            }
        });
    });
}

Outcome<void> returnForms(db::Database& db, int64_t enterpriseId, int64_t userId, bool mayReview,
                          const std::vector<int64_t>& ids) {
    return attempt([&] {
        db.transaction([&](db::Connection& c) {
            std::string name = displayName(c, userId);
            // One timestamp covers every form in the batch.
            int64_t now = nowMillis();
            for (int64_t id : ids) {
                auto f = loadForm(c, enterpriseId, id);
                refuseUnless(f, FormAction::Reject);
                // Only status 0 needs the review right. It goes through moveFormReviewed, not a
                // void, and books nothing.
                if (f.status == 0) {
                    if (!mayReview) refuseForbidden(kNoReviewRight);
                    if (!moveFormReviewed(c, enterpriseId, f.id, f.status, 3, userId, name, now))
                        refuseMoved(c, enterpriseId, f);
                    continue;
                }
                if (!moveFormVoided(c, enterpriseId, f.id, f.status, now))
                    refuseMoved(c, enterpriseId, f);
                // f.status is the status read before the void, so this branch picks out forms that
                // were paid. The refund goes back into the account recorded at payment. If
                // bookEntry refuses, for example because that account is now archived, the void
                // rolls back with it.
                if (f.status == 2 && f.paidAccountId) {
                    Booking b = formBooking(enterpriseId, userId, f, now);
                    b.accountId = *f.paidAccountId;
                    b.feeItemId = systemFeeItem(c, "purchase-refund");
                    b.income = true;
                    b.remark = "请款单 " + f.number + " 作废退款";
                    b.source = "refund";
                    bookEntry(c, b);
                }
            }
        });
    });
}

Outcome<void> payForms(db::Database& db, int64_t enterpriseId, int64_t userId,
                       const std::vector<int64_t>& ids) {
    return attempt([&] {
        db.transaction([&](db::Connection& c) {
            int64_t now = nowMillis();
            for (int64_t id : ids) {
                auto f = loadForm(c, enterpriseId, id);
                refuseUnless(f, FormAction::Pay);
                // The paying account is resolved and checked before any write, so a form with no
                // usable account is refused without a state change.
                auto acc = payingAccount(c, enterpriseId, f);
                // acc.id is stored as the form's paid account, which returnForms later refunds
                // into.
                if (!moveFormPaid(c, enterpriseId, f.id, f.status, now, acc.id))
                    refuseMoved(c, enterpriseId, f);
                Booking b = formBooking(enterpriseId, userId, f, now);
                b.accountId = acc.id;
                b.feeItemId = systemFeeItem(c, "purchase");
                b.income = false;
                // The supplier name is appended in brackets only when the form has one.
                b.remark = "请款单 " + f.number + " 付款" +
                           (f.supplierName ? "（" + *f.supplierName + "）" : std::string());
                b.source = "payment";
                bookEntry(c, b);
            }
        });
    });
}

Outcome<void> changePayMethod(db::Database& db, int64_t enterpriseId,
                              const std::vector<int64_t>& ids, int64_t methodId,
                              std::optional<int64_t> payAccountId) {
    return attempt([&] {
        db.transaction([&](db::Connection& c) {
            // The method and the optional account are checked once, before the loop, so a bad
            // choice is refused before any form is touched.
            if (!methodVisible(c, enterpriseId, methodId)) refuseNotFound(kNoMethod);
            std::optional<AccountInfo> acc;
            if (payAccountId) {
                acc = findAccount(c, enterpriseId, *payAccountId);
                if (!acc) refuseNotFound(kNoPayAccount);
                if (acc->archived) refuseConflict("付款账户「" + acc->name + "」已删除");
                // The account must belong to the chosen method, not just exist.
                if (acc->methodId != methodId) refuseInvalid("付款账户不属于所选付款方式");
            }
            for (int64_t id : ids) {
                auto f = loadForm(c, enterpriseId, id);
                refuseUnless(f, FormAction::ChangePayMethod);
                // Currency is checked for each form, because forms in one batch may have different
                // currencies.
                if (acc) refuseCurrency(*acc, f);
                // There is no expected status here; a false result is reported as the form having
                // been handled by someone else.
                if (!setFormPayMethod(c, enterpriseId, id, methodId, payAccountId))
                    refuseConflict("请款单 " + f.number + " 已被他人处理，请刷新后重试");
            }
        });
    });
}

Outcome<void> setFormRemark(db::Database& db, int64_t enterpriseId, int64_t id,
                            const std::string& remark) {
    // This runs outside attempt and any transaction. An empty remark is passed as nullopt, and a
    // false result is reported as NotFound.
    if (!setFormRemarkRow(db, enterpriseId, id,
                          remark.empty() ? std::nullopt : std::optional(remark)))
        return Refusal::notFound(kNoForm);
    return {};
}

Outcome<FormDetail> formDetail(db::Database& db, int64_t enterpriseId, int64_t id) {
    auto form = formView(db, enterpriseId, id);
    if (!form) return Refusal::notFound(kNoForm);
    // The lines come from a second read after the view, not from one joined query.
    return FormDetail{std::move(*form), formLines(db, enterpriseId, id)};
}

Outcome<std::vector<FormPrintLine>> formPrintLines(db::Database& db, int64_t enterpriseId,
                                                   const std::vector<int64_t>& ids) {
    return attempt([&] {
        std::vector<FormPrintLine> out;
        // withConnection is used, not a transaction, since nothing is written.
        db.withConnection([&](db::Connection& c) {
            for (int64_t id : ids) {
                auto lines = printLines(c, enterpriseId, id);
                // A form with no print lines is reported as NotFound, the same as a form of
                // another enterprise.
                if (lines.empty()) refuseNotFound(kNoForm);
                for (auto& l : lines) out.push_back(std::move(l));
            }
        });
        return out;
    });
}

PaymentPool paymentPool(db::Database& db, int64_t enterpriseId,
                        const std::optional<std::string>& search) {
    PaymentPool pool;
    std::map<std::string, size_t> byKey;
    for (auto& f : approvedForms(db, enterpriseId, search)) {
        // Every form without a supplier shares the key "-". The "s:" prefix keeps a supplier whose
        // id is "-" out of that group.
        std::string key = f.supplierId ? "s:" + *f.supplierId : "-";
        // emplace keeps the first index for a key, so later forms join the group created for the
        // first one. A new group's index is the current size.
        auto [it, fresh] = byKey.emplace(key, pool.groups.size());
        if (fresh) pool.groups.push_back({f.supplierId, f.supplierName, Money(), {}});
        auto& g = pool.groups[it->second];
        g.amount += f.price;
        pool.amount += f.price;
        ++pool.count;
        g.forms.push_back(std::move(f));
    }
    // stable_sort keeps first-seen order among groups with equal sums.
    std::stable_sort(pool.groups.begin(), pool.groups.end(),
                     [](const PoolGroup& a, const PoolGroup& b) { return a.amount > b.amount; });
    // The supplierless group is not counted. For example, forms (s1, 100), (none, 30) and (s1, 50)
    // give groups s1 = 150 and "-" = 30, with count 3, amount 180 and suppliers 1.
    for (const auto& g : pool.groups)
        if (g.supplierId) ++pool.suppliers;
    return pool;
}

}  // namespace korvex::funds
