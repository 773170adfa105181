// acc_vouchers, acc_voucher_lines, acc_voucher_audit and acc_voucher_counts.
#include <algorithm>
#include <stdexcept>
#include <tuple>

#include "common/refusal.hpp"
#include "common/time.hpp"
#include "modules/accounting/store.hpp"

namespace korvex::accounting {

namespace {

// An empty optional becomes SQL NULL.
db::Value optValue(const std::optional<int64_t>& v) {
    return v ? db::Value(*v) : db::null();
}

}  // namespace

// Joins type and number, for example type "X" and number 12 give "X-12". liveReversalOf builds the
// same form.
std::string VoucherHead::label() const {
    return type + "-" + std::to_string(no);
}

// Queries in chunks of 500 ids; for example, 1203 ids run as 500, 500 and 203.
std::vector<VoucherHead> loadVouchers(db::Connection& c, int64_t enterpriseId,
                                      const std::vector<int64_t>& ids) {
    std::map<int64_t, VoucherHead> found;
    const size_t chunk = 500;
    for (size_t i = 0; i < ids.size(); i += chunk) {
        size_t n = std::min(chunk, ids.size() - i);
        std::vector<db::Value> params{enterpriseId};
        for (size_t k = 0; k < n; ++k) params.push_back(ids[i + k]);
        std::string sql =
            "SELECT id, period_id, voucher_type, voucher_no, voucher_date, status, preparer_id, "
            "reversal_of_id FROM acc_vouchers WHERE enterprise_id = ? AND id IN " +
            placeholders(n) + " ORDER BY id";
        // On PostgreSQL the loaded rows are locked for the rest of the transaction.
        if (c.dialect() == db::Dialect::Postgres) sql += " FOR UPDATE";
        for (const auto& r : c.query(sql, params).rows) {
            VoucherHead v;
            v.id = r.getInt(0);
            v.periodId = r.getInt(1);
            v.type = r.getString(2);
            v.no = r.getInt(3);
            v.date = r.getString(4);
            v.status = int(r.getInt(5));
            v.preparerId = r.getInt(6);
            v.reversalOfId = r.optInt(7);
            found[v.id] = v;
        }
    }
    std::vector<VoucherHead> out;
    // The output follows the caller's id order, and a repeated id appears again. An id with no row
    // in this enterprise goes to refuseNotFound.
    for (int64_t id : ids) {
        auto it = found.find(id);
        if (it == found.end()) refuseNotFound("凭证不存在：ID " + std::to_string(id));
        out.push_back(it->second);
    }
    return out;
}

// The highest number within the enterprise, period and type plus one. An empty sequence starts at
// 1 through COALESCE.
int64_t nextVoucherNo(db::Connection& c, int64_t ent, int64_t periodId, const std::string& type) {
    auto r = c.query(
        "SELECT COALESCE(MAX(voucher_no), 0) + 1 FROM acc_vouchers WHERE enterprise_id = ? AND "
        "period_id = ? AND voucher_type = ?",
        {ent, periodId, type});
    return r.rows[0].getInt(0);
}

// created_at and updated_at get the same timestamp. Amounts are stored through cents. Returns the
// new id.
int64_t insertVoucher(db::Connection& c, int64_t ent, const VoucherRecord& v) {
    int64_t now = nowMillis();
    return c.insert(
        "INSERT INTO acc_vouchers (enterprise_id, period_id, voucher_date, voucher_type, "
        "voucher_no, status, summary, debit_total, credit_total, attachment_count, preparer_id, "
        "created_at, updated_at, remark, original_doc_no, reversal_of_id) VALUES (?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {ent, v.periodId, v.date.toString(), v.type, v.no, int64_t(v.status), v.summary,
         cents(v.debit), cents(v.credit), v.attachments, v.preparerId, now, now, v.remark,
         v.originalDocNo, optValue(v.reversalOfId)});
}

// Leaves reversal_of_id, created_at and the reviewer and poster fields alone. The head columns
// copied onto the lines keep their old values until afterVoucherChange copies them again.
void updateVoucher(db::Connection& c, int64_t ent, int64_t id, const VoucherRecord& v) {
    c.exec(
        "UPDATE acc_vouchers SET period_id = ?, voucher_date = ?, voucher_type = ?, voucher_no = "
        "?, status = ?, summary = ?, debit_total = ?, credit_total = ?, attachment_count = ?, "
        "preparer_id = ?, updated_at = ?, remark = ?, original_doc_no = ? WHERE enterprise_id = ? "
        "AND id = ?",
        {v.periodId, v.date.toString(), v.type, v.no, int64_t(v.status), v.summary, cents(v.debit),
         cents(v.credit), v.attachments, v.preparerId, nowMillis(), v.remark, v.originalDocNo, ent,
         id});
}

// Lines go first, then the head. Audit rows are not touched.
void deleteVoucher(db::Connection& c, int64_t ent, int64_t id) {
    c.exec("DELETE FROM acc_voucher_lines WHERE enterprise_id = ? AND voucher_id = ?", {ent, id});
    c.exec("DELETE FROM acc_vouchers WHERE enterprise_id = ? AND id = ?", {ent, id});
}

// Lines are numbered consecutively from firstNo: firstNo 3 with three lines gives 3, 4 and 5. Rows
// are written in batches of 100 with no conflict clause. The head columns copied onto lines are
// not set here.
void insertLines(db::Connection& c, int64_t ent, int64_t voucherId,
                 const std::vector<LineRecord>& lines, size_t firstNo) {
    std::vector<std::vector<db::Value>> rows;
    rows.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& l = lines[i];
        rows.push_back({ent, voucherId, int64_t(firstNo + i), optValue(l.subjectId), l.summary,
                        cents(l.debit), cents(l.credit), optValue(l.auxItemId)});
    }
    insertRows(c,
               "INSERT INTO acc_voucher_lines (enterprise_id, voucher_id, line_no, subject_id, "
               "summary, debit, credit, aux_item_id)",
               rows, "", 100);
}

void updateLine(db::Connection& c, int64_t ent, int64_t lineId, int64_t lineNo,
                const LineRecord& l) {
    c.exec(
        "UPDATE acc_voucher_lines SET line_no = ?, subject_id = ?, summary = ?, debit = ?, "
        "credit = ?, aux_item_id = ? WHERE enterprise_id = ? AND id = ?",
        {lineNo, optValue(l.subjectId), l.summary, cents(l.debit), cents(l.credit),
         optValue(l.auxItemId), ent, lineId});
}

// Voucher totals are not updated here; refreshTotals recomputes them.
void deleteLine(db::Connection& c, int64_t ent, int64_t lineId) {
    c.exec("DELETE FROM acc_voucher_lines WHERE enterprise_id = ? AND id = ?", {ent, lineId});
}

// Ids come in no set order, since the query has no ORDER BY.
std::vector<int64_t> lineIdsOf(db::Connection& c, int64_t ent, int64_t voucherId) {
    std::vector<int64_t> out;
    for (const auto& r :
         c.query("SELECT id FROM acc_voucher_lines WHERE enterprise_id = ? AND voucher_id = ?",
                 {ent, voucherId})
             .rows)
        out.push_back(r.getInt(0));
    return out;
}

// Lines come in line order, with id breaking ties, as the view reads them.
std::vector<LineRecord> linesOfVoucher(db::Connection& c, int64_t ent, int64_t voucherId) {
    std::vector<LineRecord> out;
    for (const auto& r : c.query("SELECT subject_id, summary, debit, credit, aux_item_id FROM "
                                 "acc_voucher_lines WHERE enterprise_id = ? AND voucher_id = ? "
                                 "ORDER BY line_no, id",
                                 {ent, voucherId})
                             .rows)
        out.push_back({r.optInt(0), r.getString(1), moneyAt(r, 2), moneyAt(r, 3), r.optInt(4)});
    return out;
}

bool voucherExists(db::Connection& c, int64_t ent, int64_t voucherId) {
    return !c.query("SELECT 1 FROM acc_vouchers WHERE enterprise_id = ? AND id = ?",
                    {ent, voucherId})
                .empty();
}

std::optional<int64_t> lineVoucher(db::Connection& c, int64_t ent, int64_t lineId) {
    auto r = c.query("SELECT voucher_id FROM acc_voucher_lines WHERE enterprise_id = ? AND id = ?",
                     {ent, lineId});
    if (r.empty()) return std::nullopt;
    return r.rows[0].getInt(0);
}

// Returns the new line's id. Like insertLines, it leaves the copied head columns unset.
int64_t insertLine(db::Connection& c, int64_t ent, int64_t voucherId, int64_t lineNo,
                   const LineRecord& l) {
    return c.insert(
        "INSERT INTO acc_voucher_lines (enterprise_id, voucher_id, line_no, subject_id, summary, "
        "debit, credit, aux_item_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {ent, voucherId, lineNo, optValue(l.subjectId), l.summary, cents(l.debit), cents(l.credit),
         optValue(l.auxItemId)});
}

// Can move the line to another voucher. Neither voucher's totals nor the line's copied head
// columns change here.
void moveLine(db::Connection& c, int64_t ent, int64_t lineId, int64_t voucherId, int64_t lineNo,
              const LineRecord& l) {
    c.exec(
        "UPDATE acc_voucher_lines SET voucher_id = ?, line_no = ?, subject_id = ?, summary = ?, "
        "debit = ?, credit = ?, aux_item_id = ? WHERE enterprise_id = ? AND id = ?",
        {voucherId, lineNo, optValue(l.subjectId), l.summary, cents(l.debit), cents(l.credit),
         optValue(l.auxItemId), ent, lineId});
}

// Only the status changes. Reviewer and poster fields and updated_at stay as they were.
void setDraft(db::Connection& c, int64_t ent, int64_t voucherId) {
    c.exec("UPDATE acc_vouchers SET status = 0 WHERE enterprise_id = ? AND id = ?",
           {ent, voucherId});
}

// Status 4 is the value setVoucherStatus writes for Void, so voided reversals are ignored. Only
// the first matching reversal's label is returned.
std::optional<std::string> liveReversalOf(db::Connection& c, int64_t ent, int64_t voucherId) {
    auto r = c.query(
        "SELECT voucher_type, voucher_no FROM acc_vouchers WHERE enterprise_id = ? AND "
        "reversal_of_id = ? AND status <> 4",
        {ent, voucherId});
    if (r.empty()) return std::nullopt;
    return r.rows[0].getString(0) + "-" + std::to_string(r.rows[0].getInt(1));
}

// Returns, for each non-voided reversal found, the id it reverses. An id repeats if several such
// reversals point at it.
std::vector<int64_t> reversedAmong(db::Connection& c, int64_t ent,
                                   const std::vector<int64_t>& ids) {
    std::vector<int64_t> out;
    for (size_t i = 0; i < ids.size(); i += 500) {
        size_t n = std::min<size_t>(500, ids.size() - i);
        std::vector<db::Value> params{ent};
        for (size_t k = 0; k < n; ++k) params.push_back(ids[i + k]);
        for (const auto& r : c.query("SELECT reversal_of_id FROM acc_vouchers WHERE "
                                     "enterprise_id = ? AND status <> 4 AND reversal_of_id IN " +
                                         placeholders(n),
                                     params)
                                 .rows)
            out.push_back(r.getInt(0));
    }
    return out;
}

// The status each action writes: Review 2, Unreview 1, Post 3, Unpost 2, Void 4. Any other action
// throws. The ids' current status is not checked here.
void setVoucherStatus(db::Connection& c, int64_t ent, const std::vector<int64_t>& ids,
                      VoucherAction action, int64_t userId, int64_t now) {
    std::string set;
    std::vector<db::Value> setParams;
    switch (action) {
        case VoucherAction::Review:
            set = "status = 2, reviewer_id = ?, reviewed_at = ?";
            setParams = {userId, now};
            break;
        case VoucherAction::Unreview:
            set = "status = 1, reviewer_id = NULL, reviewed_at = NULL";
            break;
        case VoucherAction::Post:
            set = "status = 3, poster_id = ?, posted_at = ?";
            setParams = {userId, now};
            break;
        case VoucherAction::Unpost:
            set = "status = 2, poster_id = NULL, posted_at = NULL";
            break;
        case VoucherAction::Void:
            set = "status = 4, voider_id = ?, voided_at = ?";
            setParams = {userId, now};
            break;
        default:
            throw std::logic_error("not a batch status change");
    }
    for (size_t i = 0; i < ids.size(); i += 500) {
        size_t n = std::min<size_t>(500, ids.size() - i);
        // Parameter order matches the statement: the SET values, then updated_at, then the
        // enterprise id, then this chunk's ids.
        std::vector<db::Value> params = setParams;
        params.push_back(now);
        params.push_back(ent);
        for (size_t k = 0; k < n; ++k) params.push_back(ids[i + k]);
        c.exec("UPDATE acc_vouchers SET " + set +
                   ", updated_at = ? WHERE enterprise_id = ? AND id IN " + placeholders(n),
               params);
    }
}

// An empty from or to status is stored as NULL. The time is taken when this call runs.
void audit(db::Connection& c, int64_t enterpriseId, int64_t voucherId, const std::string& action,
           std::optional<int> from, std::optional<int> to, int64_t userId,
           const std::string& note) {
    c.exec(
        "INSERT INTO acc_voucher_audit (enterprise_id, voucher_id, action, from_status, "
        "to_status, user_id, at, note) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {enterpriseId, voucherId, action, from ? db::Value(int64_t(*from)) : db::null(),
         to ? db::Value(int64_t(*to)) : db::null(), userId, nowMillis(), note});
}

// from_status is taken from each head's status field, so the heads must hold the status from
// before the change. Chunks of 200 rows at 7 parameters each make 1400 per statement. note is
// always empty.
void auditMany(db::Connection& c, int64_t enterpriseId, const std::vector<VoucherHead>& vouchers,
               const std::string& action, int to, int64_t userId) {
    const size_t chunk = 200;
    int64_t now = nowMillis();
    for (size_t i = 0; i < vouchers.size(); i += chunk) {
        size_t n = std::min(chunk, vouchers.size() - i);
        std::string sql =
            "INSERT INTO acc_voucher_audit (enterprise_id, voucher_id, action, from_status, "
            "to_status, user_id, at, note) VALUES ";
        std::vector<db::Value> params;
        for (size_t k = 0; k < n; ++k) {
            const auto& v = vouchers[i + k];
            sql += k ? ", (?, ?, ?, ?, ?, ?, ?, '')" : "(?, ?, ?, ?, ?, ?, ?, '')";
            params.insert(params.end(), {enterpriseId, v.id, action, int64_t(v.status), int64_t(to),
                                         userId, now});
        }
        c.exec(sql, params);
    }
}

// COALESCE makes the totals 0 for a voucher with no lines. The sums are read as integers, in the
// same units cents writes.
void refreshTotals(db::Connection& c, int64_t enterpriseId, int64_t voucherId) {
    auto r = c.query(
        "SELECT COALESCE(SUM(debit), 0), COALESCE(SUM(credit), 0) FROM acc_voucher_lines WHERE "
        "enterprise_id = ? AND voucher_id = ?",
        {enterpriseId, voucherId});
    c.exec(
        "UPDATE acc_vouchers SET debit_total = ?, credit_total = ?, updated_at = ? WHERE "
        "enterprise_id = ? AND id = ?",
        {r.rows[0].getInt(0), r.rows[0].getInt(1), nowMillis(), enterpriseId, voucherId});
}

namespace {

using CountKey = std::tuple<int64_t, int64_t, std::string>;      // period, status, type
using Counts = std::map<CountKey, std::pair<int64_t, int64_t>>;  // vouchers, lines

// sign -1 subtracts and +1 adds. On conflict, the new amounts are added to the stored row; for
// example, a stored 5 vouchers with sign -1 and 1 voucher becomes 4.
void upsertCounts(db::Connection& c, int64_t enterpriseId, const Counts& counts, int sign) {
    std::vector<std::vector<db::Value>> rows;
    for (const auto& [key, val] : counts)
        rows.push_back({enterpriseId, std::get<0>(key), std::get<1>(key), std::get<2>(key),
                        sign * val.first, sign * val.second});
    insertRows(c,
               "INSERT INTO acc_voucher_counts (enterprise_id, period_id, status, voucher_type, "
               "vouchers, lines)",
               rows,
               " ON CONFLICT (enterprise_id, period_id, status, voucher_type) DO UPDATE SET "
               "vouchers = acc_voucher_counts.vouchers + excluded.vouchers, lines = "
               "acc_voucher_counts.lines + excluded.lines");
}

// Groups the given vouchers as they stand now by period, status and type, counting one per voucher
// plus its lines. Line counts come from acc_vouchers joined to lines by voucher id, not from the
// lines' copied head columns. Ids with no row add nothing.
void adjustCounts(db::Connection& c, int64_t enterpriseId, const std::vector<int64_t>& ids,
                  int sign) {
    Counts counts;
    for (size_t i = 0; i < ids.size(); i += 500) {
        size_t n = std::min<size_t>(500, ids.size() - i);
        std::vector<db::Value> params{enterpriseId};
        for (size_t k = 0; k < n; ++k) params.push_back(ids[i + k]);
        for (const auto& r :
             c.query("SELECT v.period_id, v.status, v.voucher_type, (SELECT COUNT(*) FROM "
                     "acc_voucher_lines l WHERE l.enterprise_id = v.enterprise_id AND "
                     "l.voucher_id = v.id) FROM acc_vouchers v WHERE v.enterprise_id = ? AND "
                     "v.id IN " +
                         placeholders(n),
                     params)
                 .rows) {
            auto& cnt = counts[{r.getInt(0), r.getInt(1), r.getString(2)}];
            cnt.first += 1;
            cnt.second += r.getInt(3);
        }
    }
    upsertCounts(c, enterpriseId, counts, sign);
}

}  // namespace

// Removes the vouchers' current share of the kept counts. Call it before changing or deleting them
// and pair it with afterVoucherChange. For a deleted voucher, the after step finds no row and adds
// nothing back.
void beforeVoucherChange(db::Connection& c, int64_t enterpriseId, const std::vector<int64_t>& ids) {
    adjustCounts(c, enterpriseId, ids, -1);
}

void afterVoucherChange(db::Connection& c, int64_t enterpriseId, const std::vector<int64_t>& ids) {
    for (size_t i = 0; i < ids.size(); i += 500) {
        size_t n = std::min<size_t>(500, ids.size() - i);
        std::vector<db::Value> params{enterpriseId};
        for (size_t k = 0; k < n; ++k) params.push_back(ids[i + k]);
        // Copies each voucher's period, date, type, number and status onto all its lines.
        // idsBySubject filters on these copies and recountVouchers groups by them.
        c.exec(
            "UPDATE acc_voucher_lines SET (period_id, voucher_date, voucher_type, voucher_no, "
            "voucher_status) = (SELECT v.period_id, v.voucher_date, v.voucher_type, "
            "v.voucher_no, v.status FROM acc_vouchers v WHERE v.enterprise_id = "
            "acc_voucher_lines.enterprise_id AND v.id = acc_voucher_lines.voucher_id) WHERE "
            "enterprise_id = ? AND voucher_id IN " +
                placeholders(n),
            params);
    }
    // Adds the vouchers' new share back to the counts.
    adjustCounts(c, enterpriseId, ids, +1);
}

// Rebuilds the enterprise's kept counts from scratch: voucher counts from acc_vouchers, line
// counts grouped by the lines' copied head columns. A key found on only one side keeps 0 for the
// other.
void recountVouchers(db::Connection& c, int64_t enterpriseId) {
    Counts counts;
    for (const auto& r : c.query("SELECT period_id, status, voucher_type, COUNT(*) FROM "
                                 "acc_vouchers WHERE enterprise_id = ? GROUP BY period_id, "
                                 "status, voucher_type",
                                 {enterpriseId})
                             .rows)
        counts[{r.getInt(0), r.getInt(1), r.getString(2)}].first = r.getInt(3);
    for (const auto& r : c.query("SELECT period_id, voucher_status, voucher_type, COUNT(*) FROM "
                                 "acc_voucher_lines WHERE enterprise_id = ? GROUP BY period_id, "
                                 "voucher_status, voucher_type",
                                 {enterpriseId})
                             .rows) {
        // Thrown before the delete, so the old counts stay in place when any line lacks its copy.
        if (r.isNull(0) || r.isNull(1) || r.isNull(2))
            throw std::runtime_error("voucher lines without their voucher's copy");
        counts[{r.getInt(0), r.getInt(1), r.getString(2)}].second = r.getInt(3);
    }
    c.exec("DELETE FROM acc_voucher_counts WHERE enterprise_id = ?", {enterpriseId});
    upsertCounts(c, enterpriseId, counts, +1);
}

}  // namespace korvex::accounting
