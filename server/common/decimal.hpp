// Exact fixed-point numbers for money and rates: an int64 count of
// 10^-Scale units. Never a double in storage or sums. Texts and JSON numbers
// are read exactly as written; extra decimals round half away from zero.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvex {

namespace decimal_detail {
// Parses "[+-]digits[.digits]" (or "[+-].digits") to units of 10^-scale,
// rounding half away from zero; nullopt on bad text or overflow.
std::optional<int64_t> parseUnits(std::string_view text, int scale);
std::string formatUnits(int64_t units, int scale);
// a * b / 10^shift, rounded half away from zero; throws on overflow.
int64_t mulDivRound(int64_t a, int64_t b, int shift);
// a * 10^shift / b, rounded half away from zero; throws on b == 0 or overflow.
int64_t divRound(int64_t a, int64_t b, int shift);
constexpr int64_t pow10(int n) {
    return n == 0 ? 1 : 10 * pow10(n - 1);
}
}  // namespace decimal_detail

template <int Scale>
class Fixed {
  public:
    static constexpr int scale = Scale;
    constexpr Fixed() = default;
    static constexpr Fixed fromUnits(int64_t units) { return Fixed(units); }
    static std::optional<Fixed> parse(std::string_view text) {
        auto u = decimal_detail::parseUnits(text, Scale);
        return u ? std::optional(Fixed(*u)) : std::nullopt;
    }
    // For values the program itself writes ("0.06"); throws on bad text.
    static Fixed of(std::string_view text) {
        auto f = parse(text);
        if (!f) throw std::invalid_argument("not a decimal: " + std::string(text));
        return *f;
    }
    static constexpr Fixed whole(int64_t n) { return Fixed(n * decimal_detail::pow10(Scale)); }

    constexpr int64_t units() const { return units_; }
    std::string toString() const { return decimal_detail::formatUnits(units_, Scale); }
    // For JSON output only; exact for every value below 2^53 units.
    double toDouble() const { return double(units_) / double(decimal_detail::pow10(Scale)); }

    friend Fixed operator+(Fixed a, Fixed b) {
        int64_t r;
        if (__builtin_add_overflow(a.units_, b.units_, &r))
            throw std::overflow_error("decimal overflow");
        return Fixed(r);
    }
    friend Fixed operator-(Fixed a, Fixed b) {
        int64_t r;
        if (__builtin_sub_overflow(a.units_, b.units_, &r))
            throw std::overflow_error("decimal overflow");
        return Fixed(r);
    }
    Fixed operator-() const { return Fixed(0) - *this; }
    Fixed& operator+=(Fixed b) { return *this = *this + b; }
    Fixed& operator-=(Fixed b) { return *this = *this - b; }
    // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy 14 misreads the 0 of a defaulted <=>
    friend auto operator<=>(Fixed a, Fixed b) = default;
    friend bool operator==(Fixed a, Fixed b) = default;

    // this × other (of any scale), rounded to this scale.
    template <int S2>
    Fixed times(Fixed<S2> other) const {
        return Fixed(decimal_detail::mulDivRound(units_, other.units(), S2));
    }
    Fixed times(int64_t n) const {
        int64_t r;
        if (__builtin_mul_overflow(units_, n, &r)) throw std::overflow_error("decimal overflow");
        return Fixed(r);
    }
    // this ÷ other (of any scale), rounded to ResultScale.
    template <int ResultScale = Scale, int S2>
    Fixed<ResultScale> dividedBy(Fixed<S2> other) const {
        // units_/10^Scale ÷ (o/10^S2) = units_*10^(S2+R-Scale)/o units of 10^-R
        constexpr int shift = S2 + ResultScale - Scale;
        static_assert(shift >= 0 && shift <= 18, "scale difference too large");
        return Fixed<ResultScale>::fromUnits(
            decimal_detail::divRound(units_, other.units(), shift));
    }
    // Rounded to fewer decimals (half away from zero), kept at this scale.
    Fixed roundedTo(int decimals) const {
        if (decimals >= Scale) return *this;
        int64_t step = decimal_detail::pow10(Scale - decimals);
        int64_t q = units_ / step, rem = units_ % step;
        if (2 * (rem < 0 ? -rem : rem) >= step) q += units_ < 0 ? -1 : 1;
        return Fixed(q * step);
    }

  private:
    explicit constexpr Fixed(int64_t u) : units_(u) {}
    int64_t units_ = 0;
};

using Money = Fixed<2>;  // amounts, in fen / cents
using Rate = Fixed<6>;   // exchange rates, ratios

}  // namespace korvex
