/*
 * Holds the accounting rules with no storage access: a voucher status machine, voucher type and
 * number parsing, line and balance checks, subject type and direction tables, subject code and
 * re-parent checks, and period arithmetic. For the status machine, statusRefusal decides whether
 * an action is allowed from a status (nullopt means allowed, a string is the refusal text).
 * statusAfter then gives the resulting status without refusing anything itself, so it should only
 * follow a clean statusRefusal. balanceProblems builds on draftProblems and totals debits and
 * credits only when the draft checks found nothing.
 */
#include "modules/accounting/rules.hpp"

#include <algorithm>
#include <set>

#include "common/decimal.hpp"

namespace korvex::accounting {

// ---- Voucher status machine ------------------------------------------------

const char* actionName(VoucherAction a) {
    switch (a) {
        case VoucherAction::Edit:
            return "edit";
        case VoucherAction::Submit:
            return "submit";
        case VoucherAction::Review:
            return "review";
        case VoucherAction::Unreview:
            return "unreview";
        case VoucherAction::Post:
            return "post";
        case VoucherAction::Unpost:
            return "unpost";
        case VoucherAction::Void:
            return "void";
        case VoucherAction::Delete:
            return "delete";
        case VoucherAction::Reverse:
            return "reverse";
    }
    // Reached only for a value outside the enumerators, which gets an empty name.
    return "";
}

// Accepts any integer from kDraft to kVoided inclusive.
bool validStatus(int64_t status) {
    return status >= kDraft && status <= kVoided;
}

// Allowed moves: edit or submit from draft or pending; review only from pending; unreview and post
// only from reviewed; unpost and reverse only from posted; void from draft or pending; delete from
// draft, pending or voided. An unknown status breaks out of the inner switch and gets the final
// invalid-status message.
std::optional<std::string> statusRefusal(int status, VoucherAction action) {
    using A = VoucherAction;
    switch (action) {
        case A::Edit:
        case A::Submit:
            switch (status) {
                case kDraft:
                case kPending:
                    return std::nullopt;
                case kReviewed:
                    return "已审核的凭证不能修改，请先反审核";
                case kPosted:
                    return "已过账的凭证不能修改，如需更正请录入冲销凭证";
                case kVoided:
                    return "已作废的凭证不能修改";
            }
            break;
        case A::Review:
            switch (status) {
                case kPending:
                    return std::nullopt;
                case kDraft:
                    return "草稿凭证不能审核，请先提交审核";
                case kReviewed:
                    return "凭证已审核，不能重复审核";
                case kPosted:
                    return "凭证已过账，不能审核";
                case kVoided:
                    return "已作废的凭证不能审核";
            }
            break;
        case A::Unreview:
            switch (status) {
                case kReviewed:
                    return std::nullopt;
                case kDraft:
                case kPending:
                    return "凭证未审核，不能反审核";
                case kPosted:
                    return "已过账的凭证不能反审核，请先反过账";
                case kVoided:
                    return "已作废的凭证不能反审核";
            }
            break;
        case A::Post:
            switch (status) {
                case kReviewed:
                    return std::nullopt;
                case kDraft:
                case kPending:
                    return "凭证未审核，不能过账";
                case kPosted:
                    return "凭证已过账，不能重复过账";
                case kVoided:
                    return "已作废的凭证不能过账";
            }
            break;
        case A::Unpost:
            switch (status) {
                case kPosted:
                    return std::nullopt;
                case kVoided:
                    return "已作废的凭证不能反过账";
                // Unpost uses default, so even an unknown status gets the not-posted message
                // rather than the invalid-status one.
                default:
                    return "凭证未过账，不能反过账";
            }
        case A::Void:
            switch (status) {
                case kDraft:
                case kPending:
                    return std::nullopt;
                case kReviewed:
                    return "已审核的凭证不能作废，请先反审核";
                case kPosted:
                    return "已过账的凭证不能作废，如需更正请录入冲销凭证";
                case kVoided:
                    return "凭证已作废";
            }
            break;
        case A::Delete:
            switch (status) {
                case kDraft:
                case kPending:
                case kVoided:
                    return std::nullopt;
                case kReviewed:
                    return "已审核的凭证不能删除，请先反审核";
                case kPosted:
                    return "已过账的凭证不能删除，如需更正请录入冲销凭证";
            }
            break;
        case A::Reverse:
            if (status == kPosted) return std::nullopt;
            return "只能冲销已过账的凭证";
    }
    return "凭证状态无效";
}

// Edit, Delete and Reverse keep the status. Unreview returns to pending, not draft, and Unpost
// returns to reviewed; for example, posted, then Unpost, then Unreview gives pending.
int statusAfter(int status, VoucherAction action) {
    using A = VoucherAction;
    switch (action) {
        case A::Submit:
            return kPending;
        case A::Review:
            return kReviewed;
        case A::Unreview:
            return kPending;
        case A::Post:
            return kPosted;
        case A::Unpost:
            return kReviewed;
        case A::Void:
            return kVoided;
        default:
            return status;
    }
}

// ---- Voucher types and numbers ---------------------------------------------

bool validVoucherType(const std::string& type) {
    return type == "记" || type == "收" || type == "付" || type == "转";
}

// Only spaces are trimmed, not tabs. At most nine digits are read, so v stays far below the int64
// range before the final check. For example, " 0042 " gives 42, while "0" and "1234567" give
// nullopt.
std::optional<int64_t> parseVoucherNo(const std::string& text) {
    size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
    if (b == std::string::npos) return std::nullopt;
    std::string t = text.substr(b, e - b + 1);
    if (t.empty() || t.size() > 9) return std::nullopt;
    int64_t v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < 1 || v > 999999) return std::nullopt;
    return v;
}

// ---- Balance check ---------------------------------------------------------

namespace {

// Ten trillion yuan: far above any real voucher, far below overflow of sums.
constexpr Money kMaxAmount = Money::whole(10'000'000'000'000);

std::string lineLabel(size_t i) {
    return "第 " + std::to_string(i + 1) + " 行";
}

Money magnitude(Money m) {
    return m < Money() ? -m : m;
}

}  // namespace

// A line whose amount is out of range gets only that message and skips its other checks. Otherwise
// each line gets at most one message. A line with both amounts zero passes here; balanceProblems
// reports it. In red-ink mode, debit -100 with credit 0 passes, but debit 100 is refused.
std::vector<std::string> draftProblems(const std::vector<LineFacts>& lines, bool redInk) {
    std::vector<std::string> out;
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& l = lines[i];
        if (magnitude(l.debit) > kMaxAmount || magnitude(l.credit) > kMaxAmount) {
            out.push_back(lineLabel(i) + "的金额超出范围");
            continue;
        }
        const Money zero;
        if (l.debit != zero && l.credit != zero)
            out.push_back(lineLabel(i) + "不能同时录入借方和贷方金额");
        else if (!redInk && (l.debit < zero || l.credit < zero))
            out.push_back(lineLabel(i) + "的金额必须大于 0");
        else if (redInk && (l.debit > zero || l.credit > zero))
            out.push_back(lineLabel(i) + "是红字冲销分录，金额必须小于 0");
    }
    return out;
}

// Problems come in a fixed order: too few lines, then per-line subject and zero-amount messages,
// then the draft messages, then the totals. Only the first subject fault of a line is reported, in
// the order missing, unknown, not a leaf, disabled.
std::vector<std::string> balanceProblems(const std::vector<LineFacts>& lines,
                                         const std::map<int64_t, SubjectFacts>& subjects,
                                         bool redInk) {
    std::vector<std::string> out;
    if (lines.size() < 2) out.push_back("凭证至少需要两条分录");
    auto draft = draftProblems(lines, redInk);
    std::set<size_t> badAmount;
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& l = lines[i];
        if (!l.subjectId) {
            out.push_back(lineLabel(i) + "未选择会计科目");
        } else if (auto it = subjects.find(*l.subjectId); it == subjects.end()) {
            out.push_back(lineLabel(i) + "的会计科目不存在");
        } else if (!it->second.leaf) {
            out.push_back(lineLabel(i) + "的科目 " + it->second.code + " " + it->second.name +
                          " 不是末级科目");
        } else if (!it->second.enabled) {
            out.push_back(lineLabel(i) + "的科目 " + it->second.code + " " + it->second.name +
                          " 已停用");
        }
        if (l.debit == Money() && l.credit == Money())
            out.push_back(lineLabel(i) + "必须录入借方或贷方金额");
    }
    out.insert(out.end(), draft.begin(), draft.end());
    // Totals are taken only when draftProblems is empty, so amounts above kMaxAmount are never
    // summed. Red-ink lines balance the same way: debit -100 against credit -100 gives equal
    // totals.
    if (draft.empty()) {
        Money d, c;
        for (const auto& l : lines) d += l.debit, c += l.credit;
        if (d != c)
            out.push_back("借贷不平衡：借方合计 " + d.toString() + "，贷方合计 " + c.toString());
    }
    return out;
}

// ---- Subjects --------------------------------------------------------------

namespace {
struct TypeEntry {
    int number;
    const char* name;
    const char* label;
};
// number is the value used in requests and answers, name is the value kept in SubjectInput and
// SubjectView, and label is the display text.
constexpr TypeEntry kTypes[] = {
    {1, "asset", "资产"}, {2, "liability", "负债"},   {3, "equity", "所有者权益"},
    {4, "cost", "成本"},  {5, "profit_loss", "损益"}, {6, "common", "共同"},
};
}  // namespace

std::optional<std::string> subjectTypeName(int64_t number) {
    for (const auto& t : kTypes)
        if (t.number == number) return std::string(t.name);
    return std::nullopt;
}

// An unknown name gives 0 here and an empty label below.
int subjectTypeNumber(const std::string& name) {
    for (const auto& t : kTypes)
        if (name == t.name) return t.number;
    return 0;
}

std::string subjectTypeLabel(const std::string& name) {
    for (const auto& t : kTypes)
        if (name == t.name) return t.label;
    return "";
}

std::optional<std::string> directionName(int64_t number) {
    if (number == 1) return std::string("debit");
    if (number == 2) return std::string("credit");
    return std::nullopt;
}

// Any name other than "credit", including an unknown one, maps to 1.
int directionNumber(const std::string& name) {
    return name == "credit" ? 2 : 1;
}

// A top-level code is exactly four digits. A child code is the parent code followed by 2 to 4 more
// digits: under parent "1001", "100101" passes, "10010" (one extra digit) fails, and "100201"
// fails the prefix check.
std::optional<std::string> subjectCodeProblem(const std::string& code,
                                              const std::optional<std::string>& parentCode) {
    if (code.empty()) return "科目编码不能为空";
    if (code.size() > 20) return "科目编码不能超过 20 位";
    if (!std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "科目编码只能由数字组成";
    if (!parentCode) {
        if (code.size() != 4) return "一级科目编码必须是 4 位数字";
        return std::nullopt;
    }
    // min keeps the subtraction from wrapping when the code is shorter than its parent; for
    // example, code "10" under "1001" gives 0 extra digits and is refused.
    size_t extra = code.size() - std::min(code.size(), parentCode->size());
    if (code.rfind(*parentCode, 0) != 0 || extra < 2 || extra > 4)
        return "下级科目编码必须以上级科目编码 " + *parentCode + " 开头，并增加 2 至 4 位数字";
    return std::nullopt;
}

// Always appends two digits and returns the first unused suffix from 01 to 99, so gaps are reused.
// For example, siblings 100102 and 100103 under 1001 give 100101. When all 99 are taken, it
// returns nullopt.
std::optional<std::string> nextChildCode(const std::string& parentCode,
                                         const std::vector<std::string>& siblingCodes) {
    std::set<std::string> taken(siblingCodes.begin(), siblingCodes.end());
    for (int n = 1; n <= 99; ++n) {
        std::string c = parentCode + (n < 10 ? "0" : "") + std::to_string(n);
        if (!taken.count(c)) return c;
    }
    return std::nullopt;
}

// A missing new parent means a move to the top level, where parentLevel stays 0.
std::optional<std::string> reparentProblem(const std::map<int64_t, TreeNode>& tree, int64_t id,
                                           std::optional<int64_t> newParent) {
    if (!tree.count(id)) return "科目不存在";
    int parentLevel = 0;
    if (newParent) {
        if (*newParent == id) return "不能把科目移动到它自身之下";
        // Walk up from the new parent: meeting the subject means a cycle.
        std::set<int64_t> seen;
        for (std::optional<int64_t> p = newParent; p; p = tree.at(*p).parentId) {
            if (!tree.count(*p)) return "上级科目不存在";
            if (*p == id) return "不能移动到自身后代节点下";
            // seen catches a loop higher up the tree that does not pass through the subject, which
            // would otherwise walk forever.
            if (!seen.insert(*p).second) return "科目树存在循环";
            if (!tree.at(*p).parentId) break;
        }
        parentLevel = tree.at(*newParent).level;
    }
    // The depth of the subtree below the subject (0 for a leaf).
    std::map<int64_t, std::vector<int64_t>> children;
    for (const auto& [k, n] : tree)
        if (n.parentId) children[*n.parentId].push_back(k);
    int depth = 0;
    std::vector<std::pair<int64_t, int>> stack{{id, 0}};
    while (!stack.empty()) {
        auto [n, d] = stack.back();
        stack.pop_back();
        depth = std::max(depth, d);
        // Stops the walk once the depth passes the limit, which also stops a loop below the
        // subject; the answer is a refusal in that case either way.
        if (d > kMaxSubjectLevel) break;
        for (int64_t c : children[n]) stack.push_back({c, d + 1});
    }
    // The deepest node moved ends up at parentLevel + 1 + depth. For example, a parent at level 3
    // and a subtree two levels deep give 6, which a limit of 5 refuses.
    if (parentLevel + 1 + depth > kMaxSubjectLevel) return "科目级次不能超过 5 级";
    return std::nullopt;
}

// ---- Periods ---------------------------------------------------------------

std::string PeriodCode::text() const {
    // Four-digit year followed by a two-digit month, so month 3 prints as 03 after the year.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d", year, month);
    return buf;
}

BusinessDate PeriodCode::first() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-01", year, month);
    return *BusinessDate::parse(buf);
}

BusinessDate PeriodCode::last() const {
    // The first day plus the month's length minus one, which is the month's last day.
    return first().plusDays(daysInMonth(year, month) - 1);
}

PeriodCode PeriodCode::next() const {
    return month == 12 ? PeriodCode{year + 1, 1} : PeriodCode{year, month + 1};
}

PeriodCode PeriodCode::previous() const {
    return month == 1 ? PeriodCode{year - 1, 12} : PeriodCode{year, month - 1};
}

// Exactly six digits, year 1900 to 2999 and month 1 to 12. stoi runs only after every character is
// known to be a digit.
std::optional<PeriodCode> parsePeriodCode(const std::string& text) {
    if (text.size() != 6 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int y = std::stoi(text.substr(0, 4)), m = std::stoi(text.substr(4, 2));
    if (y < 1900 || y > 2999 || m < 1 || m > 12) return std::nullopt;
    return PeriodCode{y, m};
}

std::string periodName(const PeriodCode& p) {
    return std::to_string(p.year) + "年" + std::to_string(p.month) + "月";
}

// Ranges are inclusive on both ends, so a period starting on another's last day counts as
// overlapping. self excludes the period being edited, and the first clash found is returned.
std::optional<DateRange> overlapping(const std::vector<DateRange>& periods, int64_t self,
                                     BusinessDate start, BusinessDate end) {
    for (const auto& p : periods)
        if (p.id != self && p.start <= end && start <= p.end) return p;
    return std::nullopt;
}

std::map<int64_t, Money> carryForward(const std::map<int64_t, PeriodFigures>& figures) {
    std::map<int64_t, Money> out;
    // Each subject maps to f.closing(); subjects absent from figures are absent from the result.
    for (const auto& [subject, f] : figures) out[subject] = f.closing();
    return out;
}

// Zero shows as 平 with amount zero. Otherwise the amount is the magnitude, a negative balance is
// labelled 贷 and a positive one 借, so -300 shows as 300 贷.
ShownBalance showBalance(Money b, const std::string& subjectDirection) {
    const Money zero;
    if (b == zero) return {zero, "平"};
    if (subjectDirection == "credit") return {magnitude(b), b < zero ? "贷" : "借"};
    return {magnitude(b), b > zero ? "借" : "贷"};
}

}  // namespace korvex::accounting
