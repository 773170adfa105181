// The bookkeeping rules of the accounting module, free of any storage: the
// voucher status machine, the balance check of a voucher, voucher types and
// numbers, subject codes and the subject tree, period codes and the carrying
// forward of balances. The routes apply them inside their transactions.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/business_date.hpp"
#include "common/decimal.hpp"

namespace korvex::accounting {

// ---- Voucher status machine ------------------------------------------------

enum VoucherStatus : int {
    kDraft = 0,
    kPending = 1,   // submitted, waiting for review
    kReviewed = 2,  // reviewed, waiting for posting
    kPosted = 3,
    kVoided = 4,
};

enum class VoucherAction {
    Edit,      // change header or lines (the voucher editor, the entries page)
    Submit,    // draft -> pending review
    Review,    // pending -> reviewed
    Unreview,  // reviewed -> pending
    Post,      // reviewed -> posted
    Unpost,    // posted -> reviewed
    Void,      // draft or pending -> voided
    Delete,
    Reverse,  // a posted voucher gets its red-ink reversal
};

const char* actionName(VoucherAction a);
bool validStatus(int64_t status);

// nullopt when the action is allowed in that status, else the refusal text.
std::optional<std::string> statusRefusal(int status, VoucherAction action);

// The status a voucher has after the action (for allowed actions).
int statusAfter(int status, VoucherAction action);

// ---- Voucher types and numbers ---------------------------------------------

// "记", "收", "付", "转".
bool validVoucherType(const std::string& type);
// A voucher number typed by the user: digits only, 1..999999 ("005" is 5).
std::optional<int64_t> parseVoucherNo(const std::string& text);

// ---- Balance check of a voucher --------------------------------------------

struct LineFacts {
    std::optional<int64_t> subjectId;
    Money debit;
    Money credit;
};

struct SubjectFacts {
    std::string code;
    std::string name;
    bool leaf = true;
    bool enabled = true;
};

// Checks that a voucher may leave draft: at least two lines, every line on an
// enabled leaf subject with exactly one side filled and above zero (below zero
// for a red-ink reversal), and debit total = credit total. Returns every
// problem found, each naming its line ("第 2 行…"); empty when the voucher
// balances. subjects holds the enterprise's subjects by id.
std::vector<std::string> balanceProblems(const std::vector<LineFacts>& lines,
                                         const std::map<int64_t, SubjectFacts>& subjects,
                                         bool redInk = false);

// Checks that hold for a draft too: no negative amount (a reversal: no
// positive one), not both sides on one line, amounts within range.
std::vector<std::string> draftProblems(const std::vector<LineFacts>& lines, bool redInk = false);

// ---- Subjects --------------------------------------------------------------

inline constexpr int kMaxSubjectLevel = 5;

// Subject types: the page's numbers 1..5 (and 6 for the common class) and the
// stored names.
std::optional<std::string> subjectTypeName(int64_t number);
int subjectTypeNumber(const std::string& name);
std::string subjectTypeLabel(const std::string& name);     // 资产, 负债, ...
std::optional<std::string> directionName(int64_t number);  // 1 debit, 2 credit
int directionNumber(const std::string& name);

// A subject code: digits only; a top-level code has 4 digits, a child's code
// starts with its parent's code and adds 2 to 4 digits. nullopt when fine.
std::optional<std::string> subjectCodeProblem(const std::string& code,
                                              const std::optional<std::string>& parentCode);

// The next free child code under a parent: parent code + two digits.
std::optional<std::string> nextChildCode(const std::string& parentCode,
                                         const std::vector<std::string>& siblingCodes);

struct TreeNode {
    int64_t id = 0;
    std::optional<int64_t> parentId;
    int level = 1;
};

// Refusal text when subject `id` cannot be placed under `newParent`: the
// parent is the subject itself or one of its descendants, or the subject's
// deepest descendant would sit below level 5.
std::optional<std::string> reparentProblem(const std::map<int64_t, TreeNode>& tree, int64_t id,
                                           std::optional<int64_t> newParent);

// ---- Periods ---------------------------------------------------------------

struct PeriodCode {
    int year = 0;
    int month = 0;
    std::string text() const;  // YYYYMM
    BusinessDate first() const;
    BusinessDate last() const;
    PeriodCode next() const;
    PeriodCode previous() const;
};

// "202401" -> 2024/1; the year 1900..2999 and the month 01..12.
std::optional<PeriodCode> parsePeriodCode(const std::string& text);
std::string periodName(const PeriodCode& p);  // 2024年1月

struct DateRange {
    int64_t id = 0;
    std::string code;
    BusinessDate start, end;
};
// The first period whose dates overlap [start, end], other than `self`.
std::optional<DateRange> overlapping(const std::vector<DateRange>& periods, int64_t self,
                                     BusinessDate start, BusinessDate end);

// A leaf subject's figures in one period, debit sense (debit minus credit).
struct PeriodFigures {
    Money opening;
    Money debit;
    Money credit;
    Money closing() const { return opening + debit - credit; }
};

// The next period's opening balances: every subject's closing balance (zeros
// kept, so that an old opening is replaced).
std::map<int64_t, Money> carryForward(const std::map<int64_t, PeriodFigures>& figures);

// The balance as shown: amount and direction text (借/贷/平) for a subject of
// the given direction ("debit"/"credit").
struct ShownBalance {
    Money amount;
    std::string direction;
};
ShownBalance showBalance(Money debitSense, const std::string& subjectDirection);

}  // namespace korvex::accounting
