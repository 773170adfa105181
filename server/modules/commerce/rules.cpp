/*
 * Pure commerce rules with no database or HTTP: converting amounts to CNY by an own or dated
 * published rate, mapping a settlement line's three texts to a category through exact and wildcard
 * rows, and reading amounts, instants and days as settlement files write them. Amount parsing
 * shares state with its caller through a DecimalMark that it both reads and updates. A caller that
 * passes one mark for all of a file's values therefore lets earlier values decide how later
 * ambiguous ones are read. Day and instant parsing share the leadingDay helper, and parseFileDay
 * falls back to parseFileInstant when a time follows the date.
 */
#include "modules/commerce/rules.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace korvex::commerce {

// Exact, case-sensitive match against the fixed list kCategories, found by linear search.
bool isCategory(std::string_view text) {
    return std::find(kCategories.begin(), kCategories.end(), text) != kCategories.end();
}

// ---- Currency conversion ---------------------------------------------------

Money applyPer100(Money amount, Rate per100) {
    // cents × (millionths of CNY per 100 units) / 100 → cents: drop 6 + 2 decimals.
    return Money::fromUnits(decimal_detail::mulDivRound(amount.units(), per100.units(), 8));
}

std::optional<Money> toCny(Money amount, std::string_view currency, const BusinessDate& day,
                           std::optional<Rate> own, std::span<const DatedRate> published) {
    // CNY returns before any rate is consulted, so it converts even when no rate exists at all.
    if (currency == "CNY") return amount;
    // An own rate of zero or less is ignored, and the published rates decide as if none were set.
    if (own && own->units() > 0) return applyPer100(amount, *own);
    // The last rate dated on or before the day.
    auto after =
        std::upper_bound(published.begin(), published.end(), day,
                         [](const BusinessDate& d, const DatedRate& r) { return d < r.day; });
    // upper_bound finds the first rate dated after the day, and its predecessor is the last one on
    // or before it. With rates on 03-01 and 03-04, day 03-03 lands on 03-04 and uses 03-01. An
    // empty span, or a day before every rate, leaves it at begin and gives nullopt.
    if (after == published.begin()) return std::nullopt;
    return applyPer100(amount, std::prev(after)->per100);
}

// ---- Classification --------------------------------------------------------

Classifier::Classifier(const std::vector<CategoryRule>& rules) {
    // emplace leaves an existing key untouched, so the first rule with a given triple wins; rows
    // placed first override later ones with the same key.
    for (const auto& r : rules)
        rows_.emplace(std::tuple(r.transactionType, r.amountType, r.amountDescription), r.category);
}

std::optional<std::string_view> Classifier::classify(std::string_view t, std::string_view a,
                                                     std::string_view d) const {
    // Builds owned strings for each lookup; the amount type is always matched as given and never
    // by wildcard.
    auto find = [&](std::string_view tt, std::string_view dd) -> const std::string* {
        auto it = rows_.find(std::tuple(std::string(tt), std::string(a), std::string(dd)));
        return it == rows_.end() ? nullptr : &it->second;
    };
    // Tries four keys in a fixed order and returns at the first hit, so for (Refund, ItemPrice,
    // Tax) the exact row beats (Refund, ItemPrice, *).
    for (auto [tt, dd] :
         {std::pair{t, d}, std::pair{t, std::string_view("*")}, std::pair{std::string_view("*"), d},
          std::pair{std::string_view("*"), std::string_view("*")}})
        if (const auto* c = find(tt, dd)) return std::string_view(*c);
    return std::nullopt;
}

// ---- Flat-file values ------------------------------------------------------

namespace {

// Empty text does not count as digits, and only ASCII 0-9 count, whatever the locale.
bool digitsOnly(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// Digits grouped by `sep` in threes after a first group of one to three.
bool grouped(std::string_view s, char sep) {
    // Without a separator the text must be plain digits, which also rejects an empty whole part.
    size_t first = s.find(sep);
    if (first == std::string_view::npos) return digitsOnly(s);
    if (first == 0 || first > 3 || !digitsOnly(s.substr(0, first))) return false;
    // Each step expects the separator and then exactly three digits. For "1,234,567" the first
    // separator is at 1, groups start at 1 and 5, and the loop ends at 9, the size. "1,23,4" fails
    // on "23,".
    for (size_t pos = first; pos < s.size(); pos += 4) {
        if (s[pos] != sep || pos + 4 > s.size() || !digitsOnly(s.substr(pos + 1, 3))) return false;
        // A group must be followed by the end or by another separator, so "1,2345" is refused.
        if (pos + 4 < s.size() && s[pos + 4] != sep) return false;
    }
    return true;
}

// Returns -1, which no valid field produces, when fewer than two characters remain or either one
// is not a digit.
int twoDigits(std::string_view s, size_t at) {
    if (at + 2 > s.size() || !std::isdigit(static_cast<unsigned char>(s[at])) ||
        !std::isdigit(static_cast<unsigned char>(s[at + 1])))
        return -1;
    return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

int fourDigits(std::string_view s, size_t at) {
    int a = twoDigits(s, at), b = twoDigits(s, at + 2);
    return a < 0 || b < 0 ? -1 : a * 100 + b;
}

// The day at the start of `s` ("YYYY-MM-DD" or "DD.MM.YYYY") and how many
// characters it took.
std::optional<std::pair<BusinessDate, size_t>> leadingDay(std::string_view s) {
    int y, m, d;
    // Both layouts are ten characters long; only the separator positions pick one, and any other
    // text gives nullopt.
    if (s.size() >= 10 && s[4] == '-' && s[7] == '-') {
        y = fourDigits(s, 0), m = twoDigits(s, 5), d = twoDigits(s, 8);
    } else if (s.size() >= 10 && s[2] == '.' && s[5] == '.') {
        d = twoDigits(s, 0), m = twoDigits(s, 3), y = fourDigits(s, 6);
    } else {
        return std::nullopt;
    }
    if (y < 0 || m < 0 || d < 0) return std::nullopt;
    // Eleven bytes hold the ten-character ISO form plus its terminator; any four-digit year and
    // two-digit month and day fit.
    char buf[11];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    // Month and day ranges are checked only by BusinessDate::parse, which is how "2024-02-30" is
    // refused in the tests.
    auto day = BusinessDate::parse(buf);
    if (!day) return std::nullopt;
    return std::pair{*day, size_t(10)};
}

}  // namespace

std::optional<Money> parseFileAmount(std::string_view text, DecimalMark& mark) {
    std::string_view s = text;
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    // A leading '+' is dropped and a '-' is kept for the final text; a sign alone leaves nothing
    // and is refused.
    std::string sign;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        if (s.front() == '-') sign = "-";
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    size_t lastPoint = s.rfind('.'), lastComma = s.rfind(',');
    bool hasPoint = lastPoint != std::string_view::npos,
         hasComma = lastComma != std::string_view::npos;
    char decimal = 0;  // the decimal mark of this value, 0 for none
    // With both marks present, the later one is the decimal mark: the comma in "1.234,56".
    if (hasPoint && hasComma) {
        decimal = lastPoint > lastComma ? '.' : ',';
    } else if (hasPoint || hasComma) {
        char m = hasPoint ? '.' : ',';
        size_t last = hasPoint ? lastPoint : lastComma;
        // True when the mark occurs more than once, which can only mean grouping.
        bool several = s.find(m) != last;
        size_t after = s.size() - last - 1;
        if (several) {
            decimal = 0;  // "1,234,567": only grouping
        } else if (after != 3) {
            decimal = m;  // "12,5", "12.50"
        } else {
            // "1,234": grouping or decimals by the file's convention.
            DecimalMark conv = mark == DecimalMark::Unknown ? DecimalMark::Point : mark;
            decimal = (conv == DecimalMark::Comma) == (m == ',') ? m : '\0';
        }
    }
    std::string_view whole = s, frac;
    if (decimal) {
        size_t at = s.rfind(decimal);
        whole = s.substr(0, at);
        frac = s.substr(at + 1);
        // Only one or two fraction digits are accepted; ".5" goes on with a whole part of "0".
        if (frac.empty() || !digitsOnly(frac) || frac.size() > 2) return std::nullopt;
        if (whole.empty()) whole = "0";
    }
    // The grouping character is the other mark. With no decimal it is whichever mark was seen, or
    // ',' when there is none, in which case grouped() only needs plain digits.
    char group = decimal == ',' ? '.' : decimal == '.' ? ',' : (hasPoint ? '.' : ',');
    if (!grouped(whole, group)) return std::nullopt;
    // What the value tells of the file's convention.
    if (decimal == '.' && (hasComma || s.size() - lastPoint - 1 != 3)) mark = DecimalMark::Point;
    if (decimal == ',' && (hasPoint || s.size() - lastComma - 1 != 3)) mark = DecimalMark::Comma;
    // Repeated grouping marks fix the convention: "1,234,567" means Point.
    if (decimal == 0 && (hasPoint || hasComma) && s.find(group) != s.rfind(group))
        mark = group == ',' ? DecimalMark::Point : DecimalMark::Comma;
    // Rebuilds "-1.234,5" as plain "-1234.5" for Money::parse, which yields -1234.50.
    std::string plain = sign;
    for (char ch : whole)
        if (ch != group) plain += ch;
    if (!frac.empty()) plain += "." + std::string(frac);
    return Money::parse(plain);
}

std::optional<int64_t> parseFileInstant(std::string_view text) {
    std::string_view s = text;
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    auto lead = leadingDay(s);
    if (!lead) return std::nullopt;
    size_t p = lead->second;
    // Date and time are separated by one space or 'T'; a bare day is refused here.
    if (p >= s.size() || (s[p] != ' ' && s[p] != 'T')) return std::nullopt;
    ++p;
    // Seconds default to 0, so "08:12Z" is 33 s earlier than "08:12:33Z".
    int h = twoDigits(s, p), mi = -1, se = 0;
    if (h < 0 || p + 5 > s.size() || s[p + 2] != ':') return std::nullopt;
    mi = twoDigits(s, p + 3);
    p += 5;
    if (p < s.size() && s[p] == ':') {
        se = twoDigits(s, p + 1);
        p += 3;
        // Fraction digits are skipped, not used, so ".250" yields the same milliseconds as whole
        // seconds.
        if (p < s.size() && (s[p] == '.' || s[p] == ',')) {
            ++p;
            while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) ++p;
        }
    }
    // Second 60 is accepted and counted as 59 below; a short seconds field gives -1 and is
    // refused.
    if (mi < 0 || se < 0 || h > 23 || mi > 59 || se > 60) return std::nullopt;
    std::string_view zone = s.substr(std::min(p, s.size()));
    while (!zone.empty() && zone.front() == ' ') zone.remove_prefix(1);
    int offsetMinutes = 0;
    if (zone == "UTC" || zone == "GMT" || zone == "Z") {
        offsetMinutes = 0;
    } else if (!zone.empty() && (zone[0] == '+' || zone[0] == '-')) {
        int oh = twoDigits(zone, 1), om = -1;
        if (zone.size() == 6 && zone[3] == ':') om = twoDigits(zone, 4);
        if (zone.size() == 5) om = twoDigits(zone, 3);
        if (zone.size() == 3) om = 0;
        if (oh < 0 || om < 0 || oh > 18 || om > 59) return std::nullopt;
        offsetMinutes = (zone[0] == '-' ? -1 : 1) * (oh * 60 + om);
    } else {
        return std::nullopt;  // a time without a zone names no instant
    }
    // Wall time minus the offset: "17:12:33+09:00" subtracts 540 minutes to give 08:12:33 UTC, and
    // the result is then scaled to milliseconds.
    int64_t seconds = int64_t(lead->first.days()) * 86400 + h * 3600 + mi * 60 + std::min(se, 59) -
                      int64_t(offsetMinutes) * 60;
    return seconds * 1000;
}

std::optional<BusinessDate> parseFileDay(std::string_view text) {
    std::string_view s = text;
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    auto lead = leadingDay(s);
    if (!lead) return std::nullopt;
    // The written date is returned, not the UTC day of the instant, so "2024-03-01T23:00:00-05:00"
    // gives 03-01.
    if (s.size() == lead->second) return lead->first;
    // Trailing text is allowed only when the whole string is a valid instant with a zone.
    return parseFileInstant(s) ? std::optional(lead->first) : std::nullopt;
}

// Takes the first seven characters of toString, the "YYYY-MM" prefix of its ISO form.
std::string monthOf(const BusinessDate& day) {
    return day.toString().substr(0, 7);
}

}  // namespace korvex::commerce
