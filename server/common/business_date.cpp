/*
 * Parses, counts and prints calendar dates. parse accepts only exact YYYY-MM-DD text that names a
 * real day. days and fromDays convert between a date and a day count in which 1970-01-01 is zero,
 * and the header's plusDays relies on that pair. todayLocal builds today's text from the local
 * clock and feeds it back through parse.
 */
#include "common/business_date.hpp"

#include <cstdio>
#include <ctime>

namespace korvex {

bool isLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12, which parse checks before calling. February gets 29 only in leap years,
    // so 1900 has 28 and 2000 has 29.
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

std::optional<BusinessDate> BusinessDate::parse(std::string_view t) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
    auto num = [&](size_t pos, size_t len) {
        int v = 0;
        for (size_t i = pos; i < pos + len; ++i) {
            // A non-digit makes the field -1, which the range check below refuses.
            if (t[i] < '0' || t[i] > '9') return -1;
            v = v * 10 + (t[i] - '0');
        }
        return v;
    };
    int y = num(0, 4), m = num(5, 2), d = num(8, 2);
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return std::nullopt;
    return BusinessDate(y, m, d);
}

// Days from civil (H. Hinnant's algorithm).
int BusinessDate::days() const {
    // Years are counted from March, so the leap day ends the year and January and February belong
    // to the year before; 146097 is the number of days in a 400-year era.
    int y = y_ - (m_ <= 2);
    int era = (y >= 0 ? y : y - 399) / 400;
    int yoe = y - era * 400;
    int doy = (153 * (m_ + (m_ > 2 ? -3 : 9)) + 2) / 5 + d_ - 1;
    int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

BusinessDate BusinessDate::fromDays(int z) {
    z += 719468;
    int era = (z >= 0 ? z : z - 146096) / 146097;
    int doe = z - era * 146097;
    int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int y = yoe + era * 400;
    int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int mp = (5 * doy + 2) / 153;
    int d = doy - (153 * mp + 2) / 5 + 1;
    int m = mp + (mp < 10 ? 3 : -9);
    return BusinessDate(y + (m <= 2), m, d);
}

std::string BusinessDate::toString() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y_, m_, d_);
    return buf;
}

BusinessDate todayLocal() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return *BusinessDate::parse(std::to_string(tm.tm_year + 1900) + "-" +
                                (tm.tm_mon + 1 < 10 ? "0" : "") + std::to_string(tm.tm_mon + 1) +
                                "-" + (tm.tm_mday < 10 ? "0" : "") + std::to_string(tm.tm_mday));
}

}  // namespace korvex
