// Auxiliary accounting, the domain: categories (department, employee,
// customer, ...) and the items under them. Codes are unique (a category's in
// the enterprise, an item's in its category); nothing still used is deleted:
// a category with items, an item on entry lines. Plain types in, a value or a
// Refusal out; no HTTP.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/business_date.hpp"
#include "common/refusal.hpp"
#include "db/database.hpp"

namespace korvex::accounting {

inline constexpr const char* kNoAuxType = "辅助核算类别不存在";
inline constexpr const char* kNoAuxItem = "辅助核算项目不存在";

struct AuxTypeInput {
    std::string name, code;
};
Outcome<int64_t> createAuxType(db::Database& db, int64_t enterpriseId, const AuxTypeInput& in);
Outcome<void> updateAuxType(db::Database& db, int64_t enterpriseId, int64_t id,
                            const AuxTypeInput& in);
Outcome<void> deleteAuxType(db::Database& db, int64_t enterpriseId, int64_t id);

struct AuxItemInput {
    int64_t typeId = 0;
    std::string code, name;
    int64_t status = 1;                       // 1 enabled, 0 disabled
    std::optional<BusinessDate> createdDate;  // none: kept (today's on creation)
};
// An unknown category is Invalid (the input names it).
Outcome<int64_t> createAuxItem(db::Database& db, int64_t enterpriseId, const AuxItemInput& in);
Outcome<void> updateAuxItem(db::Database& db, int64_t enterpriseId, int64_t id,
                            const AuxItemInput& in);
Outcome<void> deleteAuxItem(db::Database& db, int64_t enterpriseId, int64_t id);

}  // namespace korvex::accounting
