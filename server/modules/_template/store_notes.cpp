// ex_notes.
#include "common/text.hpp"
#include "common/time.hpp"
#include "modules/_template/store.hpp"

namespace korvex::example {

namespace {

// Column order is fixed: noteOf reads id, title, amount and created_at by index 0 to 3, so both
// must change together.
constexpr const char* kColumns = "SELECT id, title, amount, created_at";

Note noteOf(const db::Row& r) {
    // The amount column holds the integer that insertNote wrote from Money::units(), and fromUnits
    // turns it back into Money.
    return {r.getInt(0), r.getString(1), Money::fromUnits(r.getInt(2)), r.getInt(3)};
}

}  // namespace

std::optional<Note> noteByTitle(db::Connection& c, int64_t ent, const std::string& title) {
    auto r = c.query(std::string(kColumns) + " FROM ex_notes WHERE enterprise_id = ? AND title = ?",
                     {ent, title});
    if (r.empty()) return std::nullopt;
    // If several notes of the enterprise share the title, only the first row returned is used.
    return noteOf(r.rows[0]);
}

Note insertNote(db::Connection& c, int64_t ent, const NoteInput& in) {
    // The id starts at 0 and is replaced by the one the insert returns; createdAt is taken once,
    // so the returned Note and the stored row carry the same time.
    Note n{0, in.title, in.amount, nowMillis()};
    n.id = c.insert(
        "INSERT INTO ex_notes (enterprise_id, title, amount, created_at) VALUES (?, ?, ?, ?)",
        {ent, n.title, n.amount.units(), n.createdAt});
    return n;
}

bool removeNote(db::Connection& c, int64_t ent, int64_t id) {
    // The enterprise is part of the WHERE clause, so an id belonging to another enterprise deletes
    // nothing and reads as not found.
    return c.exec("DELETE FROM ex_notes WHERE enterprise_id = ? AND id = ?", {ent, id}) > 0;
}

NotePage listNotes(db::Database& db, int64_t ent, const std::optional<std::string>& title,
                   const kit::Page& page) {
    std::string where = " WHERE enterprise_id = ?";
    std::vector<db::Value> params{ent};
    // The title filter is a contains match built by likeContains, with backslash declared as the
    // LIKE escape character.
    if (title) {
        where += " AND title LIKE ? ESCAPE '\\'";
        params.push_back(likeContains(*title));
    }
    NotePage out;
    // The count runs before the paging parameters are appended, so it sees only the filter's
    // parameters and counts every matching note, not just one page.
    out.total = db.query("SELECT COUNT(*) FROM ex_notes" + where, params).rows[0].getInt(0);
    params.push_back(page.size);
    params.push_back(page.offset());
    // Newest id first; LIMIT and OFFSET take the two values pushed last, in that order.
    for (const auto& r : db.query(std::string(kColumns) + " FROM ex_notes" + where +
                                      " ORDER BY id DESC LIMIT ? "
                                      "OFFSET ?",
                                  params)
                             .rows)
        out.notes.push_back(noteOf(r));
    return out;
}

}  // namespace korvex::example
