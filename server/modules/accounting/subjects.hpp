// The chart of subjects, the domain: create, change (also re-parent and
// recode, the subtree following), delete, and the standard chart for an
// empty enterprise. Codes are digits: a top-level code has 4, a child its
// parent's code plus 2–4; a child has its parent's type; a subject with
// entries or balances gets no children; nothing with children, entries or
// balances is deleted. Plain types in, a value or a Refusal out; no HTTP.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/refusal.hpp"
#include "db/database.hpp"

namespace korvex::accounting {

inline constexpr const char* kNoSubject = "会计科目不存在";

struct SubjectInput {
    std::optional<std::string> code;  // none: the next free code under the parent
    std::string name;
    std::optional<std::string> parentCode;  // none: top level
    std::string type, direction;            // asset..., debit | credit
    bool enabled = true;
};

Outcome<int64_t> createSubject(db::Database& db, int64_t enterpriseId, const SubjectInput& in);
// A moved subject whose code does not fit its new parent gets the next free
// code there; its descendants keep its code as their prefix, shift their
// levels with it and take its type.
Outcome<void> updateSubject(db::Database& db, int64_t enterpriseId, int64_t id,
                            const SubjectInput& in);
Outcome<void> deleteSubject(db::Database& db, int64_t enterpriseId, int64_t id);

// Writes the standard chart into an enterprise without subjects and answers
// the number written; Conflict when the enterprise already has subjects.
Outcome<int> initStandardChart(db::Database& db, int64_t enterpriseId);
// The same inside a running transaction (the demo); refuses by throwing.
int writeStandardChart(db::Connection& c, int64_t enterpriseId);

}  // namespace korvex::accounting
