/*
 * Holds the SQL for report templates, their items and the standard-template marker, with every
 * statement filtered by enterprise id. Template reads share one column list and one row converter;
 * item reads convert rows field by field in line order. Callers supply the Connection and decide
 * the transaction. deleteTemplate and insertStandardTemplate issue several statements that stay
 * consistent together only when run inside one transaction. Results are new ids, changed-row
 * counts or presence flags, and database errors pass through unchanged.
 */
#include "common/text.hpp"
#include "common/time.hpp"
#include "modules/books/store.hpp"

namespace korvex::books::store {

namespace {

// The column order here must match the positions read in templateOf.
const char* kTemplateColumns =
    "SELECT id, template_code, template_name, template_type, description, status";

// Reads by position: id, code, name, type, description, status.
Template templateOf(const db::Row& r) {
    return Template{r.getInt(0),    r.getString(1), r.getString(2),
                    r.getString(3), r.getString(4), r.getInt(5)};
}

}  // namespace

TemplatePage templates(db::Connection& c, int64_t eid,
                       const std::optional<std::string>& nameContains, int64_t limit,
                       int64_t offset) {
    // The same FROM/WHERE text feeds both the count query and the page query, so total counts
    // every match rather than just the current page.
    std::string where = " FROM books_report_templates WHERE enterprise_id = ?";
    std::vector<db::Value> params{eid};
    if (nameContains) {
        where += " AND template_name LIKE ? ESCAPE '\\'";
        params.push_back(likeContains(*nameContains));
    }
    TemplatePage page;
    // The count runs before limit and offset are pushed, so its parameters match its placeholders.
    // COUNT(*) yields exactly one row.
    page.total = c.query("SELECT COUNT(*)" + where, params).rows[0].getInt(0);
    // Pushed in placeholder order: LIMIT first, then OFFSET.
    params.push_back(limit);
    params.push_back(offset);
    for (const auto& r :
         c.query(kTemplateColumns + where + " ORDER BY id LIMIT ? OFFSET ?", params).rows)
        page.rows.push_back(templateOf(r));
    return page;
}

std::optional<Template> templateByCode(db::Connection& c, int64_t eid, const std::string& code) {
    // The explicit std::string is needed because adding two const char* pointers does not compile.
    // In templates() the right-hand operand is already a std::string.
    auto r = c.query(std::string(kTemplateColumns) +
                         " FROM books_report_templates WHERE enterprise_id = ? AND "
                         "template_code = ?",
                     {eid, code});
    if (r.empty()) return std::nullopt;
    return templateOf(r.rows[0]);
}

bool templateExists(db::Connection& c, int64_t eid, int64_t id) {
    return !c.query("SELECT 1 FROM books_report_templates WHERE id = ? AND enterprise_id = ?",
                    {id, eid})
                .empty();
}

int64_t insertTemplate(db::Connection& c, int64_t eid, const Template& t) {
    int64_t now = nowMillis();
    return c.insert(
        "INSERT INTO books_report_templates (enterprise_id, template_code, template_name, "
        "template_type, description, status, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, "
        "?, ?)",
        {eid, t.code, t.name, t.type, t.description, t.status, now, now});
}

// Rewrites code, name, type, description and status together. The count is 0 when the id does not
// belong to this enterprise.
int64_t updateTemplate(db::Connection& c, int64_t eid, const Template& t) {
    return c.exec(
        "UPDATE books_report_templates SET template_name = ?, template_code = ?, "
        "template_type = ?, description = ?, status = ?, updated_at = ? WHERE id = ? AND "
        "enterprise_id = ?",
        {t.name, t.code, t.type, t.description, t.status, nowMillis(), t.id, eid});
}

int64_t deleteTemplate(db::Connection& c, int64_t eid, int64_t id) {
    // Items are deleted first, then the template. The returned count comes from the template
    // delete alone.
    c.exec("DELETE FROM books_report_items WHERE template_id = ? AND enterprise_id = ?", {id, eid});
    return c.exec("DELETE FROM books_report_templates WHERE id = ? AND enterprise_id = ?",
                  {id, eid});
}

std::vector<ReportItem> items(db::Connection& c, int64_t eid, int64_t templateId) {
    std::vector<ReportItem> out;
    // Ties on line_number fall back to id, so the order is deterministic.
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

std::optional<int64_t> templateOfItem(db::Connection& c, int64_t eid, int64_t itemId) {
    auto r =
        c.query("SELECT template_id FROM books_report_items WHERE id = ? AND enterprise_id = ?",
                {itemId, eid});
    if (r.empty()) return std::nullopt;
    return r.rows[0].getInt(0);
}

bool itemCodeExists(db::Connection& c, int64_t eid, int64_t templateId, const std::string& code) {
    return !c.query(
                 "SELECT 1 FROM books_report_items WHERE enterprise_id = ? AND template_id = ? "
                 "AND item_code = ?",
                 {eid, templateId, code})
                .empty();
}

int64_t nextLineNumber(db::Connection& c, int64_t eid, int64_t templateId) {
    // COALESCE makes an empty template start at 1; a template whose highest line is 7 gets 8.
    return c
        .query(
            "SELECT COALESCE(MAX(line_number), 0) + 1 FROM books_report_items WHERE "
            "enterprise_id = ? AND template_id = ?",
            {eid, templateId})
        .rows[0]
        .getInt(0);
}

// The caller supplies lineNumber. The two booleans are bound as 0 or 1.
int64_t insertItem(db::Connection& c, int64_t eid, int64_t templateId, const ReportItem& it) {
    int64_t now = nowMillis();
    return c.insert(
        "INSERT INTO books_report_items (enterprise_id, template_id, item_code, item_name, "
        "parent_code, item_level, data_type, formula_type, calculation_rule, status, is_leaf, "
        "is_show_zero, line_number, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?)",
        {eid, templateId, it.code, it.name, it.parentCode, it.level, it.dataType, it.formulaType,
         it.rule, it.status, int64_t(it.leaf), int64_t(it.showZero), it.lineNumber, now, now});
}

// line_number is not in the SET list, so an edit never moves an item. The template_id condition
// means an item of another template is left untouched and the result is 0.
int64_t updateItem(db::Connection& c, int64_t eid, int64_t templateId, const ReportItem& it) {
    return c.exec(
        "UPDATE books_report_items SET item_code = ?, item_name = ?, parent_code = ?, "
        "item_level = ?, data_type = ?, formula_type = ?, calculation_rule = ?, status = ?, "
        "is_leaf = ?, is_show_zero = ?, updated_at = ? WHERE id = ? AND enterprise_id = ? AND "
        "template_id = ?",
        {it.code, it.name, it.parentCode, it.level, it.dataType, it.formulaType, it.rule, it.status,
         int64_t(it.leaf), int64_t(it.showZero), nowMillis(), it.id, eid, templateId});
}

int64_t deleteItem(db::Connection& c, int64_t eid, int64_t id) {
    return c.exec("DELETE FROM books_report_items WHERE id = ? AND enterprise_id = ?", {id, eid});
}

int64_t insertStandardTemplate(db::Connection& c, int64_t eid, const StandardTemplate& t) {
    // insertTemplate ignores the id 0 given here, and the status is set to 1.
    int64_t id = insertTemplate(c, eid, Template{0, t.code, t.name, t.type, t.description, 1});
    // Items are inserted in vector order with the line numbers they already carry.
    for (const auto& it : t.items) insertItem(c, eid, id, it);
    return id;
}

bool standardTemplatesGiven(db::Connection& c, int64_t eid) {
    return !c.query("SELECT 1 FROM books_template_init WHERE enterprise_id = ?", {eid}).empty();
}

// A second call for the same enterprise raises a unique violation. ensureStandardTemplates relies
// on this to detect a concurrent first run.
void markStandardTemplatesGiven(db::Connection& c, int64_t eid) {
    c.exec("INSERT INTO books_template_init (enterprise_id, created_at) VALUES (?, ?)",
           {eid, nowMillis()});
}

}  // namespace korvex::books::store
