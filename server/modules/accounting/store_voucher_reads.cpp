// Reading vouchers for the list, the detail and the audit trail
// (acc_vouchers, acc_voucher_lines, acc_voucher_counts, acc_voucher_audit,
// with the names of subjects, auxiliary items and users).
#include "common/text.hpp"
#include "modules/accounting/store.hpp"

namespace korvex::accounting {

namespace {

// Voucher head query with no WHERE, which callers append. The inner join on acc_periods needs a
// period in the same enterprise. The three LEFT JOINs on users supply the preparer, reviewer and
// poster names, each left null when there is no match.
constexpr const char* kHeadSelect =
    "SELECT v.id, v.voucher_type, v.voucher_no, v.voucher_date, v.status, v.attachment_count, "
    "v.original_doc_no, pu.display_name, ru.display_name, v.remark, v.created_at, v.period_id, "
    "p.code, v.debit_total, v.credit_total, v.summary, xu.display_name, v.reviewed_at, "
    "v.posted_at, v.reversal_of_id, v.preparer_id "
    "FROM acc_vouchers v JOIN acc_periods p ON p.id = v.period_id AND p.enterprise_id = "
    "v.enterprise_id LEFT JOIN users pu ON pu.id = v.preparer_id LEFT JOIN users ru ON ru.id = "
    "v.reviewer_id LEFT JOIN users xu ON xu.id = v.poster_id";

// Reads by position in kHeadSelect's column order. Names and review and post times are optional
// because their joins and columns may be null. Totals go through moneyAt.
VoucherView headOf(const db::Row& r) {
    VoucherView v;
    v.id = r.getInt(0);
    v.type = r.getString(1);
    v.no = r.getInt(2);
    v.date = r.getString(3);
    v.status = r.getInt(4);
    v.attachments = r.getInt(5);
    v.originalDocNo = r.getString(6);
    v.preparerName = r.optString(7);
    v.reviewerName = r.optString(8);
    v.remark = r.getString(9);
    v.createdAt = r.getInt(10);
    v.periodId = r.getInt(11);
    v.periodCode = r.getString(12);
    v.debitTotal = moneyAt(r, 13);
    v.creditTotal = moneyAt(r, 14);
    v.summary = r.getString(15);
    v.posterName = r.optString(16);
    v.reviewedAt = r.optInt(17);
    v.postedAt = r.optInt(18);
    v.reversalOfId = r.optInt(19);
    v.preparerId = r.getInt(20);
    return v;
}

// Lines of the vouchers, by voucher id.
std::map<int64_t, std::vector<LineView>> linesOf(db::Connection& c, int64_t ent,
                                                 const std::vector<int64_t>& ids) {
    // An empty id list returns an empty map without any query.
    std::map<int64_t, std::vector<LineView>> out;
    if (ids.empty()) return out;
    // The enterprise id comes first, then the voucher ids in the order of the IN placeholders.
    std::vector<db::Value> params{ent};
    for (int64_t id : ids) params.push_back(id);
    auto r = c.query(
        "SELECT l.voucher_id, l.id, l.line_no, l.summary, l.subject_id, s.code, s.name, l.debit, "
        "l.credit, l.aux_item_id, ai.type_id, ai.item_name FROM acc_voucher_lines l LEFT JOIN "
        "acc_subjects s ON s.id = l.subject_id AND s.enterprise_id = l.enterprise_id LEFT JOIN "
        "acc_aux_items ai ON ai.id = l.aux_item_id AND ai.enterprise_id = l.enterprise_id WHERE "
        "l.enterprise_id = ? AND l.voucher_id IN " +
            placeholders(ids.size()) + " ORDER BY l.voucher_id, l.line_no, l.id",
        params);
    // Rows come sorted by voucher, then line_no, then id, so each voucher's vector ends up in line
    // order. A voucher with no lines gets no entry at all.
    for (const auto& row : r.rows) {
        LineView l;
        l.entryId = row.getInt(1);
        l.entryNo = row.getInt(2);
        l.summary = row.getString(3);
        l.subjectId = row.optInt(4);
        l.subjectCode = row.optString(5);
        l.subjectName = row.optString(6);
        l.debit = moneyAt(row, 7);
        l.credit = moneyAt(row, 8);
        l.auxItemId = row.optInt(9);
        l.auxTypeId = row.optInt(10);
        l.auxItemName = row.optString(11);
        out[row.getInt(0)].push_back(std::move(l));
    }
    return out;
}

// The list's total from the kept counts when its filters are only status,
// type and a range of whole periods; nullopt when the rows must be counted.
std::optional<int64_t> keptVoucherCount(db::Connection& c, int64_t ent, const VoucherFilter& f) {
    // COALESCE makes the sum 0 when no kept-count row matches, since SUM over no rows is NULL.
    std::string sql =
        "SELECT COALESCE(SUM(vouchers), 0) FROM acc_voucher_counts WHERE enterprise_id = ?";
    std::vector<db::Value> params{ent};
    if (f.status) {
        sql += " AND status = ?";
        params.push_back(*f.status);
    }
    if (f.type) {
        sql += " AND voucher_type = ?";
        params.push_back(*f.type);
    }
    // Dates are compared as strings. from is inclusive and to is exclusive, the same bounds
    // headFilter uses.
    if (f.from || f.to) {
        // A voucher's date lies in its period: periods wholly inside the
        // range count whole, those outside not at all; one the range cuts
        // through has to be counted row by row.
        std::vector<db::Value> inside;
        for (const auto& r :
             c.query("SELECT id, start_date, end_date FROM acc_periods WHERE enterprise_id = ?",
                     {ent})
                 .rows) {
            std::string start = r.getString(1), end = r.getString(2);
            // This period lies wholly outside the range: it starts on or after the exclusive end,
            // or ends before the start.
            if ((f.to && start >= *f.to) || (f.from && end < *f.from)) continue;
            // The range cuts through this period: it starts before from, or ends on or after to,
            // whose day is excluded. Returning nullopt makes idsByHead count the rows instead.
            if ((f.from && start < *f.from) || (f.to && end >= *f.to)) return std::nullopt;
            inside.push_back(r.getInt(0));
        }
        // No period lies wholly inside the range, so the total is 0 without reading any counts.
        if (inside.empty()) return 0;
        sql += " AND period_id IN " + placeholders(inside.size());
        params.insert(params.end(), inside.begin(), inside.end());
    }
    // An aggregate query always returns exactly one row, so rows[0] exists.
    return c.query(sql, params).rows[0].getInt(0);
}

// The conditions on the voucher head, written for the vouchers (v) or for the
// copy of the head each line carries (l).
std::string headFilter(int64_t ent, const VoucherFilter& f, const std::string& alias, bool onLines,
                       std::vector<db::Value>& params) {
    // Parameters are pushed in the order their placeholders are appended. The caller's params must
    // already hold every value for placeholders that come before the returned text.
    std::string w;
    // Picks the head column or the line's copy of it. Only status has a different name on the
    // lines: voucher_status.
    auto col = [&](const char* head, const char* line) {
        return alias + "." + (onLines ? line : head);
    };
    if (f.number) {
        w += " AND " + col("voucher_no", "voucher_no") + " = ?";
        params.push_back(*f.number);
    }
    if (f.type) {
        w += " AND " + col("voucher_type", "voucher_type") + " = ?";
        params.push_back(*f.type);
    }
    if (f.status) {
        w += " AND " + col("status", "voucher_status") + " = ?";
        params.push_back(*f.status);
    }
    if (f.from) {
        w += " AND " + col("voucher_date", "voucher_date") + " >= ?";
        params.push_back(*f.from);
    }
    if (f.to) {
        w += " AND " + col("voucher_date", "voucher_date") + " < ?";
        params.push_back(*f.to);
    }
    if (f.preparer) {
        std::string users =
            "SELECT id FROM users WHERE display_name LIKE ? ESCAPE '\\' OR username LIKE ? "
            "ESCAPE '\\'";
        // Lines do not carry the preparer, so on lines the match goes through acc_vouchers. That
        // path needs one more enterprise id parameter ahead of the two patterns.
        w += onLines ? " AND " + alias +
                           ".voucher_id IN (SELECT id FROM acc_vouchers WHERE enterprise_id = ? "
                           "AND preparer_id IN (" +
                           users + "))"
                     : " AND " + alias + ".preparer_id IN (" + users + ")";
        if (onLines) params.push_back(ent);
        // The same contains pattern is used twice, once against display_name and once against
        // username.
        params.push_back(likeContains(*f.preparer));
        params.push_back(likeContains(*f.preparer));
    }
    return w;
}

// The ids of one page of vouchers with lines on the subject (or its
// descendants), and their total.
std::vector<int64_t> idsBySubject(db::Connection& c, int64_t ent, const VoucherFilter& f,
                                  int64_t limit, int64_t offset, int64_t& total) {
    // The lines carry their voucher's head, so the subject index gives the
    // vouchers in list order without visiting the others.
    std::vector<int64_t> subjects;
    // Collects the subject and every subject whose code starts with its code, which includes the
    // subject itself.
    for (const auto& r : c.query("SELECT d.id FROM acc_subjects d JOIN acc_subjects a ON "
                                 "a.enterprise_id = d.enterprise_id AND d.code LIKE a.code || "
                                 "'%' WHERE a.enterprise_id = ? AND a.id = ?",
                                 {ent, *f.subjectId})
                             .rows)
        subjects.push_back(r.getInt(0));
    if (subjects.empty()) return {};  // no such subject: no voucher has it
    // Builds the FROM and WHERE part shared by the count and page queries. params must already
    // hold the enterprise id and the values for subjectCond. The head filters and the summary
    // pattern are appended after them.
    auto linesOfSubjects = [&](const std::string& subjectCond, std::vector<db::Value>& params) {
        std::string w = " FROM acc_voucher_lines l WHERE l.enterprise_id = ? AND " + subjectCond +
                        headFilter(ent, f, "l", true, params);
        if (f.summary) {
            w += " AND l.summary LIKE ? ESCAPE '\\'";
            params.push_back(likeContains(*f.summary));
        }
        return w;
    };
    // Parameter order: enterprise id, the subject ids for the IN list, then the filter values
    // added by linesOfSubjects.
    std::vector<db::Value> countParams{ent};
    countParams.insert(countParams.end(), subjects.begin(), subjects.end());
    // Distinct vouchers among the lines: PostgreSQL groups in index order
    // without sorting; SQLite counts distinct faster.
    auto lineSql = linesOfSubjects("l.subject_id IN " + placeholders(subjects.size()), countParams);
    std::string countSql = c.dialect() == db::Dialect::Postgres
                               ? "SELECT COUNT(*) FROM (SELECT 1" + lineSql +
                                     " GROUP BY l.voucher_date, l.voucher_id) AS d"
                               : "SELECT COUNT(DISTINCT l.voucher_id)" + lineSql;
    // Each voucher is counted once, however many of its lines match.
    total = c.query(countSql, countParams).rows[0].getInt(0);
    // One subject's vouchers come in order from the index; a parent's merge
    // the first offset + limit of each descendant.
    std::string sql;
    std::vector<db::Value> params;
    // Each subject gets its own query, grouped to one row per voucher and ordered newest first.
    // Each branch contributes enterprise id, subject, then its filter values.
    for (size_t i = 0; i < subjects.size(); ++i) {
        std::vector<db::Value> p{ent, subjects[i]};
        std::string one = "SELECT l.voucher_date, l.voucher_id" +
                          linesOfSubjects("l.subject_id = ?", p) +
                          " GROUP BY l.voucher_date, l.voucher_id ORDER BY l.voucher_date DESC, "
                          "l.voucher_id DESC";
        params.insert(params.end(), p.begin(), p.end());
        // With a single subject, no union or per-branch limit is needed; the final LIMIT and
        // OFFSET apply directly.
        if (subjects.size() == 1) {
            sql = one;
        } else {
            // Each branch keeps only its first offset + limit rows, since the requested page
            // cannot need more from any one branch. Example: limit 20, offset 40 keeps 60 per
            // branch. Wrapping each branch as a subquery, aliased s0, s1 and so on, lets it carry
            // its own ORDER BY and LIMIT inside UNION ALL.
            sql += (i ? " UNION ALL " : "") + std::string("SELECT * FROM (") + one +
                   " LIMIT ?) AS s" + std::to_string(i);
            params.push_back(offset + limit);
        }
    }
    // Merges the branches. GROUP BY removes a voucher that has lines on several descendants, and
    // the outer ORDER BY restores date and id order.
    if (subjects.size() > 1)
        sql = "SELECT voucher_date, voucher_id FROM (" + sql +
              ") AS u GROUP BY voucher_date, voucher_id ORDER BY 1 DESC, 2 DESC";
    // The page's limit and offset are the last parameters, matching the last two placeholders.
    sql += " LIMIT ? OFFSET ?";
    params.push_back(limit);
    params.push_back(offset);
    std::vector<int64_t> ids;
    // Column 1 is the voucher id; column 0 is only there for ordering.
    for (const auto& r : c.query(sql, params).rows) ids.push_back(r.getInt(1));
    return ids;
}

// Pages vouchers straight from acc_vouchers when no subject is given.
std::vector<int64_t> idsByHead(db::Connection& c, int64_t ent, const VoucherFilter& f,
                               int64_t limit, int64_t offset, int64_t& total) {
    std::vector<db::Value> params{ent};
    std::string where = " WHERE v.enterprise_id = ?" + headFilter(ent, f, "v", false, params);
    // A voucher matches the summary filter when any one of its lines matches.
    if (f.summary) {
        where +=
            " AND EXISTS (SELECT 1 FROM acc_voucher_lines l WHERE l.voucher_id = v.id AND "
            "l.enterprise_id = v.enterprise_id AND l.summary LIKE ? ESCAPE '\\')";
        params.push_back(likeContains(*f.summary));
    }
    std::optional<int64_t> kept;
    // Kept counts cover only status, type and dates, so a number, preparer or summary filter
    // forces a real count. keptVoucherCount may still return nullopt for a range that cuts through
    // a period.
    if (!f.number && !f.preparer && !f.summary) kept = keptVoucherCount(c, ent, f);
    total = kept ? *kept
                 : c.query("SELECT COUNT(*) FROM acc_vouchers v" + where, params).rows[0].getInt(0);
    // Limit and offset are added only after the count query has run, so that query never sees
    // them.
    params.push_back(limit);
    params.push_back(offset);
    std::vector<int64_t> ids;
    for (const auto& r : c.query("SELECT v.id FROM acc_vouchers v" + where +
                                     " ORDER BY v.voucher_date DESC, v.id DESC LIMIT ? OFFSET ?",
                                 params)
                             .rows)
        ids.push_back(r.getInt(0));
    return ids;
}

}  // namespace

// All queries run on one connection. The ids come already paged and ordered, and page.total is set
// even when the page is empty.
VoucherPage listVouchers(db::Database& db, int64_t ent, const VoucherFilter& f, int64_t limit,
                         int64_t offset) {
    VoucherPage page;
    db.withConnection([&](db::Connection& c) {
        auto ids = f.subjectId ? idsBySubject(c, ent, f, limit, offset, page.total)
                               : idsByHead(c, ent, f, limit, offset, page.total);
        // Nothing matched on this page: vouchers stays empty and total keeps its count.
        if (ids.empty()) return;
        std::vector<db::Value> params{ent};
        params.insert(params.end(), ids.begin(), ids.end());
        // The heads are fetched again in the same newest-first order as the id lists, so the page
        // keeps the list's order.
        auto heads =
            c.query(std::string(kHeadSelect) + " WHERE v.enterprise_id = ? AND v.id IN " +
                        placeholders(ids.size()) + " ORDER BY v.voucher_date DESC, v.id DESC",
                    params);
        auto lines = linesOf(c, ent, ids);
        for (const auto& r : heads.rows) {
            auto v = headOf(r);
            // operator[] yields an empty vector for a voucher with no lines.
            v.lines = std::move(lines[v.id]);
            page.vouchers.push_back(std::move(v));
        }
    });
    return page;
}

// nullopt when the id is not a voucher of this enterprise.
std::optional<VoucherView> voucherView(db::Database& db, int64_t ent, int64_t id) {
    std::optional<VoucherView> out;
    db.withConnection([&](db::Connection& c) {
        auto r = c.query(std::string(kHeadSelect) + " WHERE v.enterprise_id = ? AND v.id = ?",
                         {ent, id});
        if (r.empty()) return;
        out = headOf(r.rows[0]);
        // A voucher without lines gets an empty list, since operator[] inserts one.
        out->lines = std::move(linesOf(c, ent, {id})[id]);
    });
    return out;
}

// Entries come in the order they were inserted (a.id). A missing user leaves the name empty
// through the LEFT JOIN.
std::vector<AuditRow> voucherAudit(db::Database& db, int64_t ent, int64_t voucherId) {
    std::vector<AuditRow> out;
    for (const auto& r :
         db.query("SELECT a.action, a.from_status, a.to_status, u.display_name, a.at, a.note FROM "
                  "acc_voucher_audit a LEFT JOIN users u ON u.id = a.user_id WHERE "
                  "a.enterprise_id = ? AND a.voucher_id = ? ORDER BY a.id",
                  {ent, voucherId})
             .rows)
        out.push_back({r.getString(0), r.optInt(1), r.optInt(2), r.optString(3), r.getInt(4),
                       r.getString(5)});
    return out;
}

}  // namespace korvex::accounting
