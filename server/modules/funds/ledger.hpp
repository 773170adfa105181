// The cash book's writes, the domain under every booking. Every change to the
// journal goes through here, in the caller's transaction: the entry, the
// account's balance, the day totals, the day totals per fee item and the
// month totals move together or not at all. Refusals leave as Refused (and
// roll the transaction back); the operation's entry point turns them into an
// Outcome.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/business_date.hpp"
#include "common/decimal.hpp"
#include "db/database.hpp"

namespace korvex::funds {

struct Booking {
    int64_t enterpriseId = 0;
    int64_t accountId = 0;
    int64_t feeItemId = 0;
    bool income = true;
    Money amount;  // >= 0
    BusinessDate day;
    std::string bookedAt;  // "YYYY-MM-DDTHH:MM:SS", local
    std::optional<std::string> number, sku, postdate, remark;
    std::string source = "manual";  // manual, payment, refund, receipt
    std::optional<int64_t> userId;
};

// Books an entry; returns its id. Refuses a negative amount or one the
// account's currency cannot hold (Invalid), an unknown fee item or account
// (NotFound), an archived account (Conflict "账户「…」已删除，不能记账").
int64_t bookEntry(db::Connection& c, const Booking& b);

// Reverses a live entry (it stays with cancelled_at set). When `manualOnly`,
// an entry linked to a document (with a number) is refused.
void cancelEntry(db::Connection& c, int64_t enterpriseId, int64_t entryId, int64_t userId,
                 bool manualOnly);

// Next document number of a kind for a day: prefix + YYYYMMDD + 4 digits.
std::string nextNumber(db::Connection& c, int64_t enterpriseId, const std::string& kind,
                       const std::string& prefix, const BusinessDate& day);

}  // namespace korvex::funds
