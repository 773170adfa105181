// Report templates and their items: listing, editing and deleting them, and
// the standard templates every enterprise gets once. Plain values in, a
// value or a refusal out; no HTTP.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/refusal.hpp"
#include "db/database.hpp"
#include "modules/books/report.hpp"
#include "modules/books/store.hpp"

namespace korvex::books {

// Gives the enterprise the standard templates the first time it asks for
// templates (never again, so deleted ones stay deleted; a template of the
// same code the enterprise made itself is kept).
void ensureStandardTemplates(db::Database& db, int64_t enterpriseId);
// The demo's part: the marker and the standard templates, in its transaction.
void seedStandardTemplates(db::Connection& c, int64_t enterpriseId);

Outcome<store::TemplatePage> listTemplates(db::Database& db, int64_t enterpriseId,
                                           const std::optional<std::string>& nameContains,
                                           int64_t pageSize, int64_t offset);

// A template as the page sends it. Texts trimmed and blank ones left out,
// except the description, which is kept as typed.
struct TemplateInput {
    std::optional<int64_t> templateId;  // an update names the template
    std::optional<std::string> name, code, type;
    std::optional<std::string> description;
    std::optional<bool> enabled;  // none: enabled
};
// Refuses a missing name, code or type and a type or length out of bounds
// (invalid), an unknown template (not found), a code the enterprise already
// uses (conflict). Answers the template's id.
Outcome<int64_t> saveTemplate(db::Database& db, int64_t enterpriseId, const TemplateInput& in,
                              bool update);
// Deletes the template with its items.
Outcome<void> deleteTemplate(db::Database& db, int64_t enterpriseId, int64_t id);

// A template's items in line order (none without a template id).
Outcome<std::vector<ReportItem>> listItems(db::Database& db, int64_t enterpriseId,
                                           std::optional<int64_t> templateId);
// An item and the template it belongs to.
Outcome<std::pair<ReportItem, int64_t>> itemDetail(db::Database& db, int64_t enterpriseId,
                                                   int64_t id);

struct ItemInput {
    std::optional<int64_t> itemId;  // an update names the item
    std::optional<int64_t> templateId;
    std::optional<std::string> code, name, parentCode, level, dataType, formulaType;
    std::optional<std::string> rule;  // the formula, as typed
    std::optional<bool> enabled, leaf, showZero;
};
// Checks the fields (level 1-4, the data and calculation types, a formula
// that parses unless the item sums its children, a parent that exists in the
// template and is not the item). A new item goes last. Answers its id.
Outcome<int64_t> saveItem(db::Database& db, int64_t enterpriseId, const ItemInput& in, bool update);
Outcome<void> deleteItem(db::Database& db, int64_t enterpriseId, int64_t id);

}  // namespace korvex::books
