// Entry lines on their own, the domain: create, change (also move to another
// voucher) and delete a line. A line follows its voucher's rules: only lines
// of draft or pending vouchers in open periods change, the voucher's totals
// are recomputed in the same transaction, and a pending voucher that no
// longer balances goes back to draft (recorded in its audit trail).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/decimal.hpp"
#include "common/refusal.hpp"
#include "db/database.hpp"
#include "modules/accounting/vouchers.hpp"

namespace korvex::accounting {

inline constexpr const char* kNoEntry = "分录不存在";

struct EntryInput {
    int64_t voucherId = 0;
    int64_t entryNo = 1;
    std::optional<int64_t> subjectId;
    Money debit, credit;
    std::string summary;
    std::optional<int64_t> auxTypeId, auxItemId;
};

struct EntrySaved {
    int64_t id = 0;
    int voucherStatus = 0;  // after the change (pending may become draft)
};

Outcome<EntrySaved> createEntry(db::Database& db, const Actor& who, const EntryInput& in);
Outcome<EntrySaved> updateEntry(db::Database& db, const Actor& who, int64_t id,
                                const EntryInput& in);
Outcome<void> deleteEntry(db::Database& db, const Actor& who, int64_t id);

}  // namespace korvex::accounting
