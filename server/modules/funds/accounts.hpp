// Payment methods and their order, fund accounts (one default per method,
// archive and restore) and fee items, the domain: plain types in, a value or
// a Refusal out; no HTTP.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/decimal.hpp"
#include "common/refusal.hpp"
#include "db/database.hpp"

namespace korvex::funds {

inline constexpr const char* kNoAccount = "资金账户不存在";
inline constexpr const char* kNoMethod = "付款方式不存在";
inline constexpr const char* kNoFeeItem = "费用项不存在";

struct PaymentMethod {
    int64_t id = 0;
    std::string name;
};

// One element of a new order of the payment methods; without findex the
// element takes its position in the list (from 1).
struct MethodPosition {
    int64_t methodId = 0;
    std::optional<int64_t> findex;
};

// An account as the lists show it; which fields are filled depends on the
// list (see store.hpp).
struct FundAccount {
    int64_t id = 0;
    std::string name;
    int64_t methodId = 0;
    std::string methodName;
    bool isDefault = false;
    Money balance;
    std::string currency;
    std::optional<std::string> accountNo, bankName;
};

// The facts of one account the rules need; archived accounts included.
struct AccountInfo {
    int64_t id = 0;
    std::string name, currency;
    int64_t methodId = 0;
    bool archived = false;
    bool isDefault = false;
};

struct AccountInput {
    std::string name;
    int64_t methodId = 0;
    std::string currency;  // chosen once: an account's movements and balance are all in it
    std::optional<std::string> accountNo, bankName;
};

struct FeeItem {
    int64_t id = 0;
    std::string name;
    bool system = false;
};

// NotFound for a method that is neither built in nor the enterprise's;
// Invalid for a findex below 1.
Outcome<void> orderPaymentMethods(db::Database& db, int64_t enterpriseId,
                                  const std::vector<MethodPosition>& order);

// NotFound for an unknown method; Conflict when a live account has the name.
Outcome<int64_t> createAccount(db::Database& db, int64_t enterpriseId, const AccountInput& in);
// NotFound, Conflict for an archived account or a taken name.
Outcome<void> renameAccount(db::Database& db, int64_t enterpriseId, int64_t id,
                            const std::string& name);
// The account becomes its method's one default. Conflict when archived.
Outcome<void> makeDefaultAccount(db::Database& db, int64_t enterpriseId, int64_t id);
Outcome<void> clearDefaultAccount(db::Database& db, int64_t enterpriseId, int64_t id);
// The money would vanish from every total: an account is archived only once
// its balance is zero (Conflict otherwise, or when already archived).
Outcome<void> archiveAccount(db::Database& db, int64_t enterpriseId, int64_t id);
// Conflict when not archived or when a live account took its name meanwhile.
Outcome<void> restoreAccount(db::Database& db, int64_t enterpriseId, int64_t id);

// Conflict when a live item (system or the enterprise's) has the name.
Outcome<int64_t> createFeeItem(db::Database& db, int64_t enterpriseId, const std::string& name);
// Only the enterprise's own live items: NotFound, Conflict for a system item
// or a taken name.
Outcome<void> renameFeeItem(db::Database& db, int64_t enterpriseId, int64_t id,
                            const std::string& name);
// Entries keep naming the item; it only leaves the lists.
Outcome<void> deleteFeeItem(db::Database& db, int64_t enterpriseId, int64_t id);

}  // namespace korvex::funds
