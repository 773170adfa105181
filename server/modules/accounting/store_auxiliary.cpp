// acc_aux_types and acc_aux_items: auxiliary accounting.
#include "common/local_time.hpp"
#include "common/text.hpp"
#include "common/time.hpp"
#include "modules/accounting/store.hpp"

namespace korvex::accounting {

namespace {

// Returns true when the query yields at least one row. The callers pass SELECT 1 queries, so only
// whether the result is empty matters, not the columns.
bool any(db::Connection& c, const char* sql, const std::vector<db::Value>& params) {
    return !c.query(sql, params).empty();
}

// Builds a WHERE clause and its positional parameters together. Each condition must carry exactly
// one '?', so that the text and the params stay in the same order when they are bound.
struct Where {
    std::string text;
    std::vector<db::Value> params;
    // Appends the condition text exactly as given, so it must begin with " AND " to follow the
    // initial clause that the caller sets.
    void add(const char* condition, db::Value v) {
        text += condition;
        params.push_back(std::move(v));
    }
};

// A page of `select + from + where + order`, and the total over `from + where`.
template <class View, class Of>
std::vector<View> pageOf(db::Database& db, const std::string& select, const std::string& from,
                         const Where& w, const char* order, const kit::Page& page, int64_t& total,
                         Of viewOf) {
    // The total counts over from + where only, without the order or the paging. For example, a
    // page of 20 taken from 57 matching rows still reports 57. Reading rows[0] works because
    // COUNT(*) always returns one row.
    total = db.query("SELECT COUNT(*)" + from + w.text, w.params).rows[0].getInt(0);
    std::string sql = select + from + w.text + order;
    auto params = w.params;
    // With page.all set, the whole filtered set is returned. Otherwise the size and page.offset()
    // are appended after the filter parameters, which matches the order of their placeholders at
    // the end of the SQL.
    if (!page.all) {
        sql += " LIMIT ? OFFSET ?";
        params.emplace_back(page.size);
        params.emplace_back(page.offset());
    }
    std::vector<View> out;
    for (const auto& r : db.query(sql, params).rows) out.push_back(viewOf(r));
    return out;
}

// ---- Categories ----

constexpr const char* kTypeSelect = "SELECT id, type_name, type_code, created_at";
// Begins with a space so it can be joined straight after the select text and before the where
// text.
constexpr const char* kTypeFrom = " FROM acc_aux_types";

// The positions follow kTypeSelect, so the second and third values are type_name and then
// type_code. Reordering the select changes which value lands in each field.
AuxTypeView typeOf(const db::Row& r) {
    return {r.getInt(0), r.getString(1), r.getString(2), r.getInt(3)};
}

// ---- Items ----

constexpr const char* kItemSelect =
    "SELECT i.id, i.type_id, t.type_name, i.item_code, i.item_name, i.status, i.created_date, "
    "i.created_at";
// The join also matches enterprise_id, so an item only appears with a type from its own
// enterprise. Because this is an inner join, an item whose type row is missing drops out of both
// lists and single reads.
constexpr const char* kItemFrom =
    " FROM acc_aux_items i JOIN acc_aux_types t ON t.id = i.type_id AND t.enterprise_id = "
    "i.enterprise_id";

AuxItemView itemOf(const db::Row& r) {
    AuxItemView v;
    v.id = r.getInt(0);
    v.typeId = r.getInt(1);
    v.typeName = r.getString(2);
    v.code = r.getString(3);
    v.name = r.getString(4);
    v.status = r.getInt(5);
    // When created_date is NULL, the day falls back to the first 10 characters of localDateTime
    // for created_at.
    v.createdDay = r.isNull(6) ? localDateTime(r.getInt(7)).substr(0, 10) : r.getString(6);
    return v;
}

// A missing date binds SQL NULL, which itemOf later replaces with the day taken from created_at.
db::Value optionalDay(const std::optional<BusinessDate>& d) {
    return d ? db::Value(d->toString()) : db::null();
}

}  // namespace

bool auxTypeExists(db::Connection& c, int64_t ent, int64_t typeId) {
    return any(c, "SELECT 1 FROM acc_aux_types WHERE enterprise_id = ? AND id = ?", {ent, typeId});
}

bool auxTypeHasItems(db::Connection& c, int64_t ent, int64_t typeId) {
    // LIMIT 1 stops at the first matching item, since only its presence is needed.
    return any(c, "SELECT 1 FROM acc_aux_items WHERE enterprise_id = ? AND type_id = ? LIMIT 1",
               {ent, typeId});
}

int64_t insertAuxType(db::Connection& c, int64_t ent, const std::string& code,
                      const std::string& name) {
    // created_at is stamped from nowMillis() here rather than taken from the caller. The id of the
    // new row is whatever c.insert returns.
    return c.insert(
        "INSERT INTO acc_aux_types (enterprise_id, type_code, type_name, created_at) VALUES (?, "
        "?, ?, ?)",
        {ent, code, name, nowMillis()});
}

bool updateAuxTypeRow(db::Connection& c, int64_t ent, int64_t id, const std::string& code,
                      const std::string& name) {
    // Returns true only when a row matched both the enterprise and the id, so an id that belongs
    // to another enterprise reads as not found.
    return c.exec(
               "UPDATE acc_aux_types SET type_code = ?, type_name = ? WHERE enterprise_id = ? AND "
               "id = ?",
               {code, name, ent, id}) > 0;
}

// Deletes the type without checking for items. That check is auxTypeHasItems, which this function
// does not call.
void deleteAuxTypeRow(db::Connection& c, int64_t ent, int64_t id) {
    c.exec("DELETE FROM acc_aux_types WHERE enterprise_id = ? AND id = ?", {ent, id});
}

bool auxItemExists(db::Connection& c, int64_t ent, int64_t itemId) {
    return any(c, "SELECT 1 FROM acc_aux_items WHERE enterprise_id = ? AND id = ?", {ent, itemId});
}

// Returns nullopt when the item is missing, which keeps that case apart from every real type id.
std::optional<int64_t> auxItemType(db::Connection& c, int64_t ent, int64_t itemId) {
    auto r = c.query("SELECT type_id FROM acc_aux_items WHERE enterprise_id = ? AND id = ?",
                     {ent, itemId});
    if (r.empty()) return std::nullopt;
    return r.rows[0].getInt(0);
}

std::optional<std::string> auxItemLabel(db::Connection& c, int64_t ent, int64_t itemId) {
    auto r =
        c.query("SELECT item_code, item_name FROM acc_aux_items WHERE enterprise_id = ? AND id = ?",
                {ent, itemId});
    if (r.empty()) return std::nullopt;
    // Joins the code and the name with one space. For example, code "01" and name "Cash" give "01
    // Cash".
    return r.rows[0].getString(0) + " " + r.rows[0].getString(1);
}

// An item counts as in use as soon as any voucher line refers to it, whatever the status of that
// voucher.
bool auxItemInUse(db::Connection& c, int64_t ent, int64_t itemId) {
    return any(c,
               "SELECT 1 FROM acc_voucher_lines WHERE enterprise_id = ? AND aux_item_id = ? LIMIT "
               "1",
               {ent, itemId});
}

int64_t insertAuxItem(db::Connection& c, int64_t ent, const AuxItemRecord& i) {
    return c.insert(
        "INSERT INTO acc_aux_items (enterprise_id, type_id, item_code, item_name, status, "
        "created_date, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {ent, i.typeId, i.code, i.name, i.status, optionalDay(i.createdDate), nowMillis()});
}

// created_date is overwritten only when the record carries one. An empty optional leaves the
// stored date unchanged, whereas insertAuxItem stores NULL in that case.
bool updateAuxItemRow(db::Connection& c, int64_t ent, int64_t id, const AuxItemRecord& i) {
    std::string sql =
        "UPDATE acc_aux_items SET type_id = ?, item_code = ?, item_name = ?, status = ?";
    std::vector<db::Value> params{i.typeId, i.code, i.name, i.status};
    if (i.createdDate) {
        sql += ", created_date = ?";
        params.emplace_back(i.createdDate->toString());
    }
    // The enterprise and the id are appended last because their placeholders come after the
    // optional created_date placeholder.
    sql += " WHERE enterprise_id = ? AND id = ?";
    params.emplace_back(ent);
    params.emplace_back(id);
    return c.exec(sql, params) > 0;
}

void deleteAuxItemRow(db::Connection& c, int64_t ent, int64_t id) {
    c.exec("DELETE FROM acc_aux_items WHERE enterprise_id = ? AND id = ?", {ent, id});
}

std::vector<AuxTypeView> listAuxTypes(db::Database& db, int64_t ent, const AuxTypeFilter& f,
                                      const kit::Page& page, int64_t& total) {
    Where w{" WHERE enterprise_id = ?", {ent}};
    // The ESCAPE clause makes backslash the escape character in the pattern that likeContains
    // builds from the filter text.
    if (f.nameContains) w.add(" AND type_name LIKE ? ESCAPE '\\'", likeContains(*f.nameContains));
    if (f.codeContains) w.add(" AND type_code LIKE ? ESCAPE '\\'", likeContains(*f.codeContains));
    // Sorting on the code and then the id keeps the order stable across pages, even when two types
    // share a code.
    return pageOf<AuxTypeView>(db, kTypeSelect, kTypeFrom, w, " ORDER BY type_code, id", page,
                               total, typeOf);
}

// Uses the same columns and mapping as the list, so a single read and a list row produce identical
// views.
std::optional<AuxTypeView> auxTypeView(db::Database& db, int64_t ent, int64_t id) {
    auto r = db.query(std::string(kTypeSelect) + kTypeFrom + " WHERE enterprise_id = ? AND id = ?",
                      {ent, id});
    if (r.empty()) return std::nullopt;
    return typeOf(r.rows[0]);
}

std::vector<AuxItemView> listAuxItems(db::Database& db, int64_t ent, const AuxItemFilter& f,
                                      const kit::Page& page, int64_t& total) {
    // The columns carry the i. prefix because the joined type table also has id and enterprise_id
    // columns.
    Where w{" WHERE i.enterprise_id = ?", {ent}};
    if (f.typeId) w.add(" AND i.type_id = ?", *f.typeId);
    if (f.codeContains) w.add(" AND i.item_code LIKE ? ESCAPE '\\'", likeContains(*f.codeContains));
    if (f.nameContains) w.add(" AND i.item_name LIKE ? ESCAPE '\\'", likeContains(*f.nameContains));
    // The status filter matches exactly, while the code and name filters match substrings.
    if (f.status) w.add(" AND i.status = ?", *f.status);
    return pageOf<AuxItemView>(db, kItemSelect, kItemFrom, w, " ORDER BY i.item_code, i.id", page,
                               total, itemOf);
}

// The enterprise condition is on the item, and the join adds the same condition for its type.
std::optional<AuxItemView> auxItemView(db::Database& db, int64_t ent, int64_t id) {
    auto r =
        db.query(std::string(kItemSelect) + kItemFrom + " WHERE i.enterprise_id = ? AND i.id = ?",
                 {ent, id});
    if (r.empty()) return std::nullopt;
    return itemOf(r.rows[0]);
}

}  // namespace korvex::accounting
