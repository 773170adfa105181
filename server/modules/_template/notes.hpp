// Notes, the domain: plain types in, a value or a Refusal out; no HTTP.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/decimal.hpp"
#include "common/refusal.hpp"
#include "db/database.hpp"

namespace korvex::example {

inline constexpr const char* kNoNote = "记录不存在";

struct NoteInput {
    std::string title;
    Money amount;
};

struct Note {
    int64_t id = 0;
    std::string title;
    Money amount;
    int64_t createdAt = 0;  // epoch milliseconds
};

// Invalid when the title is empty or longer than 200 bytes, or the amount is
// negative; Conflict when the enterprise has a note of that title.
Outcome<Note> createNote(db::Database& db, int64_t enterpriseId, const NoteInput& in);
// NotFound when the note is not the enterprise's.
Outcome<void> deleteNote(db::Database& db, int64_t enterpriseId, int64_t id);

}  // namespace korvex::example
