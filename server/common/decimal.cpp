/*
 * Converts between decimal text and int64 unit counts, and does the widened multiply and divide
 * that Fixed's times and dividedBy need. Every path works in __int128 so that intermediate values
 * cannot overflow. It then rounds half away from zero, and refuses or throws when the result
 * leaves the int64 range.
 */
#include "common/decimal.hpp"

namespace korvex::decimal_detail {

std::optional<int64_t> parseUnits(std::string_view t, int scale) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    if (t.empty()) return std::nullopt;
    bool negative = false;
    if (t.front() == '-' || t.front() == '+') {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    auto dot = t.find('.');
    std::string_view whole = t.substr(0, dot);
    std::string_view frac = dot == std::string_view::npos ? std::string_view() : t.substr(dot + 1);
    if (whole.empty() && frac.empty()) return std::nullopt;
    if (dot != std::string_view::npos && frac.empty() && whole.empty()) return std::nullopt;
    // The magnitude is checked against INT64_MAX after each digit, so negative values are also
    // bounded by -INT64_MAX.
    __int128 v = 0;
    const __int128 limit = INT64_MAX;
    for (char c : whole) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
        if (v > limit) return std::nullopt;
    }
    // Missing fraction digits count as zeros, so "12.3" at scale 2 gives 1230.
    for (int i = 0; i < scale; ++i) {
        int d = 0;
        if (static_cast<size_t>(i) < frac.size()) {
            char c = frac[i];
            if (c < '0' || c > '9') return std::nullopt;
            d = c - '0';
        }
        v = v * 10 + d;
        if (v > limit) return std::nullopt;
    }
    // The first dropped digit decides the rounding; the rest must be digits.
    bool roundUp = false;
    for (size_t i = scale; i < frac.size(); ++i) {
        char c = frac[i];
        if (c < '0' || c > '9') return std::nullopt;
        // Example: "1.005" at scale 2 builds 100, and the dropped '5' rounds it up to 101, printed
        // "1.01". The sign is applied afterwards, so "-1.005" gives -101.
        if (i == static_cast<size_t>(scale)) roundUp = c >= '5';
    }
    if (roundUp) v += 1;
    if (v > limit) return std::nullopt;
    return static_cast<int64_t>(negative ? -v : v);
}

std::string formatUnits(int64_t units, int scale) {
    bool negative = units < 0;
    // The value is widened before it is negated, so the lowest int64 value still has a
    // representable magnitude.
    unsigned __int128 mag = negative ? -static_cast<__int128>(units) : units;
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(mag % 10)));
        mag /= 10;
    } while (mag);
    while (static_cast<int>(digits.size()) <= scale) digits.insert(digits.begin(), '0');
    std::string out = negative ? "-" : "";
    out += digits.substr(0, digits.size() - scale);
    if (scale > 0) out += "." + digits.substr(digits.size() - scale);
    return out;
}

static int64_t roundDiv(__int128 num, __int128 den) {
    if (den == 0) throw std::domain_error("division by zero");
    bool negative = (num < 0) != (den < 0);
    if (num < 0) num = -num;
    if (den < 0) den = -den;
    __int128 q = num / den, r = num % den;
    // Rounds on the magnitudes, so halves go away from zero: 2500000 / 1000000 leaves remainder
    // 500000, and 2r >= den gives 3.
    if (2 * r >= den) q += 1;
    if (q > INT64_MAX) throw std::overflow_error("decimal overflow");
    return static_cast<int64_t>(negative ? -q : q);
}

int64_t mulDivRound(int64_t a, int64_t b, int shift) {
    return roundDiv(static_cast<__int128>(a) * b, static_cast<__int128>(pow10(shift)));
}

int64_t divRound(int64_t a, int64_t b, int shift) {
    return roundDiv(static_cast<__int128>(a) * pow10(shift), static_cast<__int128>(b));
}

}  // namespace korvex::decimal_detail
