/*
 * Reads the system clock as integer milliseconds since the Unix epoch, dropping any finer
 * precision.
 */
#pragma once

#include <chrono>
#include <cstdint>

namespace korvex {

// Milliseconds since 1970-01-01T00:00:00Z.
inline int64_t nowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace korvex
