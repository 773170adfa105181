// The books of one enterprise as the accounting module declares them: its
// chart, its periods and the per-period leaf balances that posting keeps,
// read through accounting's declared reads into the pure Books arithmetic.
// A Books starts without figures; each operation loads only the balance rows
// it reads (a statement its periods, one subject's ledger its subtree).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "modules/books/ledger.hpp"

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

// The ids of subjects given by index.
std::vector<int64_t> subjectIds(const Books& books, const std::vector<size_t>& subjects);

// Lookups that refuse (inside a domain operation, see common/refusal.hpp):
// a period code the books do not hold is invalid input ("<label>“code”不存在");
// a subject id they do not hold is not found.
size_t periodOrRefuse(const Books& books, const std::string& code, const char* label = "会计期间");
size_t subjectOrRefuse(const Books& books, int64_t id);

}  // namespace korvex::books
