// What other modules may read of the funds module. They never query fund_*
// tables themselves; these functions are the contract, and each reads the
// caller's enterprise only, inside the caller's connection (transaction).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/business_date.hpp"
#include "common/decimal.hpp"
#include "db/database.hpp"

namespace korvex::funds {

// A fund account as other modules name it.
struct FundAccountRef {
    int64_t id = 0;
    std::string name;
    std::string methodCode;  // "bank", "cash", "alipay", ... ("" for an enterprise's own method)
    std::string currency;
    bool archived = false;
};

// The enterprise's accounts, archived ones included, in the order they were
// created.
std::vector<FundAccountRef> fundAccounts(db::Connection& c, int64_t enterpriseId);

// The live journal of one account summed per month, fee item and direction.
// `amount` is in the account's currency.
struct MonthMovement {
    int64_t accountId = 0;
    std::string month;    // "YYYY-MM"
    std::string feeCode;  // system item code ("sales", ...), "" for the enterprise's own items
    std::string feeName;
    bool income = true;
    Money amount;
    BusinessDate lastDay;  // the last day of the month with such an entry
    int64_t entries = 0;
};

// Every account's month movements, ordered by month, account, fee item and
// direction.
std::vector<MonthMovement> monthMovements(db::Connection& c, int64_t enterpriseId);

}  // namespace korvex::funds
