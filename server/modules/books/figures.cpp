/*
 * Reads one enterprise's chart, periods and stored leaf balances through accounting's reads into a
 * Books value. loadChart builds the Books without figures. loadRows or loadFor then add balance
 * rows for a range of period indexes, optionally only for given subject indexes. The two lookups
 * turn a missing period code or subject id into a refusal inside the calling operation.
 */
#include "modules/books/figures.hpp"

#include "common/refusal.hpp"
#include "modules/accounting/reads.hpp"

namespace korvex::books {

namespace reads = accounting::reads;

Books loadChart(db::Connection& c, int64_t eid) {
    return Books(reads::subjects(c, eid), reads::periods(c, eid));
}

std::vector<int64_t> subjectIds(const Books& books, const std::vector<size_t>& subjects) {
    std::vector<int64_t> ids;
    ids.reserve(subjects.size());
    for (size_t s : subjects) ids.push_back(books.subjects()[s].id);
    return ids;
}

size_t periodOrRefuse(const Books& books, const std::string& code, const char* label) {
    auto p = books.periodIndexByCode(code);
    if (!p) refuseInvalid(std::string(label) + "“" + code + "”不存在");
    return *p;
}

size_t subjectOrRefuse(const Books& books, int64_t id) {
    auto s = books.subjectIndexById(id);
    if (!s) refuseNotFound("科目不存在");
    return *s;
}

void loadRows(db::Connection& c, int64_t eid, Books& books, size_t from, size_t to,
              const std::vector<size_t>* subjects) {
    const auto& ps = books.periods();
    // An empty book, a reversed range or an end past the last period loads nothing rather than
    // failing. An explicitly empty subject list also returns here, so an empty id list never
    // reaches reads::balances.
    if (ps.empty() || from > to || to >= ps.size()) return;
    if (subjects && subjects->empty()) return;
    std::vector<int64_t> periodIds;
    for (size_t p = from; p <= to; ++p) periodIds.push_back(ps[p].id);
    std::vector<int64_t> ids;
    if (subjects) ids = subjectIds(books, *subjects);
    for (const auto& r : reads::balances(c, eid, periodIds, subjects ? &ids : nullptr))
        books.addRow({r.periodId, r.subjectId, r.opening, r.debit, r.credit});
}

void loadFor(db::Connection& c, int64_t eid, Books& books, size_t from, size_t to,
             bool yearMeasures) {
    // rowsNeeded widens [from, to] to the periods that figures, and optionally the year measures
    // of `to`, will read. Every leaf of that widened range is then loaded, with no subject filter.
    auto [lo, hi] = books.rowsNeeded(from, to, yearMeasures);
    loadRows(c, eid, books, lo, hi);
}

}  // namespace korvex::books
