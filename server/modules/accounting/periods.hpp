// Accounting periods, the domain: create, change, delete, the twelve months
// of a year, closing (carrying balances forward) and reopening. Closed periods
// always form an unbroken run from the first period: a period closes only
// after every earlier one, and only the latest closed period reopens.
// Plain types in, a value or a Refusal out; no HTTP.
#pragma once

#include <cstdint>
#include <string>

#include "common/refusal.hpp"
#include "db/database.hpp"
#include "modules/accounting/rules.hpp"

namespace korvex::accounting {

inline constexpr const char* kNoPeriod = "会计期间不存在";

struct PeriodInput {
    PeriodCode code;
    std::string name;
    BusinessDate start, end;
};

Outcome<int64_t> createPeriod(db::Database& db, int64_t enterpriseId, const PeriodInput& in);
Outcome<void> updatePeriod(db::Database& db, int64_t enterpriseId, int64_t id,
                           const PeriodInput& in);
Outcome<void> deletePeriod(db::Database& db, int64_t enterpriseId, int64_t id);
// The months of the year that are missing; Conflict when none is.
Outcome<int> createYear(db::Database& db, int64_t enterpriseId, int year);

// Closing: refused while the period holds vouchers not yet posted (voided
// ones excepted) or an earlier period is open; otherwise every leaf subject's
// closing balance becomes the next period's opening (the next month's period
// is made when missing) and the period is closed.
Outcome<void> closePeriod(db::Database& db, int64_t enterpriseId, const std::string& code,
                          int64_t userId);
// Reopening: only the latest closed period, with a reason. Its own movement
// figures are recomputed from the posted lines.
Outcome<void> reopenPeriod(db::Database& db, int64_t enterpriseId, const std::string& code,
                           const std::string& reason, int64_t userId);

}  // namespace korvex::accounting
