/*
 * Converts both ways between epoch milliseconds and the server's local calendar, using the C time
 * library.
 */
#include "common/local_time.hpp"

#include <ctime>

namespace korvex {

std::string localDateTime(int64_t millis) {
    std::time_t t = static_cast<std::time_t>(millis / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

int64_t localMidnight(const BusinessDate& day) {
    std::tm tm{};
    tm.tm_year = day.year() - 1900;
    tm.tm_mon = day.month() - 1;
    tm.tm_mday = day.day();
    // -1 lets mktime decide whether daylight saving is in effect at that midnight.
    tm.tm_isdst = -1;
    return int64_t(std::mktime(&tm)) * 1000;
}

}  // namespace korvex
