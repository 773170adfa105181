/*
 * Checks a note's fields before touching the database, then looks for a clashing title and inserts
 * within one transaction. Deletion reports NotFound when no row of that enterprise was removed.
 */
#include "modules/_template/notes.hpp"

#include "modules/_template/rules.hpp"
#include "modules/_template/store.hpp"

namespace korvex::example {

Outcome<Note> createNote(db::Database& db, int64_t enterpriseId, const NoteInput& in) {
    if (auto problem = noteProblem(in.title, in.amount)) return Refusal::invalid(*problem);
    return attempt([&] {
        Note out;
        db.transaction([&](db::Connection& c) {
            // The title lookup and the insert share one transaction.
            if (noteByTitle(c, enterpriseId, in.title))
                refuseConflict("已有名为“" + in.title + "”的记录");
            out = insertNote(c, enterpriseId, in);
        });
        return out;
    });
}

Outcome<void> deleteNote(db::Database& db, int64_t enterpriseId, int64_t id) {
    bool gone = false;
    db.transaction([&](db::Connection& c) { gone = removeNote(c, enterpriseId, id); });
    // Covers both a missing id and an id belonging to another enterprise.
    if (!gone) return Refusal::notFound(kNoNote);
    return {};
}

}  // namespace korvex::example
