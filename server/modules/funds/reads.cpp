/*
 * Serves the two reads other modules use. Each runs one SQL query on the caller's connection,
 * filtered by enterprise, and maps the rows into plain structs.
 */
#include "modules/funds/reads.hpp"

namespace korvex::funds {

std::vector<FundAccountRef> fundAccounts(db::Connection& c, int64_t enterpriseId) {
    std::vector<FundAccountRef> out;
    for (const auto& r : c.query("SELECT a.id, a.name, m.code, a.currency, a.archived_at FROM "
                                 "fund_accounts a JOIN fund_payment_methods m ON m.id = "
                                 "a.method_id WHERE a.enterprise_id = ? ORDER BY a.id",
                                 {enterpriseId})
                             .rows)
        out.push_back({r.getInt(0), r.getString(1), r.isNull(2) ? "" : r.getString(2),
                       r.getString(3), !r.isNull(4)});
    return out;
}

std::vector<MonthMovement> monthMovements(db::Connection& c, int64_t enterpriseId) {
    std::vector<MonthMovement> out;
    // Month is the first seven characters of the day. Cancelled entries are left out, and ftype
    // splits each group by direction.
    for (const auto& r :
         c.query("SELECT j.account_id, SUBSTR(j.day, 1, 7), f.code, f.name, j.ftype, "
                 "SUM(j.amount), MAX(j.day), COUNT(*) FROM fund_journal_entries j JOIN "
                 "fund_fee_items f ON f.id = j.fee_item_id WHERE j.enterprise_id = ? AND "
                 "j.cancelled_at IS NULL GROUP BY j.account_id, SUBSTR(j.day, 1, 7), f.id, "
                 "f.code, f.name, j.ftype ORDER BY 2, 1, f.id, 5",
                 {enterpriseId})
             .rows) {
        auto last = BusinessDate::parse(r.getString(6));
        // A row whose latest day does not parse is dropped without notice.
        if (!last) continue;
        // Only an ftype of "in" counts as income. The stored sum is turned into Money with
        // fromUnits.
        out.push_back({r.getInt(0), r.getString(1), r.isNull(2) ? "" : r.getString(2),
                       r.getString(3), r.getString(4) == "in", Money::fromUnits(r.getInt(5)),
                       *last, r.getInt(7)});
    }
    return out;
}

}  // namespace korvex::funds
