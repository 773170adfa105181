// The module's SQL, one file per table family (store_notes.cpp: ex_notes).
// Amounts are kept as integer cents and become Money here. Every statement
// is scoped by enterprise_id.
#pragma once

#include <optional>
#include <vector>

#include "kit/paging.hpp"
#include "modules/_template/notes.hpp"

namespace korvex::example {

std::optional<Note> noteByTitle(db::Connection& c, int64_t enterpriseId, const std::string& title);
Note insertNote(db::Connection& c, int64_t enterpriseId, const NoteInput& in);
// False when there was no such note.
bool removeNote(db::Connection& c, int64_t enterpriseId, int64_t id);

struct NotePage {
    std::vector<Note> notes;
    int64_t total = 0;
};
NotePage listNotes(db::Database& db, int64_t enterpriseId, const std::optional<std::string>& title,
                   const kit::Page& page);

}  // namespace korvex::example
