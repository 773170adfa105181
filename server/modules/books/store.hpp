// Reading the books of one enterprise from the accounting tables, and the
// report templates of this module. Every query is bound to the enterprise.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "db/database.hpp"
#include "modules/books/ledger.hpp"
#include "modules/books/report.hpp"
#include "modules/books/standard_templates.hpp"

namespace korvex::books {

// The chart and the periods, without figures.
Books loadChart(db::Connection& c, int64_t enterpriseId);
// Adds the stored balances of periods [from, to] (indexes into books.periods()):
// of every leaf, or of the given subjects (indexes into books.subjects()) only.
// The figures of a subject are complete when its whole subtree is given.
void loadRows(db::Connection& c, int64_t enterpriseId, Books& books, size_t from, size_t to,
              const std::vector<size_t>* subjects = nullptr);
// loadRows for everything figures(from, to) reads, and with yearMeasures also
// what the year measures of `to` read (see Books::rowsNeeded).
void loadFor(db::Connection& c, int64_t enterpriseId, Books& books, size_t from, size_t to,
             bool yearMeasures = true);

struct TemplateRow {
    int64_t id = 0;
    std::string code, name, type, description;
    int64_t status = 1;
};
std::optional<TemplateRow> templateByCode(db::Connection& c, int64_t enterpriseId,
                                          const std::string& code);
std::vector<ReportItem> loadItems(db::Connection& c, int64_t enterpriseId, int64_t templateId);

// Writes one template with its items; returns its id.
int64_t insertTemplate(db::Connection& c, int64_t enterpriseId, const StandardTemplate& t);
// Gives the enterprise the standard templates the first time it asks for
// templates (never again, so deleted ones stay deleted).
void ensureStandardTemplates(db::Database& db, int64_t enterpriseId);

}  // namespace korvex::books
