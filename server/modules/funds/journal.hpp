// The journal, the domain: the day list with running balances, the entries
// of a day, manual booking and reversal, the export and the statistics of
// the accounts page. Plain types in, a value or a Refusal out; no HTTP.
//
// Amounts of different currencies are never added: over all accounts, the
// day rows, month totals and export balances are kept per currency (the
// currency of the accounts they come from), and the statistics answer in one
// currency.
//
// The balance of a day is always the real balance after that day (of the
// account, or of all accounts of the row's currency), whatever the fee item
// or search filter: a filter narrows the days and their income and expense,
// not the money in the account.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/business_date.hpp"
#include "common/decimal.hpp"
#include "common/refusal.hpp"
#include "db/database.hpp"
#include "kit/paging.hpp"
#include "modules/funds/rules.hpp"

namespace korvex::funds {

inline constexpr const char* kNoJournalItem = "收支项目不存在";
inline constexpr const char* kNoEntry = "流水不存在或已撤销";

// What a journal call asks for, as read from the request. The currency is
// one of the list and `from` is not after `to`.
struct JournalQuery {
    std::optional<int64_t> account;
    std::optional<std::string> currency;  // over all accounts: only its accounts count
    std::optional<int64_t> feeItem;
    std::optional<std::string> search;
    std::optional<BusinessDate> from, to;
};

// A query checked against the enterprise's accounts and fee items.
struct JournalFilter {
    std::optional<int64_t> account;
    std::string accountCurrency;  // set with account
    std::optional<std::string> currency;
    std::optional<int64_t> feeItem;
    std::optional<std::string> search;
    std::optional<BusinessDate> from, to;
    // Fee items whose name matches the search.
    std::vector<int64_t> searchItems;
    bool postgres = false;  // ILIKE there; SQLite's LIKE ignores ASCII case already
    bool byEntries() const { return feeItem || search; }
    // The one currency of the answer, if the filter fixes it.
    std::optional<std::string> single() const {
        if (account) return accountCurrency;
        return currency;
    }
};

// NotFound for an account or fee item that is not the enterprise's; Invalid
// when the account's currency is not the one asked for, or the search is
// longer than 100 characters.
Outcome<JournalFilter> resolveFilter(db::Database& db, int64_t enterpriseId, const JournalQuery& q);

// One day row: the day's income and expense (of the account, or of all
// accounts of the currency) and the balance after it.
struct DayRow {
    std::string day;
    std::string currency;
    Money income, expense, balance;
};
struct DayPage {
    std::vector<DayRow> days;
    int64_t total = 0;
};
// Rows run newest day first; within a day, currencies follow the list order.
Outcome<DayPage> listDays(db::Database& db, int64_t enterpriseId, const JournalQuery& q,
                          const kit::Page& page);

struct JournalEntry {
    int64_t id = 0;
    std::string bookedAt;  // "YYYY-MM-DDTHH:MM:SS", local
    std::string feeItemName;
    std::optional<std::string> number, sku;
    std::string ftype;  // "in" | "out"
    Money amount;
    std::optional<std::string> postdate, remark;
    int64_t accountId = 0;
    std::string accountName, currency;
};
// The live entries of the day that match the query (its dates are replaced
// by the day), in booking order.
Outcome<std::vector<JournalEntry>> dayEntries(db::Database& db, int64_t enterpriseId,
                                              JournalQuery q, BusinessDate day);

// An entry of the journal page or the expense page, booked today.
struct ManualEntry {
    bool income = true;
    int64_t feeItemId = 0;
    Money amount;
    // None (the expense page): the default CNY account of the first payment
    // method that has one, else the first live CNY account; the expense page
    // is in yuan, so its amount never goes to a foreign-currency account.
    // Conflict when there is no CNY account.
    std::optional<int64_t> accountId;
    std::optional<std::string> remark;
};
Outcome<int64_t> bookManualEntry(db::Database& db, int64_t enterpriseId, int64_t userId,
                                 const ManualEntry& e);
// Only manual entries: one linked to a document is undone through it.
Outcome<void> cancelManualEntry(db::Database& db, int64_t enterpriseId, int64_t userId,
                                int64_t entryId);

// The journal as an .xlsx workbook (its bytes): one row per entry, the
// running balance of its currency (without a fee item or search filter) and
// one 合计 row per currency. Invalid beyond 1,000,000 rows.
Outcome<std::string> exportJournal(db::Database& db, int64_t enterpriseId, const JournalQuery& q);

// ---- Statistics (statistics.cpp) -------------------------------------------

struct CurrencyFlow {
    std::string currency;
    Money income, expense;
};
// This month's income and expense per currency: of the account or the
// currency asked for, else of every currency the enterprise keeps live
// accounts in or had movements in this month (CNY when none), in list order.
Outcome<std::vector<CurrencyFlow>> monthFlows(db::Database& db, int64_t enterpriseId,
                                              const JournalQuery& q);

// The statistics answer for one account, or over all accounts in one
// currency: the one asked for, else the only one involved (Invalid when
// several are). Invalid without a period (`period` nullopt).
struct BucketFlow {
    Money income, expense;
};
// Index 1..period.buckets(); index 0 unused.
Outcome<std::vector<BucketFlow>> lineFlows(db::Database& db, int64_t enterpriseId,
                                           const JournalQuery& q,
                                           const std::optional<Period>& period);
struct FeeSlice {
    std::string name;
    Money expense;
};
// The fee items with expense in the period, largest first.
Outcome<std::vector<FeeSlice>> expenseSlices(db::Database& db, int64_t enterpriseId,
                                             const JournalQuery& q,
                                             const std::optional<Period>& period);

}  // namespace korvex::funds
