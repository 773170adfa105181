// acc_subjects: the chart.
#include "common/text.hpp"
#include "modules/accounting/store.hpp"

namespace korvex::accounting {

namespace {

// Base query for one enterprise's subjects. Callers append " AND ..." conditions to it. Its column
// order is the order firstRow reads by position.
constexpr const char* kRowSelect =
    "SELECT id, code, name, subject_type, direction, parent_id, level, enabled FROM acc_subjects "
    "WHERE enterprise_id = ?";

// Only the first row is used, and an empty result gives nullopt. parent_id is read as optional, so
// a top-level subject gets no parent. enabled is true for any nonzero value.
std::optional<SubjectRow> firstRow(const db::Result& r) {
    if (r.empty()) return std::nullopt;
    const auto& row = r.rows[0];
    return SubjectRow{row.getInt(0),    row.getString(1), row.getString(2),   row.getString(3),
                      row.getString(4), row.optInt(5),    int(row.getInt(6)), row.getInt(7) != 0};
}

// True when the query returns at least one row. Callers add LIMIT 1 because only existence
// matters.
bool any(db::Connection& c, const char* sql, const std::vector<db::Value>& params) {
    return !c.query(sql, params).empty();
}

// The parent join is a LEFT JOIN limited to the same enterprise, so top-level subjects are still
// listed, with a null parent code. listSubjects filters on p.code through this join.
constexpr const char* kViewSelect =
    "SELECT s.id, s.code, s.name, s.level, p.code, s.subject_type, s.direction, s.is_leaf, "
    "s.enabled, s.sort_order, s.created_at, s.parent_id FROM acc_subjects s LEFT JOIN "
    "acc_subjects p ON p.id = s.parent_id AND p.enterprise_id = s.enterprise_id WHERE "
    "s.enterprise_id = ?";

// Reads by position in kViewSelect's column order. parentCode and parentId stay empty for a
// top-level subject.
SubjectView viewOf(const db::Row& r) {
    SubjectView v;
    v.id = r.getInt(0);
    v.code = r.getString(1);
    v.name = r.getString(2);
    v.level = r.getInt(3);
    v.parentCode = r.optString(4);
    v.type = r.getString(5);
    v.direction = r.getString(6);
    v.leaf = r.getInt(7) != 0;
    v.enabled = r.getInt(8) != 0;
    v.sortOrder = r.getInt(9);
    v.createdAt = r.getInt(10);
    v.parentId = r.optInt(11);
    return v;
}

// An empty optional becomes SQL NULL, so a subject with no parent is stored with a NULL parent_id.
db::Value optionalId(const std::optional<int64_t>& id) {
    return id ? db::Value(*id) : db::null();
}

}  // namespace

// Loads every subject of the enterprise in one query, keyed by id, so callers can look subjects up
// without querying again. is_leaf and enabled become bools.
std::map<int64_t, SubjectFacts> subjectFacts(db::Connection& c, int64_t ent) {
    std::map<int64_t, SubjectFacts> out;
    for (const auto& r :
         c.query(
              "SELECT id, code, name, is_leaf, enabled FROM acc_subjects WHERE enterprise_id = ?",
              {ent})
             .rows)
        out[r.getInt(0)] = {r.getString(1), r.getString(2), r.getInt(3) != 0, r.getInt(4) != 0};
    return out;
}

// The enterprise condition in kRowSelect comes first, so an id that belongs to another enterprise
// gives nullopt.
std::optional<SubjectRow> subjectById(db::Connection& c, int64_t ent, int64_t id) {
    return firstRow(c.query(std::string(kRowSelect) + " AND id = ?", {ent, id}));
}

std::optional<SubjectRow> subjectByCode(db::Connection& c, int64_t ent, const std::string& code) {
    return firstRow(c.query(std::string(kRowSelect) + " AND code = ?", {ent, code}));
}

bool hasSubjects(db::Connection& c, int64_t ent) {
    return any(c, "SELECT 1 FROM acc_subjects WHERE enterprise_id = ? LIMIT 1", {ent});
}

// Only direct children count, because the match is on parent_id.
bool subjectHasChildren(db::Connection& c, int64_t ent, int64_t id) {
    return any(c, "SELECT 1 FROM acc_subjects WHERE enterprise_id = ? AND parent_id = ? LIMIT 1",
               {ent, id});
}

// Any voucher line that names the subject counts, whatever that voucher's status.
bool subjectHasLines(db::Connection& c, int64_t ent, int64_t id) {
    return any(c,
               "SELECT 1 FROM acc_voucher_lines WHERE enterprise_id = ? AND subject_id = ? LIMIT 1",
               {ent, id});
}

// Balance rows whose opening, debit and credit are all zero do not count. A subject with only such
// rows answers false, and deleteSubjectRows removes those rows with it.
bool subjectHasBalances(db::Connection& c, int64_t ent, int64_t id) {
    return any(c,
               "SELECT 1 FROM acc_subject_period_balances WHERE enterprise_id = ? AND "
               "subject_id = ? AND (opening <> 0 OR debit <> 0 OR credit <> 0) LIMIT 1",
               {ent, id});
}

// Direct children only, in no set order, since the query has no ORDER BY.
std::vector<std::string> childCodes(db::Connection& c, int64_t ent, int64_t parentId) {
    std::vector<std::string> out;
    for (const auto& r :
         c.query("SELECT code FROM acc_subjects WHERE enterprise_id = ? AND parent_id = ?",
                 {ent, parentId})
             .rows)
        out.push_back(r.getString(0));
    return out;
}

// Every subject of the enterprise becomes one node keyed by id. Top-level subjects get an empty
// parent.
std::map<int64_t, TreeNode> subjectTree(db::Connection& c, int64_t ent) {
    std::map<int64_t, TreeNode> tree;
    for (const auto& r :
         c.query("SELECT id, parent_id, level FROM acc_subjects WHERE enterprise_id = ?", {ent})
             .rows)
        tree[r.getInt(0)] = TreeNode{r.getInt(0), r.optInt(1), int(r.getInt(2))};
    return tree;
}

// Returns the new row's id from c.insert. Booleans are stored as 0 or 1.
int64_t insertSubject(db::Connection& c, int64_t ent, const SubjectRecord& s) {
    return c.insert(
        "INSERT INTO acc_subjects (enterprise_id, code, name, parent_id, level, subject_type, "
        "direction, is_leaf, enabled, sort_order, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?)",
        {ent, s.code, s.name, optionalId(s.parentId), int64_t(s.level), s.type, s.direction,
         int64_t(s.leaf ? 1 : 0), int64_t(s.enabled ? 1 : 0), s.sortOrder, s.createdAt});
}

// is_leaf, sort_order and created_at are left as they are. is_leaf is recomputed separately by
// refreshLeaf.
void updateSubjectRow(db::Connection& c, int64_t ent, int64_t id, const SubjectRecord& s) {
    c.exec(
        "UPDATE acc_subjects SET code = ?, name = ?, parent_id = ?, level = ?, subject_type = ?, "
        "direction = ?, enabled = ? WHERE enterprise_id = ? AND id = ?",
        {s.code, s.name, optionalId(s.parentId), int64_t(s.level), s.type, s.direction,
         int64_t(s.enabled ? 1 : 0), ent, id});
}

// Swaps a leading oldCode for newCode; SUBSTR is 1-based, so oldCode.size() + 1 starts just after
// the prefix. Example: oldCode "1001", newCode "2201", code "100101" gives "2201" || "01" =
// "220101". likeEscape makes % and _ in oldCode match literally. The level shift and the type are
// applied even when the code does not start with oldCode.
void followAncestor(db::Connection& c, int64_t ent, int64_t id, const std::string& oldCode,
                    const std::string& newCode, int levelDelta, const std::string& type) {
    c.exec(
        "UPDATE acc_subjects SET code = CASE WHEN code LIKE ? ESCAPE '\\' THEN ? || SUBSTR(code, "
        "?) ELSE code END, level = level + ?, subject_type = ? WHERE enterprise_id = ? AND id = ?",
        {likeEscape(oldCode) + "%", newCode, int64_t(oldCode.size() + 1), int64_t(levelDelta), type,
         ent, id});
}

// Sets is_leaf to 0 when at least one row names this subject as parent, otherwise to 1. Run it for
// any subject whose set of children may have changed.
void refreshLeaf(db::Connection& c, int64_t ent, int64_t id) {
    c.exec(
        "UPDATE acc_subjects SET is_leaf = CASE WHEN EXISTS (SELECT 1 FROM acc_subjects ch WHERE "
        "ch.enterprise_id = acc_subjects.enterprise_id AND ch.parent_id = acc_subjects.id) THEN 0 "
        "ELSE 1 END WHERE enterprise_id = ? AND id = ?",
        {ent, id});
}

// Removes the subject's balance rows first, then the subject itself. It makes no checks of its own
// about children or lines.
void deleteSubjectRows(db::Connection& c, int64_t ent, int64_t id) {
    c.exec("DELETE FROM acc_subject_period_balances WHERE enterprise_id = ? AND subject_id = ?",
           {ent, id});
    c.exec("DELETE FROM acc_subjects WHERE enterprise_id = ? AND id = ?", {ent, id});
}

// Each condition appends its SQL and its parameter together, so the parameters stay in placeholder
// order after the leading enterprise id.
std::vector<SubjectView> listSubjects(db::Database& db, int64_t ent, const SubjectFilter& f) {
    std::string sql = kViewSelect;
    std::vector<db::Value> params{ent};
    if (f.type) {
        sql += " AND s.subject_type = ?";
        params.emplace_back(*f.type);
    }
    if (f.enabled) {
        sql += " AND s.enabled = ?";
        params.emplace_back(int64_t(*f.enabled ? 1 : 0));
    }
    if (f.codePrefix) {
        sql += " AND s.code LIKE ? ESCAPE '\\'";
        params.emplace_back(likeEscape(*f.codePrefix) + "%");
    }
    if (f.nameContains) {
        sql += " AND s.name LIKE ? ESCAPE '\\'";
        params.emplace_back(likeContains(*f.nameContains));
    }
    if (f.parentCode) {
        // "0" selects top-level subjects. Any other value is matched against the parent's code
        // through the LEFT JOIN.
        if (*f.parentCode == "0") {
            sql += " AND s.parent_id IS NULL";
        } else {
            sql += " AND p.code = ?";
            params.emplace_back(*f.parentCode);
        }
    }
    if (f.direction) {
        sql += " AND s.direction = ?";
        params.emplace_back(*f.direction);
    }
    sql += " ORDER BY s.code";
    std::vector<SubjectView> out;
    for (const auto& r : db.query(sql, params).rows) out.push_back(viewOf(r));
    return out;
}

// Reuses the list's query and mapping. An id outside the enterprise gives nullopt.
std::optional<SubjectView> subjectView(db::Database& db, int64_t ent, int64_t id) {
    auto r = db.query(std::string(kViewSelect) + " AND s.id = ?", {ent, id});
    if (r.empty()) return std::nullopt;
    return viewOf(r.rows[0]);
}

}  // namespace korvex::accounting
