// Times as the server's local clock reads them: the text a list shows, and
// the instant a business day starts (for "created on" filters).
#pragma once

#include <cstdint>
#include <string>

#include "common/business_date.hpp"

namespace korvex {

// "YYYY-MM-DD HH:MM:SS" in the server's local time, from epoch milliseconds.
std::string localDateTime(int64_t millis);

// Epoch milliseconds of the local midnight that starts the day.
int64_t localMidnight(const BusinessDate& day);

}  // namespace korvex
