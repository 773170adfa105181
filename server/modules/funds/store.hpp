// The funds store: the module's SQL, one file per table family, and nothing
// else.
//   store_accounts.cpp   fund_payment_methods, fund_payment_method_order,
//                        fund_accounts
//   store_fee_items.cpp  fund_fee_items
//   store_journal.cpp    fund_journal_entries and the totals kept with them:
//                        fund_day_totals, fund_day_item_totals,
//                        fund_month_item_totals
//   store_sequences.cpp  fund_sequences
//   store_payments.cpp   fund_payment_forms, fund_payment_form_lines (and the
//                        platform's users.display_name)
//   store_receipts.cpp   fund_receipts
// Amounts are kept as integer cents; they become Money here, so nothing above
// the store sees a cent count. Every statement is scoped by enterprise_id
// (fee items and payment methods: 0 holds the built-in ones).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/database.hpp"
#include "kit/paging.hpp"
#include "modules/funds/accounts.hpp"
#include "modules/funds/journal.hpp"
#include "modules/funds/ledger.hpp"
#include "modules/funds/payments.hpp"
#include "modules/funds/receipts.hpp"

namespace korvex::funds {

// Amount columns hold cents.
inline Money moneyAt(const db::Row& r, size_t i) {
    return Money::fromUnits(r.getInt(i));
}

// ---- Payment methods and accounts (store_accounts.cpp) ---------------------

// Built in, or the enterprise's own.
bool methodVisible(db::Connection& c, int64_t enterpriseId, int64_t methodId);
// In the enterprise's order (then the built-in order).
std::vector<PaymentMethod> paymentMethods(db::Database& db, int64_t enterpriseId);
void setMethodPosition(db::Connection& c, int64_t enterpriseId, int64_t methodId, int64_t findex);

// Live accounts in method order, defaults first: every field.
std::vector<FundAccount> liveAccounts(db::Database& db, int64_t enterpriseId);
// Live accounts of a method, default first: id, name, isDefault, currency.
std::vector<FundAccount> methodAccounts(db::Database& db, int64_t enterpriseId, int64_t methodId);
// Archived accounts, latest first: id, name, methodName.
std::vector<FundAccount> archivedAccounts(db::Database& db, int64_t enterpriseId);

std::optional<AccountInfo> findAccount(db::Connection& c, int64_t enterpriseId, int64_t accountId);
std::optional<AccountInfo> findAccount(db::Database& db, int64_t enterpriseId, int64_t accountId);
// A live account other than `exceptId` has the name.
bool accountNameTaken(db::Connection& c, int64_t enterpriseId, const std::string& name,
                      int64_t exceptId);
int64_t insertAccount(db::Connection& c, int64_t enterpriseId, const AccountInput& in);
void setAccountName(db::Connection& c, int64_t enterpriseId, int64_t id, const std::string& name);
// The account becomes the one default of its method.
void setDefaultAccount(db::Connection& c, int64_t enterpriseId, int64_t methodId, int64_t id);
void clearDefaultFlag(db::Connection& c, int64_t enterpriseId, int64_t id);
// False unless the account was live with a zero balance.
bool archiveEmptyAccount(db::Connection& c, int64_t enterpriseId, int64_t id);
void unarchiveAccount(db::Connection& c, int64_t enterpriseId, int64_t id);
// Adds to the balance of a live account, taking its row lock (bookings to
// one account are serialised, and an account archived meanwhile is seen).
// False when the account is not live.
bool addToBalance(db::Connection& c, int64_t enterpriseId, int64_t accountId, Money delta);
// The live default account of a method.
std::optional<int64_t> defaultAccountOf(db::Connection& c, int64_t enterpriseId, int64_t methodId);
// The default CNY account of the first payment method that has one, else the
// first live CNY account.
std::optional<int64_t> firstCnyAccount(db::Connection& c, int64_t enterpriseId);

// ---- Fee items (store_fee_items.cpp) ---------------------------------------

// Live items, system items first.
std::vector<FeeItem> feeItems(db::Database& db, int64_t enterpriseId);
// Every item's name by id, deleted ones included.
std::map<int64_t, std::string> feeItemNames(db::Database& db, int64_t enterpriseId);
// A live item other than `exceptId` has the name.
bool feeItemNameTaken(db::Connection& c, int64_t enterpriseId, const std::string& name,
                      int64_t exceptId);
int64_t insertFeeItem(db::Connection& c, int64_t enterpriseId, const std::string& name);
// Whether a live item visible to the enterprise is a system item; nullopt
// when there is no such item.
std::optional<bool> liveItemIsSystem(db::Connection& c, int64_t enterpriseId, int64_t id);
void setFeeItemName(db::Connection& c, int64_t enterpriseId, int64_t id, const std::string& name);
void markFeeItemDeleted(db::Connection& c, int64_t enterpriseId, int64_t id);
// A live item may be booked.
bool feeItemBookable(db::Connection& c, int64_t enterpriseId, int64_t id);
// Deleted items included (filters name what entries carry).
bool feeItemExists(db::Database& db, int64_t enterpriseId, int64_t id);
// Items whose lower-case name matches a LIKE pattern (lower case, escaped
// with '\').
std::vector<int64_t> feeItemsLike(db::Database& db, int64_t enterpriseId,
                                  const std::string& lowerPattern);
// The id of a system fee item by its code ("purchase", "sales", ...).
int64_t systemFeeItem(db::Connection& c, const std::string& code);

// ---- Journal (store_journal.cpp) -------------------------------------------

int64_t insertEntry(db::Connection& c, const Booking& b);
// Moves the day, day-per-item and month totals by an entry's figures (all
// negative to take one away); rows left without entries are removed.
void adjustTotals(db::Connection& c, int64_t enterpriseId, const std::string& day,
                  int64_t accountId, int64_t feeItemId, Money income, Money expense,
                  int64_t entries);

struct LiveEntry {
    int64_t accountId = 0, feeItemId = 0;
    bool income = true;
    Money amount;
    std::string day;
    std::optional<std::string> number;
};
std::optional<LiveEntry> liveEntry(db::Connection& c, int64_t enterpriseId, int64_t id);
// False when the entry was cancelled meanwhile.
bool markEntryCancelled(db::Connection& c, int64_t enterpriseId, int64_t id, int64_t userId);

// One page of day rows (see listDays) and their number.
DayPage dayPage(db::Database& db, int64_t enterpriseId, const JournalFilter& f,
                const kit::Page& page);
// The filter's live entries, by booking time.
std::vector<JournalEntry> filteredEntries(db::Database& db, int64_t enterpriseId,
                                          const JournalFilter& f);

// The export's reads. Balances per currency before the filter's first day
// (of its account or currency).
std::map<std::string, Money> balancesBefore(db::Database& db, int64_t enterpriseId,
                                            const JournalFilter& f);
// Every account's name and currency by id.
std::map<int64_t, std::pair<std::string, std::string>> accountNames(db::Database& db,
                                                                    int64_t enterpriseId);
// The days with live entries that may match the filter, ascending.
std::vector<std::string> entryDays(db::Database& db, int64_t enterpriseId, const JournalFilter& f);
struct ExportEntry {
    int64_t id = 0;
    std::string bookedAt;
    int64_t feeItemId = 0;
    std::optional<std::string> number, sku;
    bool income = true;
    Money amount;
    std::optional<std::string> postdate, remark;
    int64_t accountId = 0;
};
// Keyset pages of one day's matching entries by id: each query is an index
// range, however long the journal is. The statement is made once.
class DayEntryReader {
  public:
    DayEntryReader(db::Database& db, int64_t enterpriseId, const JournalFilter& f);
    std::vector<ExportEntry> next(const std::string& day, int64_t afterId, int64_t limit);

  private:
    db::Database& db_;
    std::string sql_;
    std::vector<db::Value> params_;
};

// Income and expense per currency of the days from..to.
std::map<std::string, std::pair<Money, Money>> flowsByCurrency(db::Database& db,
                                                               int64_t enterpriseId,
                                                               const JournalFilter& f,
                                                               const BusinessDate& from,
                                                               const BusinessDate& to);
// The currencies of live accounts and of accounts with month totals between
// the months ("YYYY-MM"), unordered.
std::vector<std::string> currenciesInvolved(db::Database& db, int64_t enterpriseId,
                                            const std::string& fromMonth,
                                            const std::string& toMonth);
// Income and expense per month (a year) or per day (a month) of the period;
// the key is "YYYY-MM" or "YYYY-MM-DD".
struct KeyedFlow {
    std::string key;
    Money income, expense;
};
std::vector<KeyedFlow> periodFlows(db::Database& db, int64_t enterpriseId, const JournalFilter& f,
                                   const Period& period);
std::vector<FeeSlice> expenseByItem(db::Database& db, int64_t enterpriseId, const JournalFilter& f,
                                    const std::string& fromMonth, const std::string& toMonth);

// ---- Document numbers (store_sequences.cpp) --------------------------------

// The next number of a kind for a day ("YYYY-MM-DD"), from 1.
int64_t nextSequence(db::Connection& c, int64_t enterpriseId, const std::string& kind,
                     const std::string& day);

// ---- Payment forms (store_payments.cpp) ------------------------------------

// What the rules of a form need.
struct FormFacts {
    int64_t id = 0;
    std::string number;
    int status = 0;
    Money price;
    std::string currency;
    std::optional<int64_t> methodId, payAccountId, paidAccountId;
    std::optional<std::string> sku, supplierName, purnumber;
};
std::optional<FormFacts> formFacts(db::Connection& c, int64_t enterpriseId, int64_t id);

// The conditional moves of a form from status `from`; false when someone
// else moved it first.
bool moveFormReviewed(db::Connection& c, int64_t enterpriseId, int64_t id, int from, int to,
                      int64_t auditorId, const std::string& auditorName, int64_t at);
bool moveFormVoided(db::Connection& c, int64_t enterpriseId, int64_t id, int from, int64_t at);
bool moveFormPaid(db::Connection& c, int64_t enterpriseId, int64_t id, int from, int64_t at,
                  int64_t accountId);
// Only while pending or approved.
bool setFormPayMethod(db::Connection& c, int64_t enterpriseId, int64_t id, int64_t methodId,
                      std::optional<int64_t> payAccountId);
// False when there is no such form.
bool setFormRemarkRow(db::Database& db, int64_t enterpriseId, int64_t id,
                      const std::optional<std::string>& remark);

std::optional<FormView> formView(db::Database& db, int64_t enterpriseId, int64_t id);
std::vector<FormLine> formLines(db::Database& db, int64_t enterpriseId, int64_t formId);
// A form's lines with the form's print fields; empty when no such form.
std::vector<FormPrintLine> printLines(db::Connection& c, int64_t enterpriseId, int64_t formId);

struct FormQuery {
    std::optional<int64_t> status, methodId;
    // Which date from/to bound: 0 created, 1 estimated payment, 2 paid.
    int dateType = 0;
    std::optional<BusinessDate> from, to;
    std::optional<std::string> search;
    bool searchPurchase = false;  // the search is on the purchase number, else the form number
    std::optional<std::string> remark;
};
struct FormPage {
    std::vector<FormView> forms;
    int64_t total = 0;
};
// Newest first.
FormPage listForms(db::Database& db, int64_t enterpriseId, const FormQuery& q,
                   const kit::Page& page);
// Approved forms, by approval time; the search is on the form number.
std::vector<FormView> approvedForms(db::Database& db, int64_t enterpriseId,
                                    const std::optional<std::string>& search);

std::optional<IntakeResult> formByExternalId(db::Connection& c, int64_t enterpriseId,
                                             const std::string& externalId);
std::optional<IntakeResult> formByExternalId(db::Database& db, int64_t enterpriseId,
                                             const std::string& externalId);
// A pending form with the first line's image, name and SKU, and its lines.
int64_t insertForm(db::Connection& c, int64_t enterpriseId, int64_t userId,
                   const std::string& creatorName, const std::string& number, const IntakeInput& in,
                   Money total, int64_t at);
void insertFormLine(db::Connection& c, int64_t enterpriseId, int64_t formId, const IntakeLine& l,
                    int64_t at);

// The user's display name ("" when none).
std::string displayName(db::Connection& c, int64_t userId);

// ---- Receipts (store_receipts.cpp) -----------------------------------------

struct ReceiptFacts {
    int64_t id = 0;
    std::string number, status, currency;
    std::optional<int64_t> accountId;
    Money amount;
    std::optional<std::string> receiptDate, remark;
};
std::optional<ReceiptFacts> receiptFacts(db::Connection& c, int64_t enterpriseId, int64_t id);
// False when no longer pending.
bool updatePendingReceipt(db::Connection& c, int64_t enterpriseId, int64_t id,
                          const ReceiptInput& in);
int64_t insertReceipt(db::Connection& c, int64_t enterpriseId, int64_t userId,
                      const std::string& number, const ReceiptInput& in);
// Pending → confirmed (stamped confirmed_at) or void (voided_at); false when
// no longer pending.
bool closeReceipt(db::Connection& c, int64_t enterpriseId, int64_t id, bool confirmed, int64_t at);

std::optional<ReceiptView> receiptView(db::Database& db, int64_t enterpriseId, int64_t id);
struct ReceiptQuery {
    std::optional<std::string> status, source;
    std::optional<BusinessDate> from, to;
    std::optional<std::string> search;  // number (any case) or remark
};
struct ReceiptPage {
    std::vector<ReceiptView> receipts;
    int64_t total = 0;
};
// Newest first.
ReceiptPage listReceipts(db::Database& db, int64_t enterpriseId, const ReceiptQuery& q,
                         const kit::Page& page);

}  // namespace korvex::funds
