// Receipts, the domain: money received into a fund account. A receipt is
// numbered by the server, edited while pending, then confirmed (its income is
// booked into the account's journal under the receipt's number) or voided.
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

namespace korvex::funds {

inline constexpr const char* kNoReceipt = "收款单不存在";
inline constexpr const char* kNoReceiptAccount = "收款账户不存在";

// Where received money comes from.
bool isReceiptSource(const std::string& source);

struct ReceiptView {
    int64_t id = 0;
    std::string number;
    std::optional<int64_t> accountId;
    std::optional<std::string> accountName, shopId;
    std::string source;
    Money amount;
    std::string currency;
    std::optional<std::string> receiptDate;
    std::string status;  // pending | confirmed | void
    std::optional<std::string> settlementId, remark;
    int64_t createdAt = 0;  // epoch milliseconds
    std::optional<int64_t> confirmedAt;
};

struct ReceiptInput {
    Money amount;
    std::string currency;  // one of the list
    std::string source;
    std::optional<int64_t> accountId;
    std::optional<BusinessDate> receiptDate;
    std::optional<std::string> shopId, settlementId, remark;
};

struct ReceiptRef {
    int64_t id = 0;
    std::string number;
};

// A new receipt (no id), or a change to a pending one. Invalid for an amount
// the currency cannot hold (yen with decimals) or an unknown source;
// NotFound / Conflict for an account that is missing, archived or of another
// currency, or a receipt no longer pending.
Outcome<ReceiptRef> saveReceipt(db::Database& db, int64_t enterpriseId, int64_t userId,
                                std::optional<int64_t> id, const ReceiptInput& in);
// Books the income on the receipt's date (today when it has none); Conflict
// without an account or with a date after today.
Outcome<void> confirmReceipt(db::Database& db, int64_t enterpriseId, int64_t userId, int64_t id);
Outcome<void> voidReceipt(db::Database& db, int64_t enterpriseId, int64_t id);
Outcome<ReceiptView> receiptDetail(db::Database& db, int64_t enterpriseId, int64_t id);

}  // namespace korvex::funds
