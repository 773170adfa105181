/*
 * Reads an enterprise's chart of subjects, its periods and its per-period subject balances into a
 * Books value, and writes the standard report templates for an enterprise once. loadChart builds
 * the Books from subjects and periods; loadRows and loadFor then add balance rows for a range of
 * period indexes into that Books. Template rows are read and written with SQL bound to the
 * enterprise id. ensureStandardTemplates guards its one-time insert with a marker row in
 * books_template_init.
 */
#include "modules/books/store.hpp"

#include "common/time.hpp"

namespace korvex::books {

// Neither query has ORDER BY, so subjects and periods reach Books in whatever order the database
// returns them.
Books loadChart(db::Connection& c, int64_t eid) {
    std::vector<Subject> subjects;
    for (const auto& r :
         c.query("SELECT id, code, name, parent_id, level, direction, is_leaf, enabled, "
                 "subject_type FROM acc_subjects WHERE enterprise_id = ?",
                 {eid})
             .rows) {
        Subject s;
        s.id = r.getInt(0);
        s.code = r.getString(1);
        s.name = r.getString(2);
        // A NULL parent is stored as 0.
        s.parentId = r.isNull(3) ? 0 : r.getInt(3);
        s.level = static_cast<int>(r.getInt(4));
        // Only the exact text "credit" sets creditSide; any other value counts as debit. Likewise
        // only "closed" marks a period closed.
        s.creditSide = r.getString(5) == "credit";
        s.leaf = r.getInt(6) != 0;
        s.enabled = r.getInt(7) != 0;
        s.type = r.getString(8);
        subjects.push_back(std::move(s));
    }
    std::vector<Period> periods;
    for (const auto& r : c.query("SELECT id, code, year, month, status, is_current, closed_at, "
                                 "start_date, end_date FROM acc_periods WHERE enterprise_id = ?",
                                 {eid})
                             .rows) {
        Period p;
        p.id = r.getInt(0);
        p.code = r.getString(1);
        p.year = static_cast<int>(r.getInt(2));
        p.month = static_cast<int>(r.getInt(3));
        p.closed = r.getString(4) == "closed";
        p.current = r.getInt(5) != 0;
        p.closedAt = r.optInt(6);
        p.startDate = r.getString(7);
        p.endDate = r.getString(8);
        periods.push_back(std::move(p));
    }
    return Books(std::move(subjects), std::move(periods));
}

// from and to are inclusive indexes into books.periods(), not period ids. subjects, when given,
// holds indexes into books.subjects(), which are turned into subject ids below.
void loadRows(db::Connection& c, int64_t eid, Books& books, size_t from, size_t to,
              const std::vector<size_t>* subjects) {
    const auto& ps = books.periods();
    // Returns without querying when there are no periods, when the range is reversed, or when it
    // runs past the last period.
    if (ps.empty() || from > to || to >= ps.size()) return;
    // An empty subject list would produce IN (), so nothing is loaded. A null pointer means no
    // subject filter at all.
    if (subjects && subjects->empty()) return;
    std::string sql =
        "SELECT period_id, subject_id, opening, debit, credit FROM "
        "acc_subject_period_balances WHERE enterprise_id = ? AND period_id IN (";
    std::vector<db::Value> params{eid};
    // One placeholder per period: from=2 and to=4 give IN (?, ?, ?), bound to the ids of periods
    // 2, 3 and 4.
    for (size_t p = from; p <= to; ++p) {
        sql += p == from ? "?" : ", ?";
        params.push_back(ps[p].id);
    }
    sql += ")";
    if (subjects) {
        sql += " AND subject_id IN (";
        for (size_t i = 0; i < subjects->size(); ++i) {
            sql += i ? ", ?" : "?";
            params.push_back(books.subjects()[(*subjects)[i]].id);
        }
        sql += ")";
    }
    for (const auto& r : c.query(sql, params).rows)
        books.addRow({r.getInt(0), r.getInt(1), r.getInt(2), r.getInt(3), r.getInt(4)});
}

void loadFor(db::Connection& c, int64_t eid, Books& books, size_t from, size_t to,
             bool yearMeasures) {
    // Books reports the inclusive index range that from..to and the year-measure flag need. Rows
    // for that range are then loaded with no subject list passed.
    auto [lo, hi] = books.rowsNeeded(from, to, yearMeasures);
    loadRows(c, eid, books, lo, hi);
}

std::optional<TemplateRow> templateByCode(db::Connection& c, int64_t eid, const std::string& code) {
    auto r = c.query(
        "SELECT id, template_code, template_name, template_type, description, status FROM "
        "books_report_templates WHERE enterprise_id = ? AND template_code = ?",
        {eid, code});
    // Only the first matching row is used; no match gives nullopt.
    if (r.empty()) return std::nullopt;
    const auto& row = r.rows[0];
    return TemplateRow{row.getInt(0),    row.getString(1), row.getString(2),
                       row.getString(3), row.getString(4), row.getInt(5)};
}

std::vector<ReportItem> loadItems(db::Connection& c, int64_t eid, int64_t templateId) {
    std::vector<ReportItem> out;
    for (const auto& r :
         c.query("SELECT id, item_code, item_name, parent_code, item_level, data_type, "
                 "formula_type, calculation_rule, status, is_leaf, is_show_zero, line_number "
                 "FROM books_report_items WHERE enterprise_id = ? AND template_id = ? "
                 "ORDER BY line_number, id",
                 {eid, templateId})
             .rows) {
        ReportItem it;
        it.id = r.getInt(0);
        it.code = r.getString(1);
        it.name = r.getString(2);
        it.parentCode = r.getString(3);
        it.level = r.getString(4);
        it.dataType = r.getString(5);
        it.formulaType = r.getString(6);
        it.rule = r.getString(7);
        it.status = r.getString(8);
        it.leaf = r.getInt(9) != 0;
        it.showZero = r.getInt(10) != 0;
        it.lineNumber = r.getInt(11);
        out.push_back(std::move(it));
    }
    return out;
}

// One timestamp serves as created_at and updated_at for the template and for every item. The
// template's status is written as 1, while each item keeps its own status.
int64_t insertTemplate(db::Connection& c, int64_t eid, const StandardTemplate& t) {
    int64_t now = nowMillis();
    int64_t id = c.insert(
        "INSERT INTO books_report_templates (enterprise_id, template_code, template_name, "
        "template_type, description, status, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 1, "
        "?, ?)",
        {eid, t.code, t.name, t.type, t.description, now, now});
    for (const auto& it : t.items)
        c.exec(
            "INSERT INTO books_report_items (enterprise_id, template_id, item_code, item_name, "
            "parent_code, item_level, data_type, formula_type, calculation_rule, status, is_leaf, "
            "is_show_zero, line_number, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?)",
            {eid, id, it.code, it.name, it.parentCode, it.level, it.dataType, it.formulaType,
             it.rule, it.status, int64_t(it.leaf), int64_t(it.showZero), it.lineNumber, now, now});
    return id;
}

void ensureStandardTemplates(db::Database& db, int64_t eid) {
    // This check runs outside the transaction, so two first requests can both pass it; the
    // transaction below settles which one writes.
    if (!db.query("SELECT 1 FROM books_template_init WHERE enterprise_id = ?", {eid}).empty())
        return;
    try {
        db.transaction([&](db::Connection& c) {
            // The marker is written before any template. When two requests race, the second one's
            // marker insert raises the unique violation caught below before it writes any
            // template.
            c.exec("INSERT INTO books_template_init (enterprise_id, created_at) VALUES (?, ?)",
                   {eid, nowMillis()});
            for (const auto& t : standardTemplates()) {
                // An enterprise that made a template of the same code keeps its own.
                if (templateByCode(c, eid, t.code)) continue;
                // Items keep the line numbers given by standardTemplates.
                insertTemplate(c, eid, t);
            }
        });
    } catch (const db::DbError& e) {
        if (!e.isUniqueViolation()) throw;  // another request did it first
    }
}

}  // namespace korvex::books
