// The funds module's rules that need neither a database nor a socket: how an
// amount typed by a user is read, how days of the journal add up to running
// balances, the buckets of the statistics charts, and the two document state
// machines (payment forms and receipts). Everything here is exact: money is
// Money (cents), never a double.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/business_date.hpp"
#include "common/decimal.hpp"

namespace korvex::funds {

// Why an amount text was refused, or the amount. The messages are the ones
// users see.
struct AmountReading {
    std::optional<Money> amount;
    std::string error;  // empty when amount is set
};

// Reads an amount as a user typed it: blanks around it and "," grouping are
// ignored; at most two decimals; never negative. `label` names the field in
// the refusal ("金额").
AmountReading readAmountText(std::string_view text, std::string_view label = "金额");

// The currencies a fund account may be kept in, in the order every list of
// several currencies follows (CNY first).
const std::vector<std::string>& currencies();
bool isCurrency(std::string_view code);
// Position in currencies(); codes outside the list come last.
size_t currencyRank(std::string_view code);
// Decimals an amount of the currency may have (JPY: none).
int currencyDecimals(std::string_view code);
// Why the amount cannot be one of the currency ("日元金额不能有小数"), or empty.
std::string amountRefusalFor(Money amount, std::string_view code);
// Sorts currency codes into list order and drops repeats.
std::vector<std::string> orderedCurrencies(std::vector<std::string> codes);

// The currency a statistics call over all accounts answers in: the one asked
// for, else the only currency involved (CNY when none is). Several involved
// and none asked for is refused: two currencies are never added.
struct CurrencyChoice {
    std::optional<std::string> currency;
    std::string error;  // empty when currency is set
};
CurrencyChoice statisticsCurrency(const std::optional<std::string>& asked,
                                  const std::vector<std::string>& involved);

// Number of Unicode code points of a UTF-8 text (remarks are limited in
// characters, not bytes).
size_t utf8Length(std::string_view text);

// One day of the journal: income and expense of the day.
struct DayFlow {
    BusinessDate day;
    Money income, expense;
};

// A day with the balance after it.
struct DayBalance {
    BusinessDate day;
    Money income, expense, balance;
};

// Running balances over days in ascending order, starting from `opening`
// (the balance before the first day).
std::vector<DayBalance> runningBalances(const std::vector<DayFlow>& days, Money opening);

// Statistics buckets: 1..12 for a year, 1..days-in-month for a month.
struct Period {
    int year = 0;
    int month = 0;  // 0: the whole year
    BusinessDate first() const;
    BusinessDate last() const;
    int buckets() const;
    // The bucket a day falls in (month number or day number), 0 if outside.
    int bucketOf(const BusinessDate& d) const;
};

// Reads "year" ("2025") and "month" ("03", "3" or empty) of the statistics
// calls; nullopt for anything else.
std::optional<Period> readPeriod(std::string_view year, std::string_view month);

// Payment form states.
enum class FormState : int { PendingReview = 0, Approved = 1, Paid = 2, Rejected = 3 };

enum class FormAction { Approve, Reject, Pay, Void, ChangePayMethod, Remark };

// Where an action takes a form in a state; nullopt when refused. "Reject"
// and "Void" are one call (approveReturn): a pending form is rejected, an
// approved one voided, a paid one voided with a refund; all end Rejected.
std::optional<FormState> formTransition(int state, FormAction action);

// The name of a state as users read it ("待审核", ...).
std::string formStateName(int state);
// The refusal text for an action in a state ("请款单 X 当前状态为已完成，不能付款").
std::string formRefusal(const std::string& number, int state, FormAction action);

// Receipt states and actions.
enum class ReceiptAction { Edit, Confirm, Void };
// nullopt when refused; otherwise the new status text.
std::optional<std::string> receiptTransition(std::string_view status, ReceiptAction action);
std::string receiptStatusName(std::string_view status);

}  // namespace korvex::funds
