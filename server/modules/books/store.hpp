// The SQL of this module's own tables: report templates
// (books_report_templates), their items (books_report_items) and the
// marker of enterprises given the standard templates (books_template_init).
// Nothing else: no rules, no refusals. Every statement is bound to the
// enterprise; a database error (a unique code taken) passes to the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "modules/books/report.hpp"
#include "modules/books/standard_templates.hpp"

namespace korvex::books::store {

struct Template {
    int64_t id = 0;
    std::string code, name, type, description;
    int64_t status = 1;  // 1 enabled, 0 disabled
};

struct TemplatePage {
    std::vector<Template> rows;
    int64_t total = 0;
};
// Templates in id order, those whose name contains the text when given.
TemplatePage templates(db::Connection& c, int64_t enterpriseId,
                       const std::optional<std::string>& nameContains, int64_t limit,
                       int64_t offset);
std::optional<Template> templateByCode(db::Connection& c, int64_t enterpriseId,
                                       const std::string& code);
bool templateExists(db::Connection& c, int64_t enterpriseId, int64_t id);
// The new template's id (the id of `t` is not read).
int64_t insertTemplate(db::Connection& c, int64_t enterpriseId, const Template& t);
// Rows changed (0: no such template).
int64_t updateTemplate(db::Connection& c, int64_t enterpriseId, const Template& t);
// Deletes the template with its items; rows of templates deleted (0 or 1).
int64_t deleteTemplate(db::Connection& c, int64_t enterpriseId, int64_t id);

// A template's items in line order.
std::vector<ReportItem> items(db::Connection& c, int64_t enterpriseId, int64_t templateId);
// The template an item belongs to.
std::optional<int64_t> templateOfItem(db::Connection& c, int64_t enterpriseId, int64_t itemId);
bool itemCodeExists(db::Connection& c, int64_t enterpriseId, int64_t templateId,
                    const std::string& code);
// The line number after the template's last.
int64_t nextLineNumber(db::Connection& c, int64_t enterpriseId, int64_t templateId);
// The new item's id; its line number is item.lineNumber.
int64_t insertItem(db::Connection& c, int64_t enterpriseId, int64_t templateId,
                   const ReportItem& item);
// Everything but the line number, of the item with item.id in the template;
// rows changed (0: no such item there).
int64_t updateItem(db::Connection& c, int64_t enterpriseId, int64_t templateId,
                   const ReportItem& item);
int64_t deleteItem(db::Connection& c, int64_t enterpriseId, int64_t id);

// Writes a standard template with its items; returns its id.
int64_t insertStandardTemplate(db::Connection& c, int64_t enterpriseId, const StandardTemplate& t);
// Whether the enterprise was given the standard templates, and the marker
// that it was (a unique violation when another request marked it first).
bool standardTemplatesGiven(db::Connection& c, int64_t enterpriseId);
void markStandardTemplatesGiven(db::Connection& c, int64_t enterpriseId);

}  // namespace korvex::books::store
