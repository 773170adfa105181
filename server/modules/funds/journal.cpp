/*
 * Turns a JournalQuery into a checked JournalFilter and runs the journal's day list and a single
 * day's entries through it, and books and cancels manual entries. resolve is the common first step
 * of the listing calls, and resolveFilter exposes it on its own. Every public call wraps its work
 * in attempt, so a refusal raised by resolve or the store comes back as an Outcome. Booking and
 * cancelling each run in one transaction.
 */
#include "modules/funds/journal.hpp"

#include <cctype>

#include "common/local_time.hpp"
#include "common/text.hpp"
#include "common/time.hpp"
#include "modules/funds/ledger.hpp"
#include "modules/funds/store.hpp"

namespace korvex::funds {

namespace {

// The filter records the dialect so that later search matching can choose how to handle case.
JournalFilter resolve(db::Database& db, int64_t enterpriseId, const JournalQuery& q) {
    JournalFilter f;
    f.postgres = db.dialect() == db::Dialect::Postgres;
    f.account = q.account;
    f.currency = q.currency;
    f.feeItem = q.feeItem;
    f.search = q.search;
    f.from = q.from;
    f.to = q.to;
    // An account must exist in the enterprise, and its currency becomes accountCurrency. A
    // currency given alongside it must be the same, so a USD account with currency CNY is refused.
    // A matching currency is dropped because single() then answers with accountCurrency.
    if (f.account) {
        auto acc = findAccount(db, enterpriseId, *f.account);
        if (!acc) refuseNotFound(kNoAccount);
        f.accountCurrency = acc->currency;
        if (f.currency && *f.currency != f.accountCurrency)
            refuseInvalid("账户「" + acc->name + "」的币种为 " + f.accountCurrency +
                          "，与所选币种 " + *f.currency + " 不一致");
        f.currency.reset();  // the account says it all
    }
    if (f.feeItem && !feeItemExists(db, enterpriseId, *f.feeItem)) refuseNotFound(kNoJournalItem);
    if (f.search) {
        // Length is counted in UTF-8 characters, not bytes, so 100 Chinese characters pass even
        // though they take 300 bytes.
        if (utf8Length(*f.search) > 100) refuseInvalid("搜索内容不能超过 100 个字符");
        std::string pattern = likeContains(*f.search);
        // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative
        // values.
        for (auto& ch : pattern) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        // The ids of fee items whose names match the pattern are kept so that the later entry
        // query can match on them.
        f.searchItems = feeItemsLike(db, enterpriseId, pattern);
    }
    return f;
}

}  // namespace

Outcome<JournalFilter> resolveFilter(db::Database& db, int64_t enterpriseId,
                                     const JournalQuery& q) {
    return attempt([&] { return resolve(db, enterpriseId, q); });
}

Outcome<DayPage> listDays(db::Database& db, int64_t enterpriseId, const JournalQuery& q,
                          const kit::Page& page) {
    return attempt([&] { return dayPage(db, enterpriseId, resolve(db, enterpriseId, q), page); });
}

// The query is checked as a whole (account, fee item, search), and its own date range is then
// replaced by the single day.
Outcome<std::vector<JournalEntry>> dayEntries(db::Database& db, int64_t enterpriseId,
                                              JournalQuery q, BusinessDate day) {
    return attempt([&] {
        auto f = resolve(db, enterpriseId, q);
        f.from = f.to = day;
        return filteredEntries(db, enterpriseId, f);
    });
}

// Without an accountId, the entry goes to the account returned by firstCnyAccount, and Conflict is
// raised when there is none. The day and booking time come from the local clock at the moment of
// booking, and the result is the new entry's id from bookEntry.
Outcome<int64_t> bookManualEntry(db::Database& db, int64_t enterpriseId, int64_t userId,
                                 const ManualEntry& e) {
    return attempt([&] {
        int64_t id = 0;
        db.transaction([&](db::Connection& c) {
            Booking b;
            b.enterpriseId = enterpriseId;
            if (e.accountId) {
                b.accountId = *e.accountId;
            } else {
                auto fallback = firstCnyAccount(c, enterpriseId);
                if (!fallback) refuseConflict("没有可记账的人民币资金账户，请先添加账户");
                b.accountId = *fallback;
            }
            b.feeItemId = e.feeItemId;
            b.income = e.income;
            b.amount = e.amount;
            b.day = todayLocal();
            b.bookedAt = localDateTime(nowMillis());
            b.remark = e.remark;
            b.userId = userId;
            id = bookEntry(c, b);
        });
        return id;
    });
}

Outcome<void> cancelManualEntry(db::Database& db, int64_t enterpriseId, int64_t userId,
                                int64_t entryId) {
    return attempt([&] {
        db.transaction([&](db::Connection& c) {
            // manualOnly set to true keeps entries linked to a document from being cancelled here.
            cancelEntry(c, enterpriseId, entryId, userId, /*manualOnly=*/true);
        });
    });
}

}  // namespace korvex::funds
