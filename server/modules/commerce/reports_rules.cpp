/*
 * Implements the pure report rules: month parsing and range defaults, folding settlement
 * categories into overview columns, conversion through CNY rates quoted per 100 units, the
 * own-rate decision, the ledger form checks and the summary dimension lookup. Months are worked on
 * as a flat index, year × 12 + month − 1, so ranges, defaults and labels are integer steps that
 * cross year ends without special cases. ReportRates answers per100 and toCny from its own and
 * published maps, convert builds on both, and ConvertedSum sends each amount through convert,
 * counting those without a rate. None of it reads the database.
 */
#include "modules/commerce/reports_rules.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

namespace korvex::commerce {

// ---- Months ----------------------------------------------------------------

BusinessDate Month::first() const {
    // The dereference expects toString to give a real date; months from parseMonth (year
    // 1900–9999, month 1–12) always do.
    return *BusinessDate::parse(toString() + "-01");
}

BusinessDate Month::last() const {
    return first().plusDays(daysInMonth(year, month) - 1);
}

std::string Month::toString() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d", year, month);
    return buf;
}

std::optional<Month> parseMonth(std::string_view text) {
    // Accepts exactly "YYYY-MM" or longer text whose eighth character is '-'; "2025/01" fails here
    // on text[4].
    if (text.size() < 7 || text[4] != '-') return std::nullopt;
    if (text.size() > 7 && text[7] != '-') return std::nullopt;
    int y = 0, m = 0;
    for (size_t i = 0; i < 7; ++i) {
        if (i == 4) continue;
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        (i < 4 ? y : m) = (i < 4 ? y : m) * 10 + (text[i] - '0');
    }
    if (y < 1900 || y > 9999 || m < 1 || m > 12) return std::nullopt;
    // Longer text must hold a real date in its first ten characters, so "2025-02-30" is refused
    // though its month is valid.
    if (text.size() > 7 && !BusinessDate::parse(text.substr(0, 10))) return std::nullopt;
    return Month{y, m};
}

std::vector<std::string> MonthRange::labels() const {
    std::vector<std::string> out;
    out.reserve(size_t(count()));
    for (int i = from.index(); i <= to.index(); ++i) out.push_back(Month::ofIndex(i).toString());
    return out;
}

Outcome<MonthRange> reportMonths(const std::optional<std::string>& from,
                                 const std::optional<std::string>& to, std::optional<Month> latest,
                                 const BusinessDate& today) {
    std::optional<Month> f, t;
    if (from && !(f = parseMonth(*from))) return Refusal::invalid("起始月份格式应为 YYYY-MM");
    if (to && !(t = parseMonth(*to))) return Refusal::invalid("结束月份格式应为 YYYY-MM");
    Month fallback = latest.value_or(Month::of(today));
    if (!t) {
        t = fallback;
        // A lone start keeps the default end only when it lies 0 to 11 months after the start,
        // else the end becomes start + 11. E.g. start 2025-03 with latest 2026-11 or 2024-01 ends
        // at 2026-02; with latest 2025-05 it ends at 2025-05.
        if (f && (t->index() < f->index() || t->index() - f->index() >= 12))
            t = Month::ofIndex(f->index() + 11);
    }
    // A missing start makes a 12-month range ending at to, e.g. to 2025-06 gives 2024-07.
    if (!f) f = Month::ofIndex(t->index() - 11);
    if (t->index() < f->index()) return Refusal::invalid("结束月份不能早于起始月份");
    // Both ends count: 2010-01 to 2020-01 is 121 months and refused, 2010-02 to 2020-01 is exactly
    // 120.
    if (t->index() - f->index() + 1 > kMaxReportMonths)
        return Refusal::invalid("查询范围不能超过 120 个月");
    return MonthRange{*f, *t};
}

// ---- Categories ------------------------------------------------------------

bool isIncomeCategory(std::string_view c) {
    return c == category::kPrincipal || c == category::kShipping || c == category::kReimbursement;
}

void CategoryFold::add(std::string_view c, Money amount) {
    // Principal is tested before isIncomeCategory so it is not counted again in otherIncome; any
    // category not named here, known or not, lands in otherExpense with its sign, so a positive
    // tax lowers the expense total.
    if (c == category::kPrincipal)
        principal += amount;
    else if (isIncomeCategory(c))
        otherIncome += amount;
    else if (c == category::kCommission)
        commission += amount;
    else if (c == category::kFbaFees)
        fba += amount;
    else if (c == category::kAdvertising)
        advertising += amount;
    else if (c == category::kRefund)
        refund += amount;
    else
        otherExpense += amount;
}

CategoryFold& CategoryFold::operator+=(const CategoryFold& o) {
    principal += o.principal;
    otherIncome += o.otherIncome;
    commission += o.commission;
    fba += o.fba;
    advertising += o.advertising;
    refund += o.refund;
    otherExpense += o.otherExpense;
    return *this;
}

std::vector<std::pair<const char*, Money>> overviewColumns(const CategoryFold& f) {
    return {{"converted_total", f.net()},     {"in_principal", f.principal},
            {"in_other", f.otherIncome},      {"in_sum", f.income()},
            {"out_commission", f.commission}, {"out_fba", f.fba},
            {"out_adv", f.advertising},       {"out_refund", f.refund},
            {"out_other", f.otherExpense},    {"out_sum", f.expense()}};
}

// ---- Conversion ------------------------------------------------------------

std::optional<Rate> ReportRates::per100(const std::string& currency,
                                        const BusinessDate& day) const {
    // CNY is answered before own rates are looked at, so an own CNY rate is never used.
    if (currency == "CNY") return Rate::whole(100);
    if (auto o = own_.find(currency); o != own_.end()) return o->second;
    auto p = published_.find(currency);
    if (p == published_.end()) return std::nullopt;
    const auto& days = p->second;
    // With each currency's days ascending, upper_bound finds the first rate dated after day, and
    // its predecessor is the latest on or before it: for USD rates on 2025-01-01 and 2025-04-01,
    // 2025-03-31 takes the first; a day before the first rate gives begin and nullopt.
    auto after =
        std::upper_bound(days.begin(), days.end(), day,
                         [](const BusinessDate& d, const DatedRate& r) { return d < r.day; });
    if (after == days.begin()) return std::nullopt;
    return std::prev(after)->per100;
}

std::optional<Money> ReportRates::toCny(Money amount, const std::string& currency,
                                        const BusinessDate& day) const {
    std::optional<Rate> own;
    if (auto o = own_.find(currency); o != own_.end()) own = o->second;
    static const std::vector<DatedRate> none;
    auto p = published_.find(currency);
    return commerce::toCny(amount, currency, day, own, p == published_.end() ? none : p->second);
}

std::optional<Money> ReportRates::convert(Money amount, const std::string& currency,
                                          const std::string& target,
                                          const BusinessDate& day) const {
    // Same currency returns the amount unchanged, even when no rate for it exists.
    if (currency == target) return amount;
    if (target == "CNY") return toCny(amount, currency, day);
    auto from = per100(currency, day);
    auto to = per100(target, day);
    // A missing rate or a target rate that is not positive gives nullopt, so the division below
    // never divides by zero.
    if (!from || !to || to->units() <= 0) return std::nullopt;
    // amount × from / to, both per 100 units: one rounding at the end.
    __int128 num = __int128(amount.units()) * from->units();
    __int128 q = num / to->units(), rem = num % to->units();
    // Rounds half away from zero: when twice the remainder's size reaches the divisor, q moves one
    // step in the numerator's direction.
    if (2 * (rem < 0 ? -rem : rem) >= to->units()) q += num < 0 ? -1 : 1;
    return Money::fromUnits(int64_t(q));
}

void ConvertedSum::add(const ReportRates& rates, Money amount, const std::string& currency,
                       const BusinessDate& day, int64_t n, const std::string& target) {
    if (auto m = rates.convert(amount, currency, target, day))
        total += *m;
    else
        missing.add(currency, n);
}

// ---- Own rates -------------------------------------------------------------

Outcome<OwnRateAction> ownRateAction(bool hasId, const std::optional<Rate>& myprice) {
    // Without a positive rate, an id means delete and no id means refusal.
    if (myprice && myprice->units() > 0) return OwnRateAction::Set;
    if (hasId) return OwnRateAction::Delete;
    return Refusal::invalid("请输入有效的汇率");
}

bool isCurrencyCode(std::string_view code) {
    if (code.size() != 3) return false;
    for (char ch : code)
        if (ch < 'A' || ch > 'Z') return false;
    return true;
}

// ---- Forms -----------------------------------------------------------------

namespace {

bool oneOf(std::string_view v, std::initializer_list<std::string_view> allowed) {
    for (auto a : allowed)
        if (v == a) return true;
    return false;
}

}  // namespace

std::optional<std::string> adInvoiceProblem(const AdInvoiceInput& in) {
    if (in.invoiceNumber.empty()) return "发票号不能为空";
    // size() counts bytes, so a 64-byte limit on multibyte text allows fewer than 64 characters.
    if (in.invoiceNumber.size() > 64) return "发票号不能超过 64 个字符";
    if (in.marketplaceName.size() > 64) return "站点不能超过 64 个字符";
    if (in.amount.units() < 0) return "金额不能为负数";
    if (!isCurrencyCode(in.currency)) return "币种应为三位大写字母，如 USD";
    if (!oneOf(in.status, {"pending", "paid", "overdue"}))
        return "发票状态应为 pending、paid 或 overdue";
    // The period order is checked only when both ends are given; equal dates pass.
    if (in.billingPeriodStart && in.billingPeriodEnd &&
        *in.billingPeriodStart > *in.billingPeriodEnd)
        return "账期开始日期不能晚于结束日期";
    if (in.notes.size() > 500) return "备注不能超过 500 个字符";
    return std::nullopt;
}

// netAmount is not checked, so a negative net is accepted; amount and fee must not be negative.
std::optional<std::string> channelOrderProblem(const ChannelOrderInput& in) {
    if (!oneOf(in.channel, {"shopify", "ebay", "self", "offline", "other"}))
        return "渠道应为 shopify、ebay、self、offline 或 other";
    if (in.orderNo.empty()) return "订单号不能为空";
    if (in.orderNo.size() > 64) return "订单号不能超过 64 个字符";
    if (in.marketplaceName.size() > 64) return "站点不能超过 64 个字符";
    if (in.amount.units() < 0) return "订单金额不能为负数";
    if (in.feeAmount.units() < 0) return "费用不能为负数";
    if (!isCurrencyCode(in.currency)) return "币种应为三位大写字母，如 USD";
    if (in.status.empty() || in.status.size() > 32) return "订单状态应为 1 到 32 个字符";
    if (!oneOf(in.settleStatus, {"unsettled", "settled", "partial"}))
        return "结算状态应为 unsettled、settled 或 partial";
    if (in.remark.size() > 500) return "备注不能超过 500 个字符";
    return std::nullopt;
}

// ---- Summary dimensions ----------------------------------------------------

std::optional<Dimension> dimensionOf(std::string_view t) {
    static constexpr std::array<std::pair<std::string_view, Dimension>, 8> kNames{{
        {"sku", Dimension::Sku},
        {"msku", Dimension::Msku},
        {"asin", Dimension::Asin},
        {"parentasin", Dimension::ParentAsin},
        {"categoryid", Dimension::Category},
        {"owner", Dimension::Owner},
        {"groupid", Dimension::Group},
        {"month", Dimension::Month},
    }};
    // Empty means Sku; other names must match exactly, so "SKU" gives nullopt.
    if (t.empty()) return Dimension::Sku;
    for (const auto& [name, d] : kNames)
        if (t == name) return d;
    return std::nullopt;
}

}  // namespace korvex::commerce
