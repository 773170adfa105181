// acc_subject_period_balances.
#include <tuple>

#include "common/refusal.hpp"
#include "modules/accounting/store.hpp"

namespace korvex::accounting {

// Applies the line totals of the given vouchers to the period balances of each subject. sign
// multiplies every amount and the line count, so 1 adds the totals and -1 takes them back out.
void applyToBalances(db::Connection& c, int64_t enterpriseId, const std::vector<int64_t>& ids,
                     int sign) {
    // (period, subject) -> (debit, credit, lines)
    std::map<std::pair<int64_t, int64_t>, std::tuple<Money, Money, int64_t>> sums;
    // The voucher ids go into IN lists of at most 500 placeholders each, so 1200 ids make queries
    // of 500, 500 and 200. The map merges the results, because two chunks can touch the same
    // period and subject.
    const size_t chunk = 500;
    for (size_t i = 0; i < ids.size(); i += chunk) {
        size_t n = std::min(chunk, ids.size() - i);
        std::vector<db::Value> params{enterpriseId};
        for (size_t k = 0; k < n; ++k) params.push_back(ids[i + k]);
        auto r = c.query(
            "SELECT v.period_id, l.subject_id, SUM(l.debit), SUM(l.credit), COUNT(*) FROM "
            "acc_voucher_lines l JOIN acc_vouchers v ON v.id = l.voucher_id AND v.enterprise_id "
            "= l.enterprise_id WHERE l.enterprise_id = ? AND l.voucher_id IN " +
                placeholders(n) + " GROUP BY v.period_id, l.subject_id",
            params);
        for (const auto& row : r.rows) {
            // A group with a NULL subject_id means some line has no subject. The whole call then
            // refuses before any balance is written.
            if (row.isNull(1)) refuseConflict("凭证存在未选择科目的分录，不能过账");
            auto& s = sums[{row.getInt(0), row.getInt(1)}];
            std::get<0>(s) += moneyAt(row, 2);
            std::get<1>(s) += moneyAt(row, 3);
            std::get<2>(s) += row.getInt(4);
        }
    }
    std::vector<std::vector<db::Value>> rows;
    rows.reserve(sums.size());
    // opening is sent as 0, but the conflict clause never touches it, so existing openings stay.
    // debit, credit and line_count grow by the signed amounts. For example, a stored debit of
    // 100.00 and a sign of -1 on 30.00 leave 70.00.
    for (const auto& [key, val] : sums)
        rows.push_back({enterpriseId, key.first, key.second, int64_t(0),
                        cents(std::get<0>(val).times(sign)), cents(std::get<1>(val).times(sign)),
                        sign * std::get<2>(val)});
    insertRows(c,
               "INSERT INTO acc_subject_period_balances (enterprise_id, period_id, subject_id, "
               "opening, debit, credit, line_count)",
               rows,
               " ON CONFLICT (enterprise_id, period_id, subject_id) DO UPDATE SET debit = "
               "acc_subject_period_balances.debit + excluded.debit, credit = "
               "acc_subject_period_balances.credit + excluded.credit, line_count = "
               "acc_subject_period_balances.line_count + excluded.line_count");
}

// Keyed by subject id. Subjects with no balance row in the period are absent from the map rather
// than present as zero.
std::map<int64_t, PeriodFigures> periodFigures(db::Connection& c, int64_t ent, int64_t periodId) {
    std::map<int64_t, PeriodFigures> out;
    for (const auto& r : c.query("SELECT subject_id, opening, debit, credit FROM "
                                 "acc_subject_period_balances WHERE enterprise_id = ? AND "
                                 "period_id = ?",
                                 {ent, periodId})
                             .rows)
        out[r.getInt(0)] = {moneyAt(r, 1), moneyAt(r, 2), moneyAt(r, 3)};
    return out;
}

void replaceOpenings(db::Connection& c, int64_t ent, int64_t periodId,
                     const std::map<int64_t, Money>& openings) {
    // Zeroing every opening first makes the map the complete set. A subject left out of the map
    // ends at 0, which is why zero values need not be written.
    c.exec(
        "UPDATE acc_subject_period_balances SET opening = 0 WHERE enterprise_id = ? AND "
        "period_id = ? AND opening <> 0",
        {ent, periodId});
    std::vector<std::vector<db::Value>> rows;
    for (const auto& [s, v] : openings)
        if (v != Money()) rows.push_back({ent, periodId, s, cents(v), int64_t(0), int64_t(0)});
    insertRows(c,
               "INSERT INTO acc_subject_period_balances (enterprise_id, period_id, subject_id, "
               "opening, debit, credit)",
               rows,
               " ON CONFLICT (enterprise_id, period_id, subject_id) DO UPDATE SET opening = "
               "excluded.opening");
}

// Rebuilds the movements of one period from its voucher lines. The reset runs first so that
// subjects with no lines left end at zero. Then the totals of vouchers with status 3 overwrite
// debit, credit and line_count, and opening is left alone.
void recomputeMovements(db::Connection& c, int64_t ent, int64_t periodId) {
    c.exec(
        "UPDATE acc_subject_period_balances SET debit = 0, credit = 0, line_count = 0 WHERE "
        "enterprise_id = ? AND period_id = ?",
        {ent, periodId});
    c.exec(
        "INSERT INTO acc_subject_period_balances (enterprise_id, period_id, subject_id, opening, "
        "debit, credit, line_count) SELECT v.enterprise_id, v.period_id, l.subject_id, 0, "
        "SUM(l.debit), SUM(l.credit), COUNT(*) FROM acc_voucher_lines l JOIN acc_vouchers v ON "
        "v.id = l.voucher_id AND v.enterprise_id = l.enterprise_id WHERE v.enterprise_id = ? AND "
        "v.period_id = ? AND v.status = 3 GROUP BY v.enterprise_id, v.period_id, l.subject_id ON "
        "CONFLICT (enterprise_id, period_id, subject_id) DO UPDATE SET debit = excluded.debit, "
        "credit = excluded.credit, line_count = excluded.line_count",
        {ent, periodId});
}

}  // namespace korvex::accounting
