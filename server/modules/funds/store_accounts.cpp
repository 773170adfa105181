// fund_payment_methods, fund_payment_method_order, fund_accounts.
#include "common/time.hpp"
#include "modules/funds/store.hpp"

namespace korvex::funds {

namespace {

// Maps an absent optional to SQL NULL. A present but empty string is bound as it is, unlike the
// `opt` lambda in insertEntry, which also turns empty strings into NULL.
db::Value optValue(const std::optional<std::string>& s) {
    return s ? db::Value(*s) : db::null();
}

// Reads columns in the order kAccountInfo selects them. The fifth field is true when archived_at
// holds any value, and is_default counts as set when it is nonzero.
AccountInfo accountInfoOf(const db::Row& row) {
    return AccountInfo{row.getInt(0), row.getString(1), row.getString(2),
                       row.getInt(3), !row.isNull(4),   row.getInt(5) != 0};
}

// Shared by both findAccount overloads, with the account id bound before the enterprise. Archived
// accounts are not filtered out, so they are found too.
constexpr const char* kAccountInfo =
    "SELECT id, name, currency, method_id, archived_at, is_default FROM fund_accounts "
    "WHERE id = ? AND enterprise_id = ?";

}  // namespace

// A method is visible when it is shared (enterprise_id 0) or owned by `ent`. Any matching row
// makes the result true.
bool methodVisible(db::Connection& c, int64_t ent, int64_t methodId) {
    return !c.query(
                 "SELECT id FROM fund_payment_methods WHERE id = ? AND (enterprise_id = 0 OR "
                 "enterprise_id = ?)",
                 {methodId, ent})
                .empty();
}

// `ent` is bound twice: first for the join to this enterprise's own ordering, then for the
// visibility filter. A method with its own position sorts by that position; otherwise it sorts at
// 1000 plus its base findex. For example, a method given position 2 comes before an unpositioned
// method with findex 5, which sorts at 1005. Ties fall back to id.
std::vector<PaymentMethod> paymentMethods(db::Database& db, int64_t ent) {
    auto r = db.query(
        "SELECT m.id, m.name FROM fund_payment_methods m LEFT JOIN fund_payment_method_order "
        "o ON o.method_id = m.id AND o.enterprise_id = ? WHERE m.enterprise_id = 0 OR "
        "m.enterprise_id = ? ORDER BY COALESCE(o.findex, 1000 + m.findex), m.id",
        {ent, ent});
    std::vector<PaymentMethod> out;
    out.reserve(r.rows.size());
    for (const auto& row : r.rows) out.push_back({row.getInt(0), row.getString(1)});
    return out;
}

// Upserts on (enterprise_id, method_id), so each enterprise holds at most one position per method.
// Calling it again overwrites the previous findex.
void setMethodPosition(db::Connection& c, int64_t ent, int64_t methodId, int64_t findex) {
    c.exec(
        "INSERT INTO fund_payment_method_order (enterprise_id, method_id, findex) "
        "VALUES (?, ?, ?) ON CONFLICT (enterprise_id, method_id) DO UPDATE SET "
        "findex = excluded.findex",
        {ent, methodId, findex});
}

// Lists only live accounts of `ent`. The inner join drops accounts whose method row is absent.
// Accounts group by method in the same order paymentMethods uses, with the default account first
// within each method, then by id.
std::vector<FundAccount> liveAccounts(db::Database& db, int64_t ent) {
    auto r = db.query(
        "SELECT a.id, a.name, a.method_id, m.name, a.is_default, a.balance, a.currency, "
        "a.account_no, a.bank_name FROM fund_accounts a JOIN fund_payment_methods m ON m.id = "
        "a.method_id LEFT JOIN fund_payment_method_order o ON o.method_id = m.id AND "
        "o.enterprise_id = a.enterprise_id WHERE a.enterprise_id = ? AND a.archived_at IS "
        "NULL ORDER BY COALESCE(o.findex, 1000 + m.findex), a.is_default DESC, a.id",
        {ent});
    std::vector<FundAccount> out;
    out.reserve(r.rows.size());
    for (const auto& row : r.rows) {
        FundAccount a;
        a.id = row.getInt(0);
        a.name = row.getString(1);
        a.methodId = row.getInt(2);
        a.methodName = row.getString(3);
        a.isDefault = row.getInt(4) != 0;
        // The balance column holds Money units, the same units addToBalance adds through
        // delta.units().
        a.balance = moneyAt(row, 5);
        a.currency = row.getString(6);
        // account_no and bank_name may be NULL, so they are read as optionals.
        a.accountNo = row.optString(7);
        a.bankName = row.optString(8);
        out.push_back(std::move(a));
    }
    return out;
}

// Fills only id, name, isDefault and currency from the row. methodId is copied from the argument,
// and every other field keeps its FundAccount default. The default account comes first.
std::vector<FundAccount> methodAccounts(db::Database& db, int64_t ent, int64_t methodId) {
    auto r = db.query(
        "SELECT id, name, is_default, currency FROM fund_accounts WHERE enterprise_id = ? AND "
        "method_id = ? AND archived_at IS NULL ORDER BY is_default DESC, id",
        {ent, methodId});
    std::vector<FundAccount> out;
    out.reserve(r.rows.size());
    for (const auto& row : r.rows) {
        FundAccount a;
        a.id = row.getInt(0);
        a.name = row.getString(1);
        a.methodId = methodId;
        a.isDefault = row.getInt(2) != 0;
        a.currency = row.getString(3);
        out.push_back(std::move(a));
    }
    return out;
}

// Most recently archived first. Only id, name and methodName are filled.
std::vector<FundAccount> archivedAccounts(db::Database& db, int64_t ent) {
    auto r = db.query(
        "SELECT a.id, a.name, m.name FROM fund_accounts a JOIN fund_payment_methods m ON m.id "
        "= a.method_id WHERE a.enterprise_id = ? AND a.archived_at IS NOT NULL ORDER BY "
        "a.archived_at DESC, a.id",
        {ent});
    std::vector<FundAccount> out;
    out.reserve(r.rows.size());
    for (const auto& row : r.rows) {
        FundAccount a;
        a.id = row.getInt(0);
        a.name = row.getString(1);
        a.methodName = row.getString(2);
        out.push_back(std::move(a));
    }
    return out;
}

// Returns nullopt when no account has this id within `ent`, which covers ids belonging to another
// enterprise. Archived accounts are returned, with their archived flag set.
std::optional<AccountInfo> findAccount(db::Connection& c, int64_t ent, int64_t accountId) {
    auto r = c.query(kAccountInfo, {accountId, ent});
    if (r.empty()) return std::nullopt;
    return accountInfoOf(r.rows[0]);
}

// Same query and mapping as the Connection overload, run through the Database handle instead.
std::optional<AccountInfo> findAccount(db::Database& db, int64_t ent, int64_t accountId) {
    auto r = db.query(kAccountInfo, {accountId, ent});
    if (r.empty()) return std::nullopt;
    return accountInfoOf(r.rows[0]);
}

// Names only clash with live accounts of the enterprise, so an archived account's name can be
// reused. `exceptId` excludes the account being renamed; an id that matches no account checks
// against all live accounts.
bool accountNameTaken(db::Connection& c, int64_t ent, const std::string& name, int64_t exceptId) {
    return !c.query(
                 "SELECT id FROM fund_accounts WHERE enterprise_id = ? AND name = ? AND "
                 "archived_at IS NULL AND id <> ?",
                 {ent, name, exceptId})
                .empty();
}

// balance, is_default and archived_at are not listed, so they take the table defaults. The new row
// id comes back from c.insert, and created_at is stamped in milliseconds.
int64_t insertAccount(db::Connection& c, int64_t ent, const AccountInput& in) {
    return c.insert(
        "INSERT INTO fund_accounts (enterprise_id, name, method_id, currency, account_no, "
        "bank_name, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {ent, in.name, in.methodId, in.currency, optValue(in.accountNo), optValue(in.bankName),
         nowMillis()});
}

// Scoped by enterprise, so an id from another enterprise changes nothing. Name uniqueness is
// checked separately through accountNameTaken.
void setAccountName(db::Connection& c, int64_t ent, int64_t id, const std::string& name) {
    c.exec("UPDATE fund_accounts SET name = ? WHERE id = ? AND enterprise_id = ?", {name, id, ent});
}

// Clears the flag on every other account of the method first, then sets it on `id`. Doing it in
// this order means the method never briefly has two defaults through this call.
void setDefaultAccount(db::Connection& c, int64_t ent, int64_t methodId, int64_t id) {
    c.exec(
        "UPDATE fund_accounts SET is_default = 0 WHERE enterprise_id = ? AND method_id = ? AND "
        "id <> ?",
        {ent, methodId, id});
    c.exec("UPDATE fund_accounts SET is_default = 1 WHERE id = ? AND enterprise_id = ?", {id, ent});
}

// Leaves the account's method with no default unless another account carries the flag;
// defaultAccountOf then returns nullopt for that method.
void clearDefaultFlag(db::Connection& c, int64_t ent, int64_t id) {
    c.exec("UPDATE fund_accounts SET is_default = 0 WHERE id = ? AND enterprise_id = ?", {id, ent});
}

// Succeeds only for a live account whose balance is exactly zero, and clears its default flag in
// the same statement. Returns false when the account is missing, already archived or holds money,
// without saying which.
bool archiveEmptyAccount(db::Connection& c, int64_t ent, int64_t id) {
    return c.exec(
               "UPDATE fund_accounts SET archived_at = ?, is_default = 0 WHERE id = ? AND "
               "enterprise_id = ? AND archived_at IS NULL AND balance = 0",
               {nowMillis(), id, ent}) > 0;
}

// is_default stays 0, since archiving cleared it, so a restored account is never a default until
// setDefaultAccount is called.
void unarchiveAccount(db::Connection& c, int64_t ent, int64_t id) {
    c.exec("UPDATE fund_accounts SET archived_at = NULL WHERE id = ? AND enterprise_id = ?",
           {id, ent});
}

// The addition happens inside the UPDATE, so it does not rely on a balance read earlier. A
// negative delta subtracts. Returns false when the account is archived, missing or belongs to
// another enterprise.
bool addToBalance(db::Connection& c, int64_t ent, int64_t accountId, Money delta) {
    return c.exec(
               "UPDATE fund_accounts SET balance = balance + ? WHERE id = ? AND enterprise_id = ? "
               "AND archived_at IS NULL",
               {delta.units(), accountId, ent}) > 0;
}

// Only a live account carrying the default flag for this method counts; otherwise returns nullopt.
std::optional<int64_t> defaultAccountOf(db::Connection& c, int64_t ent, int64_t methodId) {
    auto r = c.query(
        "SELECT id FROM fund_accounts WHERE enterprise_id = ? AND method_id = ? AND "
        "is_default = 1 AND archived_at IS NULL",
        {ent, methodId});
    if (r.empty()) return std::nullopt;
    return r.rows[0].getInt(0);
}

// Among live CNY accounts, default accounts win first, then method order (with the same COALESCE
// rule as paymentMethods), then id. So a default account under a later method beats a non-default
// one under the first method. This differs from liveAccounts, which puts method order before the
// default flag.
std::optional<int64_t> firstCnyAccount(db::Connection& c, int64_t ent) {
    auto r = c.query(
        "SELECT a.id FROM fund_accounts a JOIN fund_payment_methods m ON m.id = a.method_id LEFT "
        "JOIN fund_payment_method_order o ON o.method_id = m.id AND o.enterprise_id = "
        "a.enterprise_id WHERE a.enterprise_id = ? AND a.archived_at IS NULL AND a.currency = ? "
        "ORDER BY a.is_default DESC, COALESCE(o.findex, 1000 + m.findex), a.id LIMIT 1",
        {ent, std::string("CNY")});
    if (r.empty()) return std::nullopt;
    return r.rows[0].getInt(0);
}

}  // namespace korvex::funds
