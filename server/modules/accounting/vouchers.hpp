// Vouchers, the domain: save (create or update with lines), the batch status
// changes (review, unreview, post, unpost, void), delete, the red-ink reversal
// and the next number. Each operation runs in one transaction, checks the
// status machine and the periods, writes its audit rows and (posting,
// unposting) moves the per-period subject balances in that same transaction.
// Plain types in, a value or a Refusal out; no HTTP.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/business_date.hpp"
#include "common/decimal.hpp"
#include "common/refusal.hpp"
#include "db/database.hpp"
#include "modules/accounting/rules.hpp"

namespace korvex::accounting {

inline constexpr const char* kNoVoucher = "凭证不存在";
inline constexpr size_t kMaxVoucherLines = 500;

// Who acts, for which enterprise.
struct Actor {
    int64_t enterpriseId = 0;
    int64_t userId = 0;
};

struct LineInput {
    std::optional<int64_t> entryId;  // an existing line to keep (updates)
    std::string summary;
    std::optional<int64_t> subjectId;
    Money debit, credit;
    std::optional<int64_t> auxItemId;
};

struct VoucherInput {
    std::string type = "记";
    std::optional<int64_t> no;  // none: the next free number
    BusinessDate date;
    int status = kDraft;  // draft or pending
    int64_t attachments = 0;
    std::string remark, originalDocNo, summary;
    std::vector<LineInput> lines;
};

struct SavedVoucher {
    int64_t id = 0;
    int64_t no = 0;
    std::string type, periodCode;
};

// Creates (existingId empty) or updates a voucher with its lines. Without a
// number the next free one is given; two writers racing for it meet the
// unique constraint and the loser tries again. A number given that is taken
// is a Conflict naming it.
Outcome<SavedVoucher> saveVoucher(db::Database& db, const Actor& who, const VoucherInput& in,
                                  std::optional<int64_t> existingId);

// One status change for every voucher named, all or none: a Conflict lists
// each voucher that may not change (with the reason).
Outcome<void> changeVoucherStatus(db::Database& db, const Actor& who,
                                  const std::vector<int64_t>& ids, VoucherAction action);

// A pending red-ink copy of a posted voucher, dated `date`.
Outcome<SavedVoucher> reverseVoucher(db::Database& db, const Actor& who, int64_t id,
                                     BusinessDate date);

Outcome<void> deleteVoucher(db::Database& db, const Actor& who, int64_t id);

struct NextNumber {
    int64_t no = 0;
    std::string periodCode;
};
Outcome<NextNumber> nextVoucherNumber(db::Database& db, int64_t enterpriseId,
                                      const std::string& type, BusinessDate date);

}  // namespace korvex::accounting
