/*
 * Read-only queries offered to other modules, covering subjects, periods, per-period balances,
 * posted-line counts per period, and the posted lines of subjects in ledger order, whole, paged or
 * summed. Every query is scoped by enterprise id. Amounts are stored as integer units and become
 * Money. The posted-line queries share one WHERE builder (postedLinesOf plus filterSql) and one
 * ordering (kLedgerKey). As a result, lists, pages, counts and running sums see the same set of
 * lines in the same order. Empty subject or period lists are answered empty without touching the
 * database.
 */
#include "modules/accounting/reads.hpp"

#include <stdexcept>

#include "common/local_time.hpp"
#include "common/text.hpp"
#include "kit/sql.hpp"

namespace korvex::accounting::reads {

namespace {

// Stored days are always written from a BusinessDate.
BusinessDate storedDay(const std::string& text) {
    // An unparsable stored day is treated as corrupt data and thrown, not returned as a Refusal.
    auto d = BusinessDate::parse(text);
    if (!d) throw std::runtime_error("stored day is not a date: " + text);
    return *d;
}

}  // namespace

std::vector<Subject> subjects(db::Connection& c, int64_t eid) {
    std::vector<Subject> out;
    for (const auto& r :
         c.query("SELECT id, code, name, parent_id, level, direction, is_leaf, enabled, "
                 "subject_type FROM acc_subjects WHERE enterprise_id = ?",
                 {eid})
             .rows) {
        Subject s;
        s.id = r.getInt(0);
        s.code = r.getString(1);
        s.name = r.getString(2);
        s.parentId = r.optInt(3);
        s.level = static_cast<int>(r.getInt(4));
        // The direction is stored as text; any value other than "credit" reads as the debit side.
        s.creditSide = r.getString(5) == "credit";
        // Flags are stored as integers; any nonzero value reads as true.
        s.leaf = r.getInt(6) != 0;
        s.enabled = r.getInt(7) != 0;
        s.type = r.getString(8);
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<Period> periods(db::Connection& c, int64_t eid) {
    std::vector<Period> out;
    for (const auto& r : c.query("SELECT id, code, year, month, status, is_current, closed_at, "
                                 "start_date, end_date FROM acc_periods WHERE enterprise_id = ?",
                                 {eid})
                             .rows) {
        Period p;
        p.id = r.getInt(0);
        p.code = r.getString(1);
        p.year = static_cast<int>(r.getInt(2));
        p.month = static_cast<int>(r.getInt(3));
        // Only the status text "closed" counts as closed.
        p.closed = r.getString(4) == "closed";
        p.current = r.getInt(5) != 0;
        p.closedAt = r.optInt(6);
        p.start = storedDay(r.getString(7));
        p.end = storedDay(r.getString(8));
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<Balance> balances(db::Connection& c, int64_t eid, const std::vector<int64_t>& periodIds,
                              const std::vector<int64_t>* subjectIds) {
    std::vector<Balance> out;
    // Empty lists return at once, since an IN list needs at least one value. A null subjectIds
    // means all subjects, while an empty one means none.
    if (periodIds.empty() || (subjectIds && subjectIds->empty())) return out;
    std::string sql =
        "SELECT period_id, subject_id, opening, debit, credit FROM "
        "acc_subject_period_balances WHERE enterprise_id = ? AND period_id IN " +
        kit::placeholders(periodIds.size());
    // Parameters follow the placeholders: the enterprise, then the periods, then the subjects when
    // given.
    std::vector<db::Value> params{eid};
    params.insert(params.end(), periodIds.begin(), periodIds.end());
    if (subjectIds) {
        sql += " AND subject_id IN " + kit::placeholders(subjectIds->size());
        params.insert(params.end(), subjectIds->begin(), subjectIds->end());
    }
    for (const auto& r : c.query(sql, params).rows)
        out.push_back({r.getInt(0), r.getInt(1), Money::fromUnits(r.getInt(2)),
                       Money::fromUnits(r.getInt(3)), Money::fromUnits(r.getInt(4))});
    return out;
}

namespace {

std::vector<db::Value> subjectParams(int64_t eid, const std::vector<int64_t>& subjects) {
    std::vector<db::Value> params{eid};
    params.insert(params.end(), subjects.begin(), subjects.end());
    return params;
}

}  // namespace

std::map<int64_t, int64_t> postedLinesPerPeriod(db::Connection& c, int64_t eid,
                                                const std::vector<int64_t>& subjectIds) {
    std::map<int64_t, int64_t> out;
    if (subjectIds.empty()) return out;
    // line_count is summed over the given subjects per period; periods with no balance row are
    // absent from the map.
    for (const auto& r :
         c.query("SELECT period_id, SUM(line_count) FROM acc_subject_period_balances WHERE "
                 "enterprise_id = ? AND subject_id IN " +
                     kit::placeholders(subjectIds.size()) + " GROUP BY period_id",
                 subjectParams(eid, subjectIds))
             .rows)
        out[r.getInt(0)] = r.getInt(1);
    return out;
}

// ---- Posted lines ----------------------------------------------------------
//
// Each line carries a copy of its voucher's status, period, date, type and
// number, and the index acc_voucher_lines_ledger (enterprise, subject,
// status, date, type, number, voucher, line number, id, debit, credit) keeps
// every subject's posted lines in ledger order with their amounts. The
// queries below are shaped so that both databases read a range of it.

namespace {

const char* kLedgerKey =
    "l.voucher_date, l.voucher_type, l.voucher_no, l.voucher_id, l.line_no, l.id";

const char* kLineColumns =
    "SELECT l.id, l.voucher_id, l.period_id, l.voucher_date, l.voucher_type, l.voucher_no, "
    "l.line_no, l.summary, l.debit, l.credit";

// " FROM ... WHERE" for the posted lines of n subjects; its parameters are
// the enterprise and then the subjects.
std::string postedLinesOf(size_t n) {
    // A single subject is matched with = ? rather than a one-item IN list.
    return std::string(
               " FROM acc_voucher_lines l WHERE l.enterprise_id = ? AND "
               "l.voucher_status = 3 AND l.subject_id ") +
           (n == 1 ? "= ?" : "IN " + kit::placeholders(n));
}

// The filter as conditions on l, and their parameters.
struct FilterSql {
    std::string where;
    std::vector<db::Value> params;
};

// Every condition starts with AND so it can follow postedLinesOf, and parameters are pushed in the
// same order as the conditions.
FilterSql filterSql(int64_t eid, const LineFilter& f) {
    FilterSql s;
    if (f.date) {
        s.where += " AND l.voucher_date = ?";
        s.params.push_back(f.date->toString());
    }
    if (f.voucherNo) {
        s.where += " AND l.voucher_no = ?";
        s.params.push_back(*f.voucherNo);
    }
    if (f.voucherType) {
        s.where += " AND l.voucher_type = ?";
        s.params.push_back(*f.voucherType);
    }
    if (f.summaryContains) {
        // The ESCAPE clause makes backslash the escape character in the pattern likeContains
        // builds.
        s.where += " AND l.summary LIKE ? ESCAPE '\\'";
        s.params.push_back(likeContains(*f.summaryContains));
    }
    if (f.createdOn) {
        // Creation day is matched on the voucher's created_at, from local midnight of the day up
        // to, but not including, local midnight of the next day.
        s.where +=
            " AND l.voucher_id IN (SELECT id FROM acc_vouchers WHERE enterprise_id = ? AND "
            "created_at >= ? AND created_at < ?)";
        // The subquery has its own enterprise placeholder, so eid is pushed again.
        s.params.push_back(eid);
        s.params.push_back(localMidnight(*f.createdOn));
        s.params.push_back(localMidnight(f.createdOn->plusDays(1)));
    }
    return s;
}

PostedLine lineOf(const db::Row& r) {
    PostedLine l;
    l.lineId = r.getInt(0);
    l.voucherId = r.getInt(1);
    l.periodId = r.getInt(2);
    l.date = storedDay(r.getString(3));
    l.type = r.getString(4);
    l.no = r.getInt(5);
    l.lineNo = r.getInt(6);
    l.summary = r.getString(7);
    l.debit = Money::fromUnits(r.getInt(8));
    l.credit = Money::fromUnits(r.getInt(9));
    return l;
}

// The first `limit` lines after skipping `offset`, from a day on when given:
// SQL selecting `cols` (the six key columns first, then others of the ledger
// index), with its parameters. Each subject's lines come in order from the
// index; several subjects merge the first offset + limit lines of each.
std::pair<std::string, std::vector<db::Value>> orderedLines(
    int64_t eid, const std::vector<int64_t>& subjects, const FilterSql& f, const std::string& cols,
    const std::optional<BusinessDate>& fromDay, int64_t limit, int64_t offset) {
    std::string sql;
    std::vector<db::Value> params;
    // This is the query for one subject, ordered along the ledger index so rows come in index
    // order.
    std::string one = "SELECT " + cols + postedLinesOf(1) + f.where +
                      (fromDay ? " AND l.voucher_date >= ?" : "") + " ORDER BY " + kLedgerKey;
    // Each subject's parameters are pushed in placeholder order: enterprise, subject, filter
    // values, then the day.
    auto oneParams = [&](int64_t subject) {
        params.insert(params.end(), {eid, subject});
        params.insert(params.end(), f.params.begin(), f.params.end());
        if (fromDay) params.push_back(fromDay->toString());
    };
    // With one subject, LIMIT and OFFSET apply straight to the index order.
    if (subjects.size() == 1) {
        sql = one;
        oneParams(subjects.front());
    } else {
        // With several subjects, each subquery is capped at offset + limit, because no row of the
        // page can lie deeper in any one subject. For example, with limit 20 and offset 40, each
        // subject gives at most 60 rows, the union is sorted, 40 are skipped and 20 kept.
        for (size_t i = 0; i < subjects.size(); ++i) {
            if (i) sql += " UNION ALL ";
            sql += "SELECT * FROM (" + one + " LIMIT ?) AS s" + std::to_string(i);
            oneParams(subjects[i]);
            params.push_back(offset + limit);
        }
        // The positional ORDER BY relies on cols starting with the six key columns.
        sql += " ORDER BY 1, 2, 3, 4, 5, 6";
    }
    // The outer limit and offset are the last two parameters.
    sql += " LIMIT ? OFFSET ?";
    params.push_back(limit);
    params.push_back(offset);
    return {sql, params};
}

Money net(const db::Result& r) {
    // The aggregate without GROUP BY always yields one row: the debit sum first, then the credit
    // sum. The net is debit minus credit.
    return Money::fromUnits(r.rows[0].getInt(0)) - Money::fromUnits(r.rows[0].getInt(1));
}

}  // namespace

std::vector<PostedLine> postedLines(db::Connection& c, int64_t eid,
                                    const std::vector<int64_t>& subjectIds,
                                    const LineFilter& filter) {
    std::vector<PostedLine> lines;
    if (subjectIds.empty()) return lines;
    auto f = filterSql(eid, filter);
    auto params = subjectParams(eid, subjectIds);
    params.insert(params.end(), f.params.begin(), f.params.end());
    for (const auto& r : c.query(kLineColumns + postedLinesOf(subjectIds.size()) + f.where +
                                     " ORDER BY " + kLedgerKey,
                                 params)
                             .rows)
        lines.push_back(lineOf(r));
    return lines;
}

std::vector<PostedLine> postedLinePage(db::Connection& c, int64_t eid,
                                       const std::vector<int64_t>& subjectIds,
                                       const LineFilter& filter,
                                       const std::optional<BusinessDate>& fromDay, int64_t limit,
                                       int64_t offset) {
    std::vector<PostedLine> lines;
    if (subjectIds.empty() || limit <= 0) return lines;
    // The key query picks the page's line ids along the index; the join then fetches the full
    // columns and the voucher's created_at.
    auto [keys, params] =
        orderedLines(eid, subjectIds, filterSql(eid, filter), kLedgerKey, fromDay, limit, offset);
    // This is the join's enterprise placeholder, which follows all of the key query's parameters.
    params.push_back(eid);
    // The outer ORDER BY restores ledger order, which the joins do not keep.
    for (const auto& r :
         c.query(kLineColumns + std::string(", v.created_at FROM (") + keys +
                     ") AS k JOIN acc_voucher_lines l ON l.enterprise_id = ? AND l.id = k.id "
                     "JOIN acc_vouchers v ON v.enterprise_id = l.enterprise_id AND v.id = "
                     "l.voucher_id ORDER BY k.voucher_date, k.voucher_type, k.voucher_no, "
                     "k.voucher_id, k.line_no, k.id",
                 params)
             .rows) {
        lines.push_back(lineOf(r));
        // Column 10 is v.created_at, following the ten columns of kLineColumns.
        lines.back().createdAt = r.getInt(10);
    }
    return lines;
}

int64_t countPostedLines(db::Connection& c, int64_t eid, const std::vector<int64_t>& subjectIds,
                         const LineFilter& filter) {
    if (subjectIds.empty()) return 0;
    auto f = filterSql(eid, filter);
    auto params = subjectParams(eid, subjectIds);
    params.insert(params.end(), f.params.begin(), f.params.end());
    // The count uses the same WHERE as postedLines, so it matches that list's length.
    return c.query("SELECT COUNT(*)" + postedLinesOf(subjectIds.size()) + f.where, params)
        .rows[0]
        .getInt(0);
}

Money netOfFirstLines(db::Connection& c, int64_t eid, const std::vector<int64_t>& subjectIds,
                      const BusinessDate& fromDay, int64_t n) {
    // A count of n or less than zero sums nothing and answers zero.
    if (subjectIds.empty() || n <= 0) return Money();
    auto [sql, params] =
        orderedLines(eid, subjectIds, FilterSql{}, std::string(kLedgerKey) + ", l.debit, l.credit",
                     fromDay, n, 0);
    return net(
        c.query("SELECT COALESCE(SUM(debit), 0), COALESCE(SUM(credit), 0) FROM (" + sql + ") AS t",
                params));
}

Money netBeforeLine(db::Connection& c, int64_t eid, const std::vector<int64_t>& subjectIds,
                    const BusinessDate& fromDay, const PostedLine& line) {
    // An empty subject list answers zero.
    if (subjectIds.empty()) return Money();
    // A voucher's date lies in its period, so the lines before this one in
    // the period are an index range from the period's first day up to it.
    auto params = subjectParams(eid, subjectIds);
    // The parameters are the enterprise and subjects, then fromDay, then the line's six key values
    // in kLedgerKey order.
    for (const db::Value& v :
         std::vector<db::Value>{fromDay.toString(), line.date.toString(), line.type, line.no,
                                line.voucherId, line.lineNo, line.lineId})
        params.push_back(v);
    // The row-value comparison is lexicographic and strict, so the sum covers the lines before
    // this line in ledger order and excludes the line itself.
    return net(c.query("SELECT COALESCE(SUM(l.debit), 0), COALESCE(SUM(l.credit), 0)" +
                           postedLinesOf(subjectIds.size()) + " AND l.voucher_date >= ? AND (" +
                           kLedgerKey + ") < (?, ?, ?, ?, ?, ?)",
                       params));
}

}  // namespace korvex::accounting::reads
