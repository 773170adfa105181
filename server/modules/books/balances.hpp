// Subject balances: one subject's amount of one kind in a period, the same
// for many subjects (the page's trial balance), and the whole trial balance
// sheet of a period (the export). Plain values in, amounts or a refusal out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/decimal.hpp"
#include "common/refusal.hpp"
#include "db/database.hpp"

namespace korvex::books {

// Balances are read in the subject's own direction (negative when on the
// other side); movements as they are.
enum class AmountType { Begin, Debit, Credit, End };
// "BEGIN_BALANCE", "DEBIT_TOTAL", "CREDIT_TOTAL" or "END_BALANCE".
Outcome<AmountType> amountTypeOf(const std::optional<std::string>& text);

struct BalanceQuery {
    std::optional<std::string> period;  // period code
    std::optional<std::string> subjectCode;
    std::optional<std::string> amountType;
};
// Refuses a missing field or unknown period (invalid) and an unknown subject
// (not found).
Outcome<Money> subjectBalance(db::Database& db, int64_t enterpriseId, const BalanceQuery& q);

struct BalancesQuery {
    std::optional<std::string> startPeriod;
    std::optional<std::string> endPeriod;  // none: startPeriod alone
    std::optional<std::string> amountType;
    std::vector<std::string> subjectCodes;
};
// Each known code's amount over the periods, in the order asked; unknown
// codes are left out.
Outcome<std::vector<std::pair<std::string, Money>>> subjectBalances(db::Database& db,
                                                                    int64_t enterpriseId,
                                                                    const BalancesQuery& q);

// The trial balance sheet: opening, movements and closing of each subject,
// a balance standing in the column of the subject's direction.
struct TrialRow {
    std::string code, name;
    int level = 1;
    Money openDebit, openCredit, debit, credit, closeDebit, closeCredit;
};
struct TrialBalance {
    std::string period;  // period code
    std::vector<TrialRow> rows;
    TrialRow total;  // the tops of the branches summed: debits equal credits
};
// The period chosen, else the current one, else the latest; none when there
// are no periods. A chosen subject shows with its subtree; otherwise every
// enabled subject and every one with figures.
Outcome<std::optional<TrialBalance>> trialBalance(db::Database& db, int64_t enterpriseId,
                                                  std::optional<int64_t> subjectId,
                                                  std::optional<int64_t> periodId);

}  // namespace korvex::books
