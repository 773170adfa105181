/*
 * Carries out the payment-method order, fund account and fee item rules, each operation inside one
 * database transaction wrapped by attempt, so that a refusal becomes the returned Outcome. Each
 * operation runs its checks first and writes last, so a refused call leaves nothing written. The
 * anonymous-namespace helpers bundle the recurring checks: an account that must exist, names that
 * must be free, and fee items that must be the enterprise's own.
 */
#include "modules/funds/accounts.hpp"

#include "modules/funds/store.hpp"

namespace korvex::funds {

namespace {

// Archived accounts are returned too; each caller decides whether archiving matters.
AccountInfo requireAccount(db::Connection& c, int64_t enterpriseId, int64_t id) {
    auto acc = findAccount(c, enterpriseId, id);
    if (!acc) refuseNotFound(kNoAccount);
    return *acc;
}

void refuseTakenName(db::Connection& c, int64_t enterpriseId, const std::string& name,
                     int64_t exceptId) {
    // exceptId leaves one row out of the check. It is 0 for a new account and the account's own id
    // when renaming or restoring, so keeping the same name is not a conflict.
    if (accountNameTaken(c, enterpriseId, name, exceptId))
        refuseConflict("账户名称「" + name + "」已存在");
}

void refuseTakenItem(db::Connection& c, int64_t enterpriseId, const std::string& name,
                     int64_t exceptId) {
    if (feeItemNameTaken(c, enterpriseId, name, exceptId))
        refuseConflict("费用项「" + name + "」已存在");
}

// The item must be the enterprise's own and live; system items are refused.
void requireOwnItem(db::Connection& c, int64_t enterpriseId, int64_t id) {
    // Empty when no live item of this enterprise has the id (NotFound), true for a system item
    // (Conflict); false lets the caller go on.
    auto system = liveItemIsSystem(c, enterpriseId, id);
    if (!system) refuseNotFound(kNoFeeItem);
    if (*system) refuseConflict("系统费用项不能修改或删除");
}

// Runs fn in a transaction; a refusal rolls it back and is the answer.
template <class Fn>
Outcome<void> change(db::Database& db, Fn&& fn) {
    // Whatever fn returns is dropped; the operations that return an id call attempt and
    // transaction themselves.
    return attempt([&] { db.transaction([&](db::Connection& c) { fn(c); }); });
}

}  // namespace

Outcome<void> orderPaymentMethods(db::Database& db, int64_t enterpriseId,
                                  const std::vector<MethodPosition>& order) {
    return change(db, [&](db::Connection& c) {
        // position advances for every element, including those with their own findex. Example: [A,
        // B with findex 7, C] sets A to 1, B to 7 and C to 3.
        int64_t position = 0;
        for (const auto& m : order) {
            // A refusal partway through rolls back the positions already written for earlier
            // elements.
            if (!methodVisible(c, enterpriseId, m.methodId)) refuseNotFound(kNoMethod);
            ++position;
            int64_t findex = m.findex.value_or(position);
            if (findex < 1) refuseInvalid("findex 必须是正整数");
            setMethodPosition(c, enterpriseId, m.methodId, findex);
        }
    });
}

Outcome<int64_t> createAccount(db::Database& db, int64_t enterpriseId, const AccountInput& in) {
    return attempt([&] {
        // id is set inside the transaction and returned only after the transaction has finished.
        int64_t id = 0;
        db.transaction([&](db::Connection& c) {
            if (!methodVisible(c, enterpriseId, in.methodId)) refuseNotFound(kNoMethod);
            // Passing 0 excludes no account, so any live account with this name conflicts.
            refuseTakenName(c, enterpriseId, in.name, 0);
            id = insertAccount(c, enterpriseId, in);
        });
        return id;
    });
}

Outcome<void> renameAccount(db::Database& db, int64_t enterpriseId, int64_t id,
                            const std::string& name) {
    return change(db, [&](db::Connection& c) {
        auto acc = requireAccount(c, enterpriseId, id);
        if (acc.archived) refuseConflict("账户「" + acc.name + "」已删除，不能修改");
        refuseTakenName(c, enterpriseId, name, id);
        setAccountName(c, enterpriseId, id, name);
    });
}

Outcome<void> makeDefaultAccount(db::Database& db, int64_t enterpriseId, int64_t id) {
    return change(db, [&](db::Connection& c) {
        auto acc = requireAccount(c, enterpriseId, id);
        if (acc.archived) refuseConflict("账户「" + acc.name + "」已删除，不能设为默认");
        // The method id comes from the stored account, so the default changes only within that
        // account's own method.
        setDefaultAccount(c, enterpriseId, acc.methodId, id);
    });
}

Outcome<void> clearDefaultAccount(db::Database& db, int64_t enterpriseId, int64_t id) {
    return change(db, [&](db::Connection& c) {
        // Archived accounts are accepted here; the account only has to exist.
        requireAccount(c, enterpriseId, id);
        clearDefaultFlag(c, enterpriseId, id);
    });
}

Outcome<void> archiveAccount(db::Database& db, int64_t enterpriseId, int64_t id) {
    return change(db, [&](db::Connection& c) {
        auto acc = requireAccount(c, enterpriseId, id);
        if (acc.archived) refuseConflict("账户「" + acc.name + "」已删除");
        // archiveEmptyAccount both tests the balance and archives; false means the balance was not
        // zero and nothing was archived.
        if (!archiveEmptyAccount(c, enterpriseId, id))
            refuseConflict("账户「" + acc.name + "」余额不为零，不能删除，请先转出余额");
    });
}

Outcome<void> restoreAccount(db::Database& db, int64_t enterpriseId, int64_t id) {
    return change(db, [&](db::Connection& c) {
        auto acc = requireAccount(c, enterpriseId, id);
        if (!acc.archived) refuseConflict("账户「" + acc.name + "」未被删除");
        // A live account may have taken the name while this one was archived.
        refuseTakenName(c, enterpriseId, acc.name, id);
        unarchiveAccount(c, enterpriseId, id);
    });
}

Outcome<int64_t> createFeeItem(db::Database& db, int64_t enterpriseId, const std::string& name) {
    return attempt([&] {
        int64_t id = 0;
        db.transaction([&](db::Connection& c) {
            // No own-item check applies to creation; only the name has to be free.
            refuseTakenItem(c, enterpriseId, name, 0);
            id = insertFeeItem(c, enterpriseId, name);
        });
        return id;
    });
}

Outcome<void> renameFeeItem(db::Database& db, int64_t enterpriseId, int64_t id,
                            const std::string& name) {
    return change(db, [&](db::Connection& c) {
        requireOwnItem(c, enterpriseId, id);
        refuseTakenItem(c, enterpriseId, name, id);
        setFeeItemName(c, enterpriseId, id, name);
    });
}

Outcome<void> deleteFeeItem(db::Database& db, int64_t enterpriseId, int64_t id) {
    return change(db, [&](db::Connection& c) {
        requireOwnItem(c, enterpriseId, id);
        markFeeItemDeleted(c, enterpriseId, id);
    });
}

}  // namespace korvex::funds
