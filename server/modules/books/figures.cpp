#include "modules/books/figures.hpp"

#include "common/refusal.hpp"
#include "modules/accounting/reads.hpp"

namespace korvex::books {

namespace reads = accounting::reads;

Books loadChart(db::Connection& c, int64_t eid) {
    std::vector<Subject> subjects;
    for (auto& r : reads::subjects(c, eid)) {
        Subject s;
        s.id = r.id;
        s.code = std::move(r.code);
        s.name = std::move(r.name);
        s.parentId = r.parentId.value_or(0);
        s.level = r.level;
        s.creditSide = r.creditSide;
        s.leaf = r.leaf;
        s.enabled = r.enabled;
        s.type = std::move(r.type);
        subjects.push_back(std::move(s));
    }
    std::vector<Period> periods;
    for (auto& r : reads::periods(c, eid)) {
        Period p;
        p.id = r.id;
        p.code = std::move(r.code);
        p.year = r.year;
        p.month = r.month;
        p.closed = r.closed;
        p.current = r.current;
        p.closedAt = r.closedAt;
        p.start = r.start;
        p.end = r.end;
        periods.push_back(std::move(p));
    }
    return Books(std::move(subjects), std::move(periods));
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
    auto [lo, hi] = books.rowsNeeded(from, to, yearMeasures);
    loadRows(c, eid, books, lo, hi);
}

}  // namespace korvex::books
