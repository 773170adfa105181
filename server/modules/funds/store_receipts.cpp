// fund_receipts.
#include <cctype>

#include "common/text.hpp"
#include "common/time.hpp"
#include "modules/funds/store.hpp"

namespace korvex::funds {

namespace {

// Positional, like the form columns: receiptOf reads indexes 0 to 13. The LEFT JOIN keeps receipts
// that have no account, giving a null account name.
const char* kReceiptColumns =
    "SELECT r.id, r.number, r.account_id, a.name, r.shop_id, r.source, r.amount, r.currency, "
    "r.receipt_date, r.status, r.settlement_id, r.remark, r.created_at, r.confirmed_at "
    "FROM fund_receipts r LEFT JOIN fund_accounts a ON a.id = r.account_id";

// status and source are text values, for example 'pending', 'confirmed' and 'void'.
ReceiptView receiptOf(const db::Row& row) {
    ReceiptView r;
    r.id = row.getInt(0);
    r.number = row.getString(1);
    r.accountId = row.optInt(2);
    r.accountName = row.optString(3);
    r.shopId = row.optString(4);
    r.source = row.getString(5);
    r.amount = moneyAt(row, 6);
    r.currency = row.getString(7);
    r.receiptDate = row.optString(8);
    r.status = row.getString(9);
    r.settlementId = row.optString(10);
    r.remark = row.optString(11);
    r.createdAt = row.getInt(12);
    r.confirmedAt = row.optInt(13);
    return r;
}

// Each copy of this helper sits in its own anonymous namespace, so it does not clash at link time
// with the one in the payments store.
db::Value dbText(const std::optional<std::string>& s) {
    return s ? db::Value(*s) : db::null();
}

db::Value dbAccount(const ReceiptInput& in) {
    return in.accountId ? db::Value(*in.accountId) : db::null();
}

// The date is stored as its toString text, which is what listReceipts compares against.
db::Value dbDate(const ReceiptInput& in) {
    return in.receiptDate ? db::Value(in.receiptDate->toString()) : db::null();
}

}  // namespace

// The braced initialiser is positional, so its order must follow the member order of ReceiptFacts.
std::optional<ReceiptFacts> receiptFacts(db::Connection& c, int64_t ent, int64_t id) {
    auto r = c.query(
        "SELECT id, number, status, currency, account_id, amount, receipt_date, remark FROM "
        "fund_receipts WHERE id = ? AND enterprise_id = ?",
        {id, ent});
    if (r.empty()) return std::nullopt;
    const auto& row = r.rows[0];
    return ReceiptFacts{row.getInt(0), row.getString(1), row.getString(2), row.getString(3),
                        row.optInt(4), moneyAt(row, 5),  row.optString(6), row.optString(7)};
}

// Only pending receipts can be edited. Every editable column is overwritten, so any optional left
// unset in the input becomes NULL.
bool updatePendingReceipt(db::Connection& c, int64_t ent, int64_t id, const ReceiptInput& in) {
    return c.exec(
               "UPDATE fund_receipts SET account_id = ?, amount = ?, currency = ?, "
               "receipt_date = ?, source = ?, shop_id = ?, settlement_id = ?, remark "
               "= ? WHERE id = ? AND enterprise_id = ? AND status = 'pending'",
               {dbAccount(in), in.amount.units(), in.currency, dbDate(in), in.source,
                dbText(in.shopId), dbText(in.settlementId), dbText(in.remark), id, ent}) > 0;
}

// Status always starts as 'pending', and created_at comes from nowMillis() rather than from the
// caller.
int64_t insertReceipt(db::Connection& c, int64_t ent, int64_t userId, const std::string& number,
                      const ReceiptInput& in) {
    return c.insert(
        "INSERT INTO fund_receipts (enterprise_id, number, account_id, shop_id, source, "
        "amount, currency, receipt_date, status, settlement_id, remark, created_by, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'pending', ?, ?, ?, ?)",
        {ent, number, dbAccount(in), dbText(in.shopId), in.source, in.amount.units(), in.currency,
         dbDate(in), dbText(in.settlementId), dbText(in.remark), userId, nowMillis()});
}

// Both statements require 'pending', so a receipt can be closed only once. Both take at, id and
// ent in the same order, so one parameter list serves either branch.
bool closeReceipt(db::Connection& c, int64_t ent, int64_t id, bool confirmed, int64_t at) {
    return c.exec(confirmed ? "UPDATE fund_receipts SET status = 'confirmed', confirmed_at = ? "
                              "WHERE id = ? AND enterprise_id = ? AND status = 'pending'"
                            : "UPDATE fund_receipts SET status = 'void', voided_at = ? WHERE "
                              "id = ? AND enterprise_id = ? AND status = 'pending'",
                  {at, id, ent}) > 0;
}

std::optional<ReceiptView> receiptView(db::Database& db, int64_t ent, int64_t id) {
    auto r = db.query(std::string(kReceiptColumns) + " WHERE r.id = ? AND r.enterprise_id = ?",
                      {id, ent});
    if (r.empty()) return std::nullopt;
    return receiptOf(r.rows[0]);
}

// Follows the same count-then-page pattern as listForms, with page parameters pushed after the
// count.
ReceiptPage listReceipts(db::Database& db, int64_t ent, const ReceiptQuery& q,
                         const kit::Page& page) {
    std::string where = " WHERE r.enterprise_id = ?";
    std::vector<db::Value> p{ent};
    if (q.status) {
        where += " AND r.status = ?";
        p.push_back(*q.status);
    }
    if (q.source) {
        where += " AND r.source = ?";
        p.push_back(*q.source);
    }
    // receipt_date bounds compare date strings and include both ends.
    if (q.from) where += " AND r.receipt_date >= ?", p.push_back(q.from->toString());
    if (q.to) where += " AND r.receipt_date <= ?", p.push_back(q.to->toString());
    // The number is compared lowercased, while the remark uses the pattern as given. The two
    // parameters are pushed in the order of their placeholders.
    if (q.search) {
        std::string pattern = likeContains(*q.search);
        std::string lower = pattern;
        for (auto& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        where += " AND (LOWER(r.number) LIKE ? ESCAPE '\\' OR r.remark LIKE ? ESCAPE '\\')";
        p.push_back(lower);
        p.push_back(pattern);
    }
    ReceiptPage out;
    out.total = db.query("SELECT COUNT(*) FROM fund_receipts r" + where, p).rows[0].getInt(0);
    p.push_back(page.size);
    p.push_back(page.offset());
    for (const auto& row : db.query(std::string(kReceiptColumns) + where +
                                        " ORDER BY r.created_at DESC, r.id DESC LIMIT ? OFFSET ?",
                                    p)
                               .rows)
        out.receipts.push_back(receiptOf(row));
    return out;
}

}  // namespace korvex::funds
