// Business dates travel as "YYYY-MM-DD". A BusinessDate is a valid calendar
// day (proleptic Gregorian), compared and counted in days.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace korvex {

class BusinessDate {
  public:
    BusinessDate() = default;  // 1970-01-01
    static std::optional<BusinessDate> parse(std::string_view text);
    static BusinessDate fromDays(int daysSinceEpoch);
    int year() const { return y_; }
    int month() const { return m_; }
    int day() const { return d_; }
    // Days since 1970-01-01.
    int days() const;
    BusinessDate plusDays(int n) const { return fromDays(days() + n); }
    std::string toString() const;
    // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy 14 misreads the 0 of a defaulted <=>
    friend auto operator<=>(const BusinessDate&, const BusinessDate&) = default;

  private:
    BusinessDate(int y, int m, int d) : y_(y), m_(m), d_(d) {}
    int y_ = 1970, m_ = 1, d_ = 1;
};

// Today in the server's local time zone.
BusinessDate todayLocal();

bool isLeapYear(int y);
int daysInMonth(int y, int m);

}  // namespace korvex
