#include "modules/funds/ledger.hpp"

#include <cstdio>

#include "common/refusal.hpp"
#include "common/time.hpp"
#include "modules/funds/rules.hpp"

namespace korvex::funds {

std::optional<AccountInfo> findAccount(db::Connection& c, int64_t enterpriseId, int64_t accountId) {
    auto r = c.query(
        "SELECT id, name, currency, method_id, archived_at, is_default FROM fund_accounts "
        "WHERE id = ? AND enterprise_id = ?",
        {accountId, enterpriseId});
    if (r.empty()) return std::nullopt;
    const auto& row = r.rows[0];
    return AccountInfo{row.getInt(0), row.getString(1), row.getString(2),
                       row.getInt(3), !row.isNull(4),   row.getInt(5) != 0};
}

static void adjustTotals(db::Connection& c, const std::string& day, int64_t enterpriseId,
                         int64_t accountId, int64_t feeItemId, int64_t income, int64_t expense,
                         int64_t entries) {
    if (entries > 0) {
        c.exec(
            "INSERT INTO fund_day_totals (enterprise_id, account_id, day, income, expense, "
            "entries) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (enterprise_id, account_id, day) DO "
            "UPDATE SET income = fund_day_totals.income + excluded.income, expense = "
            "fund_day_totals.expense + excluded.expense, entries = fund_day_totals.entries + "
            "excluded.entries",
            {enterpriseId, accountId, day, income, expense, entries});
        c.exec(
            "INSERT INTO fund_month_item_totals (enterprise_id, account_id, month, fee_item_id, "
            "income, expense) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (enterprise_id, account_id, "
            "month, fee_item_id) DO UPDATE SET income = fund_month_item_totals.income + "
            "excluded.income, expense = fund_month_item_totals.expense + excluded.expense",
            {enterpriseId, accountId, day.substr(0, 7), feeItemId, income, expense});
        c.exec(
            "INSERT INTO fund_day_item_totals (enterprise_id, account_id, day, fee_item_id, "
            "income, expense, entries) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (enterprise_id, "
            "account_id, day, fee_item_id) DO UPDATE SET income = fund_day_item_totals.income + "
            "excluded.income, expense = fund_day_item_totals.expense + excluded.expense, entries "
            "= fund_day_item_totals.entries + excluded.entries",
            {enterpriseId, accountId, day, feeItemId, income, expense, entries});
        return;
    }
    c.exec(
        "UPDATE fund_day_totals SET income = income + ?, expense = expense + ?, entries = "
        "entries + ? WHERE enterprise_id = ? AND account_id = ? AND day = ?",
        {income, expense, entries, enterpriseId, accountId, day});
    c.exec(
        "DELETE FROM fund_day_totals WHERE enterprise_id = ? AND account_id = ? AND day = ? AND "
        "entries <= 0",
        {enterpriseId, accountId, day});
    c.exec(
        "UPDATE fund_month_item_totals SET income = income + ?, expense = expense + ? WHERE "
        "enterprise_id = ? AND account_id = ? AND month = ? AND fee_item_id = ?",
        {income, expense, enterpriseId, accountId, day.substr(0, 7), feeItemId});
    c.exec(
        "UPDATE fund_day_item_totals SET income = income + ?, expense = expense + ?, entries = "
        "entries + ? WHERE enterprise_id = ? AND account_id = ? AND day = ? AND fee_item_id = ?",
        {income, expense, entries, enterpriseId, accountId, day, feeItemId});
    c.exec(
        "DELETE FROM fund_day_item_totals WHERE enterprise_id = ? AND account_id = ? AND day = ? "
        "AND fee_item_id = ? AND entries <= 0",
        {enterpriseId, accountId, day, feeItemId});
}

int64_t bookEntry(db::Connection& c, const Booking& b) {
    if (b.amount < Money()) refuseInvalid("金额不能为负数");
    auto item = c.query(
        "SELECT id FROM fund_fee_items WHERE id = ? AND (enterprise_id = 0 OR enterprise_id = ?) "
        "AND deleted_at IS NULL",
        {b.feeItemId, b.enterpriseId});
    if (item.empty()) refuseNotFound("收支项目不存在");
    // The amount is in the account's currency, and must be one it can hold.
    if (auto acc = findAccount(c, b.enterpriseId, b.accountId)) {
        auto refusal = amountRefusalFor(b.amount, acc->currency);
        if (!refusal.empty()) refuseInvalid(refusal);
    }
    int64_t signedAmount = b.income ? b.amount.units() : -b.amount.units();
    // The balance update takes the account's row lock: bookings to one
    // account are serialised, and an account archived meanwhile is seen.
    if (c.exec("UPDATE fund_accounts SET balance = balance + ? WHERE id = ? AND enterprise_id = ? "
               "AND archived_at IS NULL",
               {signedAmount, b.accountId, b.enterpriseId}) == 0) {
        auto acc = findAccount(c, b.enterpriseId, b.accountId);
        if (!acc) refuseNotFound("资金账户不存在");
        refuseConflict("账户「" + acc->name + "」已删除，不能记账");
    }
    auto opt = [](const std::optional<std::string>& s) -> db::Value {
        return s && !s->empty() ? db::Value(*s) : db::null();
    };
    std::string day = b.day.toString();
    int64_t id = c.insert(
        "INSERT INTO fund_journal_entries (enterprise_id, account_id, fee_item_id, ftype, amount, "
        "day, booked_at, number, sku, postdate, remark, source, created_by) VALUES (?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {b.enterpriseId, b.accountId, b.feeItemId, std::string(b.income ? "in" : "out"),
         b.amount.units(), day, b.bookedAt, opt(b.number), opt(b.sku), opt(b.postdate),
         opt(b.remark), b.source, b.userId ? db::Value(*b.userId) : db::null()});
    adjustTotals(c, day, b.enterpriseId, b.accountId, b.feeItemId, b.income ? b.amount.units() : 0,
                 b.income ? 0 : b.amount.units(), 1);
    return id;
}

void cancelEntry(db::Connection& c, int64_t enterpriseId, int64_t entryId, int64_t userId,
                 bool manualOnly) {
    auto r = c.query(
        "SELECT account_id, fee_item_id, ftype, amount, day, number FROM fund_journal_entries "
        "WHERE id = ? AND enterprise_id = ? AND cancelled_at IS NULL",
        {entryId, enterpriseId});
    if (r.empty()) refuseNotFound("流水不存在或已撤销");
    const auto& row = r.rows[0];
    int64_t accountId = row.getInt(0), feeItemId = row.getInt(1), amount = row.getInt(3);
    bool income = row.getString(2) == "in";
    std::string day = row.getString(4);
    if (manualOnly && !row.isNull(5) && !row.getString(5).empty())
        refuseConflict("该流水关联单据 " + row.getString(5) + "，不能撤销，请在原单据上处理");
    if (c.exec("UPDATE fund_journal_entries SET cancelled_at = ?, cancelled_by = ? WHERE id = ? "
               "AND enterprise_id = ? AND cancelled_at IS NULL",
               {nowMillis(), userId, entryId, enterpriseId}) == 0)
        refuseConflict("流水已撤销");
    if (c.exec("UPDATE fund_accounts SET balance = balance - ? WHERE id = ? AND enterprise_id = ? "
               "AND archived_at IS NULL",
               {income ? amount : -amount, accountId, enterpriseId}) == 0) {
        auto acc = findAccount(c, enterpriseId, accountId);
        refuseConflict("账户「" + (acc ? acc->name : std::string("?")) +
                       "」已删除，不能撤销其流水");
    }
    adjustTotals(c, day, enterpriseId, accountId, feeItemId, income ? -amount : 0,
                 income ? 0 : -amount, -1);
}

int64_t systemFeeItem(db::Connection& c, const std::string& code) {
    auto r = c.query("SELECT id FROM fund_fee_items WHERE enterprise_id = 0 AND code = ?", {code});
    if (r.empty()) throw std::runtime_error("system fee item missing: " + code);
    return r.rows[0].getInt(0);
}

std::string nextNumber(db::Connection& c, int64_t enterpriseId, const std::string& kind,
                       const std::string& prefix, const BusinessDate& day) {
    std::string d = day.toString();
    auto r = c.query(
        "INSERT INTO fund_sequences (enterprise_id, kind, day, last_value) VALUES (?, ?, ?, 1) "
        "ON CONFLICT (enterprise_id, kind, day) DO UPDATE SET last_value = "
        "fund_sequences.last_value + 1 RETURNING last_value",
        {enterpriseId, kind, d});
    int64_t n = r.rows.at(0).getInt(0);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%s%s%s%04lld", prefix.c_str(), d.substr(0, 4).c_str(),
                  d.substr(5, 2).c_str(), d.substr(8, 2).c_str(), static_cast<long long>(n));
    return buf;
}

}  // namespace korvex::funds
