// com_line_categories, com_settlements, com_settlement_lines,
// com_month_totals, com_day_totals.
#include "common/time.hpp"
#include "kit/sql.hpp"
#include "modules/commerce/reads.hpp"
#include "modules/commerce/rules.hpp"
#include "modules/commerce/store.hpp"

namespace korvex::commerce {

namespace {

// An empty string is stored as NULL. settlementOf maps NULL back to "" through value_or, so empty
// fields survive a store and a read.
db::Value textOrNull(const std::string& s) {
    return s.empty() ? db::null() : db::Value(s);
}
db::Value opt(const std::optional<int64_t>& v) {
    return v ? db::Value(*v) : db::null();
}

// Column order is the index order settlementOf reads. The start, end and deposit dates and
// source_name may be NULL.
constexpr const char* kSettlementColumns =
    "SELECT id, settlement_ref, marketplace_id, start_at, end_at, deposit_at, start_date, "
    "end_date, deposit_date, total_amount, currency, line_count, other_lines, content_hash, "
    "source_name FROM com_settlements";

Settlement settlementOf(const db::Row& r) {
    Settlement s;
    s.id = r.getInt(0);
    s.ref = r.getString(1);
    s.marketplaceId = r.getInt(2);
    s.startAt = r.optInt(3);
    s.endAt = r.optInt(4);
    s.depositAt = r.optInt(5);
    s.startDate = r.optString(6).value_or("");
    s.endDate = r.optString(7).value_or("");
    s.depositDate = r.optString(8).value_or("");
    s.totalAmount = Money::fromUnits(r.getInt(9));
    s.currency = r.getString(10);
    s.lineCount = r.getInt(11);
    s.otherLines = r.getInt(12);
    s.contentHash = r.getString(13);
    s.sourceName = r.optString(14).value_or("");
    return s;
}

}  // namespace

// Returns the enterprise's own rules first, then the rows stored under enterprise 0, each set in
// id order.
std::vector<CategoryRule> categoryRules(db::Connection& c, int64_t ent) {
    std::vector<CategoryRule> out;
    for (const auto& r :
         c.query("SELECT transaction_type, amount_type, amount_description, category "
                 "FROM com_line_categories WHERE enterprise_id IN (?, 0) "
                 "ORDER BY CASE WHEN enterprise_id = 0 THEN 1 ELSE 0 END, id",
                 {ent})
             .rows)
        out.push_back({r.getString(0), r.getString(1), r.getString(2), r.getString(3)});
    return out;
}

// If several rows share the ref, the first row returned is used.
std::optional<Settlement> settlementByRef(db::Connection& c, int64_t ent, const std::string& ref) {
    auto r =
        c.query(std::string(kSettlementColumns) + " WHERE enterprise_id = ? AND settlement_ref = ?",
                {ent, ref});
    if (r.empty()) return std::nullopt;
    return settlementOf(r.rows[0]);
}

std::vector<Settlement> settlementList(db::Connection& c, int64_t ent) {
    std::vector<Settlement> out;
    for (const auto& r : c.query(std::string(kSettlementColumns) +
                                     " WHERE enterprise_id = ? ORDER BY end_date DESC, id DESC",
                                 {ent})
                             .rows)
        out.push_back(settlementOf(r));
    return out;
}

// Returns whatever c.insert returns for the new row. imported_at is stamped with the current time,
// and an absent user or an empty text field is stored as NULL.
int64_t insertSettlement(db::Connection& c, int64_t ent, const Settlement& s,
                         std::optional<int64_t> userId) {
    return c.insert(
        "INSERT INTO com_settlements (enterprise_id, settlement_ref, marketplace_id, start_at, "
        "end_at, deposit_at, start_date, end_date, deposit_date, total_amount, currency, "
        "line_count, other_lines, content_hash, source_name, imported_at, imported_by) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {ent, s.ref, s.marketplaceId, opt(s.startAt), opt(s.endAt), opt(s.depositAt),
         textOrNull(s.startDate), textOrNull(s.endDate), textOrNull(s.depositDate),
         s.totalAmount.units(), s.currency, s.lineCount, s.otherLines, s.contentHash,
         textOrNull(s.sourceName), nowMillis(), opt(userId)});
}

// Rewrites every column except settlement_ref, located by enterprise and s.id. imported_at and
// replaced_at come from two separate clock reads. Lines and totals are left untouched.
void updateSettlement(db::Connection& c, int64_t ent, const Settlement& s,
                      std::optional<int64_t> userId) {
    c.exec(
        "UPDATE com_settlements SET marketplace_id = ?, start_at = ?, end_at = ?, deposit_at = ?, "
        "start_date = ?, end_date = ?, deposit_date = ?, total_amount = ?, currency = ?, "
        "line_count = ?, other_lines = ?, content_hash = ?, source_name = ?, imported_at = ?, "
        "imported_by = ?, replaced_at = ? WHERE enterprise_id = ? AND id = ?",
        {s.marketplaceId, opt(s.startAt), opt(s.endAt), opt(s.depositAt), textOrNull(s.startDate),
         textOrNull(s.endDate), textOrNull(s.depositDate), s.totalAmount.units(), s.currency,
         s.lineCount, s.otherLines, s.contentHash, textOrNull(s.sourceName), nowMillis(),
         opt(userId), nowMillis(), ent, s.id});
}

// Each row holds 25 values in the same order as the column list below; adding a column means
// editing both in step.
void insertLines(db::Connection& c, int64_t ent, int64_t settlementId,
                 const std::vector<SettlementLine>& lines) {
    std::vector<std::vector<db::Value>> rows;
    rows.reserve(lines.size());
    for (const auto& l : lines)
        rows.push_back({ent,
                        settlementId,
                        l.rowNo,
                        l.marketplaceId,
                        l.transactionType,
                        textOrNull(l.orderId),
                        textOrNull(l.merchantOrderId),
                        textOrNull(l.adjustmentId),
                        textOrNull(l.shipmentId),
                        textOrNull(l.marketplaceName),
                        l.amountType,
                        l.amountDescription,
                        l.amount.units(),
                        l.currency,
                        textOrNull(l.fulfillmentId),
                        textOrNull(l.postedDate),
                        opt(l.postedAt),
                        l.localDate.toString(),
                        textOrNull(l.orderItemCode),
                        textOrNull(l.merchantOrderItemId),
                        textOrNull(l.merchantAdjustmentItemId),
                        l.sku,
                        opt(l.quantity),
                        textOrNull(l.promotionId),
                        l.category});
    kit::insertRows(
        c,
        "INSERT INTO com_settlement_lines (enterprise_id, settlement_id, row_no, "
        "marketplace_id, transaction_type, order_id, merchant_order_id, adjustment_id, "
        "shipment_id, marketplace_name, amount_type, amount_description, amount, "
        "currency, fulfillment_id, posted_date, posted_at, local_date, order_item_code, "
        "merchant_order_item_id, merchant_adjustment_item_id, sku, quantity, "
        "promotion_id, category)",
        rows, "", 1000);
}

// The month key is the first seven characters of the day string, so YYYY-MM-DD gives YYYY-MM. A
// missing quantity counts as 0, and every line adds 1 to lines in both maps. The day key has no
// SKU.
void TotalsDelta::add(const SettlementLine& l) {
    std::string day = l.localDate.toString();
    int64_t q = l.quantity.value_or(0);
    auto& m = months[{l.marketplaceId, l.sku, day.substr(0, 7), l.category, l.currency}];
    m.amount += l.amount;
    m.quantity += q;
    m.lines += 1;
    auto& d = days[{l.marketplaceId, day, l.category, l.currency}];
    d.amount += l.amount;
    d.quantity += q;
    d.lines += 1;
}

// A sign of +1 adds the delta and -1 subtracts it. Each upsert adds the signed values to any
// existing row with the same key.
void applyTotals(db::Connection& c, int64_t ent, const TotalsDelta& delta, int sign) {
    // the tables keep amounts in minor units
    auto withSign = [sign](Money m) { return (sign < 0 ? -m : m).units(); };
    std::vector<std::vector<db::Value>> rows;
    rows.reserve(delta.months.size());
    for (const auto& [k, s] : delta.months) {
        // The binding order must match the key order used in TotalsDelta::add and removeLines.
        const auto& [mp, sku, month, category, currency] = k;
        rows.push_back({ent, mp, sku, month, category, currency, withSign(s.amount),
                        sign * s.quantity, sign * s.lines});
    }
    kit::insertRows(c,
                    "INSERT INTO com_month_totals (enterprise_id, marketplace_id, sku, month, "
                    "category, currency, amount, quantity, lines)",
                    rows,
                    " ON CONFLICT (enterprise_id, marketplace_id, sku, month, category, currency) "
                    "DO UPDATE SET amount = com_month_totals.amount + excluded.amount, "
                    "quantity = com_month_totals.quantity + excluded.quantity, "
                    "lines = com_month_totals.lines + excluded.lines");
    rows.clear();
    for (const auto& [k, s] : delta.days) {
        const auto& [mp, day, category, currency] = k;
        rows.push_back({ent, mp, day, category, currency, withSign(s.amount), sign * s.quantity,
                        sign * s.lines});
    }
    kit::insertRows(c,
                    "INSERT INTO com_day_totals (enterprise_id, marketplace_id, day, category, "
                    "currency, amount, quantity, lines)",
                    rows,
                    " ON CONFLICT (enterprise_id, marketplace_id, day, category, currency) "
                    "DO UPDATE SET amount = com_day_totals.amount + excluded.amount, "
                    "quantity = com_day_totals.quantity + excluded.quantity, "
                    "lines = com_day_totals.lines + excluded.lines");
    // After a subtraction, every row of the enterprise that is now at zero lines is deleted, even
    // if it was not touched by this delta. Its amount is not checked.
    if (sign < 0) {
        c.exec("DELETE FROM com_month_totals WHERE enterprise_id = ? AND lines = 0", {ent});
        c.exec("DELETE FROM com_day_totals WHERE enterprise_id = ? AND lines = 0", {ent});
    }
}

// Rebuilds the settlement's totals from its stored lines and subtracts them before deleting the
// lines. This order matters because the delta is read from those lines. Days of one month fold
// into a single month key. Example: lines of 100 and -30 on one day give an amount of 70 with 2
// lines.
void removeLines(db::Connection& c, int64_t ent, int64_t settlementId) {
    TotalsDelta old;
    for (const auto& r :
         c.query("SELECT marketplace_id, sku, local_date, category, currency, SUM(amount), "
                 "SUM(COALESCE(quantity, 0)), COUNT(*) FROM com_settlement_lines "
                 "WHERE enterprise_id = ? AND settlement_id = ? "
                 "GROUP BY marketplace_id, sku, local_date, category, currency",
                 {ent, settlementId})
             .rows) {
        std::string day = r.getString(2);
        TotalsDelta::Sum s{Money::fromUnits(r.getInt(5)), r.getInt(6), r.getInt(7)};
        auto& m = old.months[{r.getInt(0), r.getString(1), day.substr(0, 7), r.getString(3),
                              r.getString(4)}];
        m.amount += s.amount;
        m.quantity += s.quantity;
        m.lines += s.lines;
        auto& d = old.days[{r.getInt(0), day, r.getString(3), r.getString(4)}];
        d.amount += s.amount;
        d.quantity += s.quantity;
        d.lines += s.lines;
    }
    applyTotals(c, ent, old, -1);
    c.exec("DELETE FROM com_settlement_lines WHERE enterprise_id = ? AND settlement_id = ?",
           {ent, settlementId});
}

namespace {

std::vector<MonthTotal> monthRows(db::Connection& c, const std::string& sql,
                                  const std::vector<db::Value>& params) {
    std::vector<MonthTotal> out;
    for (const auto& r : c.query(sql, params).rows)
        out.push_back({r.getInt(0), r.getString(1), r.getString(2), r.getString(3), r.getString(4),
                       Money::fromUnits(r.getInt(5)), r.getInt(6), r.getInt(7)});
    return out;
}

std::vector<DayTotal> dayRows(db::Connection& c, const std::string& sql,
                              const std::vector<db::Value>& params) {
    std::vector<DayTotal> out;
    for (const auto& r : c.query(sql, params).rows)
        out.push_back({r.getInt(0), r.getString(1), r.getString(2), r.getString(3),
                       Money::fromUnits(r.getInt(4)), r.getInt(5), r.getInt(6)});
    return out;
}

// Sorting by column position gives the kept queries and the FromLines queries the same order, so
// their rows can be compared one by one.
constexpr const char* kMonthOrder = " ORDER BY 1, 2, 3, 4, 5";
constexpr const char* kDayOrder = " ORDER BY 1, 2, 3, 4";

}  // namespace

std::vector<MonthTotal> monthTotals(db::Connection& c, int64_t ent) {
    return monthRows(c,
                     std::string("SELECT marketplace_id, sku, month, category, currency, amount, "
                                 "quantity, lines FROM com_month_totals WHERE enterprise_id = ?") +
                         kMonthOrder,
                     {ent});
}

// An empty month string means that side has no bound.
std::vector<MonthTotal> monthTotalsBetween(db::Connection& c, int64_t ent,
                                           const std::string& fromMonth,
                                           const std::string& toMonth) {
    std::string sql =
        "SELECT marketplace_id, sku, month, category, currency, amount, quantity, lines "
        "FROM com_month_totals WHERE enterprise_id = ?";
    std::vector<db::Value> p{ent};
    if (!fromMonth.empty()) {
        sql += " AND month >= ?";
        p.emplace_back(fromMonth);
    }
    if (!toMonth.empty()) {
        sql += " AND month <= ?";
        p.emplace_back(toMonth);
    }
    return monthRows(c, sql + kMonthOrder, p);
}

// Recomputes month totals straight from the lines, in the same shape and order as monthTotals. A
// missing quantity counts as 0, as it does in TotalsDelta::add.
std::vector<MonthTotal> monthTotalsFromLines(db::Connection& c, int64_t ent) {
    return monthRows(
        c,
        std::string("SELECT marketplace_id, sku, substr(local_date, 1, 7), category, currency, "
                    "SUM(amount), SUM(COALESCE(quantity, 0)), COUNT(*) FROM com_settlement_lines "
                    "WHERE enterprise_id = ? "
                    "GROUP BY marketplace_id, sku, substr(local_date, 1, 7), category, currency") +
            kMonthOrder,
        {ent});
}

std::vector<DayTotal> dayTotals(db::Connection& c, int64_t ent) {
    return dayRows(c,
                   std::string("SELECT marketplace_id, day, category, currency, amount, quantity, "
                               "lines FROM com_day_totals WHERE enterprise_id = ?") +
                       kDayOrder,
                   {ent});
}

// An absent date means that side has no bound; both bounds are inclusive.
std::vector<DayTotal> dayTotalsBetween(db::Connection& c, int64_t ent,
                                       std::optional<BusinessDate> from,
                                       std::optional<BusinessDate> to) {
    std::string sql =
        "SELECT marketplace_id, day, category, currency, amount, quantity, lines "
        "FROM com_day_totals WHERE enterprise_id = ?";
    std::vector<db::Value> p{ent};
    if (from) {
        sql += " AND day >= ?";
        p.emplace_back(from->toString());
    }
    if (to) {
        sql += " AND day <= ?";
        p.emplace_back(to->toString());
    }
    return dayRows(c, sql + kDayOrder, p);
}

// Recomputes day totals from the lines, matching dayTotals in shape and order.
std::vector<DayTotal> dayTotalsFromLines(db::Connection& c, int64_t ent) {
    return dayRows(c,
                   std::string("SELECT marketplace_id, local_date, category, currency, "
                               "SUM(amount), SUM(COALESCE(quantity, 0)), COUNT(*) "
                               "FROM com_settlement_lines WHERE enterprise_id = ? "
                               "GROUP BY marketplace_id, local_date, category, currency") +
                       kDayOrder,
                   {ent});
}

}  // namespace korvex::commerce
