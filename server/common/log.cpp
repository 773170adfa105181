/*
 * Holds the process-wide level threshold and writes each line to stderr with a UTC timestamp and
 * the level's name.
 */
#include "common/log.hpp"

#include <atomic>
#include <chrono>
#include <ctime>

namespace korvex::log {

static std::atomic<int> g_level{static_cast<int>(Level::Info)};
static std::mutex g_mutex;

void setLevel(Level level) {
    g_level = static_cast<int>(level);
}
bool enabled(Level level) {
    return static_cast<int>(level) >= g_level.load();
}

void write(Level level, const std::string& line) {
    // Indexed by the Level's ordinal, so it must follow the enum's order.
    static const char* names[] = {"debug", "info", "warn", "error"};
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    // Only the stream write is locked, so lines from different threads never interleave.
    std::lock_guard lock(g_mutex);
    std::cerr << stamp << " [" << names[static_cast<int>(level)] << "] " << line << '\n';
}

}  // namespace korvex::log
