/*
 * Rules of the funds module that touch no database: reading a typed amount into Money with the
 * refusal users see, the currency list whose order ranks every multi-currency answer, running
 * balances, the year or month periods and buckets of the statistics charts, and the state machines
 * of payment forms and receipts. statistics.cpp builds on readPeriod, Period, orderedCurrencies
 * and statisticsCurrency to scope its queries.
 */
#include "modules/funds/rules.hpp"

#include <algorithm>

namespace korvex::funds {

AmountReading readAmountText(std::string_view text, std::string_view label) {
    std::string cleaned;
    // Drops every comma, space and tab wherever it stands, not only around the number: " 1,234.56
    // " becomes "1234.56", and "1 2" becomes "12".
    for (char ch : text)
        if (ch != ',' && ch != ' ' && ch != '\t') cleaned.push_back(ch);
    std::string l(label);
    if (cleaned.empty()) return {std::nullopt, "请输入" + l};
    // The minus is parsed separately, so "-0" passes as zero while a nonzero negative gets the
    // negative refusal rather than a format one.
    if (cleaned[0] == '-') {
        auto magnitude = Money::parse(cleaned.substr(1));
        // A second sign, as in "--1", is a format error; when cleaned is just "-", cleaned[1] is
        // the string's terminating null and matches neither sign.
        if (!magnitude || cleaned[1] == '-' || cleaned[1] == '+')
            return {std::nullopt, l + "格式不正确"};
        if (*magnitude != Money()) return {std::nullopt, l + "不能为负数"};
        cleaned = cleaned.substr(1);  // "-0" is zero
    }
    // Counts the characters after the dot before parsing, so "1.005" gets the two-decimals refusal
    // instead of a format error or rounding.
    if (auto dot = cleaned.find('.'); dot != std::string::npos && cleaned.size() - dot - 1 > 2)
        return {std::nullopt, l + "最多保留两位小数"};
    auto m = Money::parse(cleaned);
    if (!m) return {std::nullopt, l + "格式不正确"};
    // Above this the sums of a year could overflow; no real document is that large.
    if (*m > Money::whole(1'000'000'000'000)) return {std::nullopt, l + "超出允许范围"};
    return {m, {}};
}

// Built once on the first call; a code's position here is its rank, so inserting a code changes
// the order of every sorted currency list.
const std::vector<std::string>& currencies() {
    static const std::vector<std::string> list = {"CNY", "USD", "EUR", "GBP", "JPY", "HKD",
                                                  "CAD", "AUD", "MXN", "BRL", "SGD", "AED",
                                                  "SAR", "INR", "SEK", "PLN", "TRY"};
    return list;
}

size_t currencyRank(std::string_view code) {
    const auto& list = currencies();
    // Matching is case-sensitive; an unknown code such as "cny" makes find return end, giving rank
    // currencies().size(), which isCurrency relies on.
    return size_t(std::find(list.begin(), list.end(), code) - list.begin());
}

bool isCurrency(std::string_view code) {
    return currencyRank(code) < currencies().size();
}

int currencyDecimals(std::string_view code) {
    return code == "JPY" ? 0 : 2;
}

std::string amountRefusalFor(Money amount, std::string_view code) {
    // units() counts hundredths: JPY 1500.50 is 150050 units, remainder 50, refused; JPY 1500
    // passes, and any other code, listed or not, gets no refusal.
    if (currencyDecimals(code) == 0 && amount.units() % 100 != 0) return "日元金额不能有小数";
    return {};
}

std::vector<std::string> orderedCurrencies(std::vector<std::string> codes) {
    // Sorts by rank, then by code among unlisted codes, which puts equal codes side by side so
    // std::unique can drop repeats: USD, XYZ, JPY, CNY, USD, EUR gives CNY, USD, EUR, JPY, XYZ.
    std::sort(codes.begin(), codes.end(), [](const std::string& a, const std::string& b) {
        size_t ra = currencyRank(a), rb = currencyRank(b);
        return ra != rb ? ra < rb : a < b;
    });
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

CurrencyChoice statisticsCurrency(const std::optional<std::string>& asked,
                                  const std::vector<std::string>& involved) {
    // An asked currency wins even if no account involves it (EUR with only CNY involved answers in
    // EUR); it only has to be listed.
    if (asked) {
        if (!isCurrency(*asked)) return {std::nullopt, "不支持的币种 " + *asked};
        return {asked, {}};
    }
    auto codes = orderedCurrencies(involved);
    if (codes.empty()) return {std::string("CNY"), {}};
    if (codes.size() == 1) return {codes[0], {}};
    std::string names;
    // Joins the ordered codes with the Chinese enumeration comma, e.g. CNY、USD, for the refusal
    // text.
    for (const auto& c : codes) names += (names.empty() ? "" : "、") + c;
    return {std::nullopt, "账户涉及多个币种（" + names + "），请选择币种后再查看统计"};
}

size_t utf8Length(std::string_view text) {
    size_t n = 0;
    for (unsigned char ch : text)
        if ((ch & 0xC0) != 0x80) ++n;
    return n;
}

std::vector<DayBalance> runningBalances(const std::vector<DayFlow>& days, Money opening) {
    std::vector<DayBalance> out;
    out.reserve(days.size());
    Money balance = opening;
    for (const auto& d : days) {
        // Each balance builds on the previous one, so days must already be ascending: opening
        // 0.10, income 5.00, expense 2.00 gives 3.10.
        balance = balance + d.income - d.expense;
        out.push_back({d.day, d.income, d.expense, balance});
    }
    return out;
}

BusinessDate Period::first() const {
    char buf[16];
    // Month 0 is the whole year, which starts on January 1; dereferencing the parse relies on a
    // year and month inside readPeriod's ranges.
    std::snprintf(buf, sizeof buf, "%04d-%02d-01", year, month == 0 ? 1 : month);
    return *BusinessDate::parse(buf);
}

BusinessDate Period::last() const {
    int m = month == 0 ? 12 : month;
    char buf[16];
    // daysInMonth gives the month's real length, so February 2024 ends on 2024-02-29.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, m, daysInMonth(year, m));
    return *BusinessDate::parse(buf);
}

int Period::buckets() const {
    return month == 0 ? 12 : daysInMonth(year, month);
}

int Period::bucketOf(const BusinessDate& d) const {
    // A day of another year falls outside either kind of period; a year buckets by month (1–12), a
    // month by day, anything else 0.
    if (d.year() != year) return 0;
    if (month == 0) return d.month();
    return d.month() == month ? d.day() : 0;
}

std::optional<Period> readPeriod(std::string_view year, std::string_view month) {
    // Accepts only 1 to maxLen ASCII digits, so signs, blanks and "1a" are refused and the value
    // stays far below int's limit.
    auto digits = [](std::string_view s, size_t maxLen) -> std::optional<int> {
        if (s.empty() || s.size() > maxLen) return std::nullopt;
        int v = 0;
        for (char ch : s) {
            if (ch < '0' || ch > '9') return std::nullopt;
            v = v * 10 + (ch - '0');
        }
        return v;
    };
    auto y = digits(year, 4);
    // At most four digits caps the year at 9999; "12345" fails on length and "20x4" on the digit
    // check.
    if (!y || *y < 1900 || *y > 9999) return std::nullopt;
    Period p{*y, 0};
    // An empty month keeps the whole year; "3" and "03" both read as March, "0" and "13" are
    // refused.
    if (!month.empty()) {
        auto m = digits(month, 2);
        if (!m || *m < 1 || *m > 12) return std::nullopt;
        p.month = *m;
    }
    return p;
}

// state is a raw int, so a value outside the enum, such as 7, falls through every case to nullopt.
std::optional<FormState> formTransition(int state, FormAction action) {
    switch (action) {
        case FormAction::Approve:
            if (state == 0) return FormState::Approved;
            break;
        case FormAction::Reject:
        case FormAction::Void:
            // Pending, approved and paid forms all end Rejected; an already rejected form cannot
            // be rejected or voided again.
            if (state == 0 || state == 1 || state == 2) return FormState::Rejected;
            break;
        case FormAction::Pay:
            if (state == 1) return FormState::Paid;
            break;
        case FormAction::ChangePayMethod:
            // Keeps the state; allowed only before payment.
            if (state == 0 || state == 1) return FormState(state);
            break;
        case FormAction::Remark:
            // A remark may change in any of the four known states.
            if (state >= 0 && state <= 3) return FormState(state);
            break;
    }
    return std::nullopt;
}

std::string formStateName(int state) {
    switch (state) {
        case 0:
            return "待审核";
        case 1:
            return "已审核待付款";
        case 2:
            return "已完成";
        case 3:
            return "已驳回";
        default:
            return "未知";
    }
}

std::string formRefusal(const std::string& number, int state, FormAction action) {
    const char* verb = "";
    switch (action) {
        case FormAction::Approve:
            verb = "审核";
            break;
        case FormAction::Reject:
        case FormAction::Void:
            verb = "驳回或作废";
            break;
        case FormAction::Pay:
            verb = "付款";
            break;
        case FormAction::ChangePayMethod:
            verb = "修改付款方式";
            break;
        case FormAction::Remark:
            verb = "修改备注";
            break;
    }
    std::string text =
        "请款单 " + number + " 当前状态为「" + formStateName(state) + "」，不能" + verb;
    // Only paying a pending form gets the approve-first hint.
    if (action == FormAction::Pay && state == 0) text += "（请先审核通过）";
    return text;
}

std::optional<std::string> receiptTransition(std::string_view status, ReceiptAction action) {
    // Every action needs pending; confirmed, void or any unknown status is refused.
    if (status != "pending") return std::nullopt;
    switch (action) {
        case ReceiptAction::Edit:
            return std::string("pending");
        case ReceiptAction::Confirm:
            return std::string("confirmed");
        case ReceiptAction::Void:
            return std::string("void");
    }
    return std::nullopt;
}

std::string receiptStatusName(std::string_view status) {
    if (status == "pending") return "待确认";
    if (status == "confirmed") return "已确认";
    if (status == "void") return "已作废";
    return "未知";
}

}  // namespace korvex::funds
