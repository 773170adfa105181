// fund_fee_items.
#include <stdexcept>

#include "common/time.hpp"
#include "modules/funds/store.hpp"

namespace korvex::funds {

// Lists shared items (enterprise_id 0) plus the enterprise's own, leaving out deleted ones. System
// items come first, then by id, and is_system is read as nonzero.
std::vector<FeeItem> feeItems(db::Database& db, int64_t ent) {
    auto r = db.query(
        "SELECT id, name, is_system FROM fund_fee_items WHERE (enterprise_id = 0 OR "
        "enterprise_id = ?) AND deleted_at IS NULL ORDER BY is_system DESC, id",
        {ent});
    std::vector<FeeItem> out;
    out.reserve(r.rows.size());
    for (const auto& row : r.rows)
        out.push_back({row.getInt(0), row.getString(1), row.getInt(2) != 0});
    return out;
}

// Deleted items are included, so entries booked before a deletion still resolve to a name. Rows
// are keyed by id.
std::map<int64_t, std::string> feeItemNames(db::Database& db, int64_t ent) {
    std::map<int64_t, std::string> out;
    for (const auto& row : db.query("SELECT id, name FROM fund_fee_items WHERE enterprise_id = 0 "
                                    "OR enterprise_id = ?",
                                    {ent})
                               .rows)
        out[row.getInt(0)] = row.getString(1);
    return out;
}

// Checked against shared and own live items alike, so an enterprise cannot take the name of a
// system item. `exceptId` leaves out the item being renamed.
bool feeItemNameTaken(db::Connection& c, int64_t ent, const std::string& name, int64_t exceptId) {
    return !c.query(
                 "SELECT id FROM fund_fee_items WHERE (enterprise_id = 0 OR enterprise_id = ?) "
                 "AND name = ? AND deleted_at IS NULL AND id <> ?",
                 {ent, name, exceptId})
                .empty();
}

// Items created here always have is_system = 0 and belong to `ent`. Returns the new id.
int64_t insertFeeItem(db::Connection& c, int64_t ent, const std::string& name) {
    return c.insert(
        "INSERT INTO fund_fee_items (enterprise_id, name, is_system, created_at) VALUES "
        "(?, ?, 0, ?)",
        {ent, name, nowMillis()});
}

// Returns nullopt for an item that is missing, deleted or owned by another enterprise; otherwise
// returns whether it is a system item. enterprise_id is selected but only is_system is read.
std::optional<bool> liveItemIsSystem(db::Connection& c, int64_t ent, int64_t id) {
    auto r = c.query(
        "SELECT enterprise_id, is_system FROM fund_fee_items WHERE id = ? AND (enterprise_id = 0 "
        "OR enterprise_id = ?) AND deleted_at IS NULL",
        {id, ent});
    if (r.empty()) return std::nullopt;
    return r.rows[0].getInt(1) != 0;
}

// Limited to enterprise_id = ent, so a shared item (enterprise_id 0) is never renamed through this
// call.
void setFeeItemName(db::Connection& c, int64_t ent, int64_t id, const std::string& name) {
    c.exec("UPDATE fund_fee_items SET name = ? WHERE id = ? AND enterprise_id = ?",
           {name, id, ent});
}

// Soft delete: the row stays, so feeItemNames, feeItemExists and feeItemsLike still see it. Like
// setFeeItemName, it only touches the enterprise's own items.
void markFeeItemDeleted(db::Connection& c, int64_t ent, int64_t id) {
    c.exec("UPDATE fund_fee_items SET deleted_at = ? WHERE id = ? AND enterprise_id = ?",
           {nowMillis(), id, ent});
}

// Same visibility as liveItemIsSystem (shared or own, not deleted), reduced to a yes or no.
bool feeItemBookable(db::Connection& c, int64_t ent, int64_t id) {
    return !c.query(
                 "SELECT id FROM fund_fee_items WHERE id = ? AND (enterprise_id = 0 OR "
                 "enterprise_id = ?) AND deleted_at IS NULL",
                 {id, ent})
                .empty();
}

// Unlike feeItemBookable, deleted items still count as existing.
bool feeItemExists(db::Database& db, int64_t ent, int64_t id) {
    return !db.query(
                  "SELECT id FROM fund_fee_items WHERE id = ? AND (enterprise_id = 0 OR "
                  "enterprise_id = ?)",
                  {id, ent})
                .empty();
}

// The caller passes an already lowercased pattern with backslash as its escape character; it is
// matched against LOWER(name). Deleted items are included.
std::vector<int64_t> feeItemsLike(db::Database& db, int64_t ent, const std::string& lowerPattern) {
    std::vector<int64_t> out;
    for (const auto& row : db.query("SELECT id FROM fund_fee_items WHERE (enterprise_id = 0 OR "
                                    "enterprise_id = ?) AND LOWER(name) LIKE ? ESCAPE '\\'",
                                    {ent, lowerPattern})
                               .rows)
        out.push_back(row.getInt(0));
    return out;
}

// Looks up a shared item by its code. Throws runtime_error with the code in the message when no
// such item exists.
int64_t systemFeeItem(db::Connection& c, const std::string& code) {
    auto r = c.query("SELECT id FROM fund_fee_items WHERE enterprise_id = 0 AND code = ?", {code});
    if (r.empty()) throw std::runtime_error("system fee item missing: " + code);
    return r.rows[0].getInt(0);
}

}  // namespace korvex::funds
