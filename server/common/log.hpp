// Minimal thread-safe logging to stderr. Never pass secrets (tokens, passwords,
// query strings) to it.
#pragma once

#include <iostream>
#include <mutex>
#include <sstream>

namespace korvex::log {

// Order matters: enabled treats a higher ordinal as more severe.
enum class Level { Debug, Info, Warn, Error };

void setLevel(Level level);
bool enabled(Level level);
void write(Level level, const std::string& line);

template <typename... Args>
void emit(Level level, Args&&... args) {
    // Checked before formatting, so a disabled level builds no string.
    if (!enabled(level)) return;
    std::ostringstream os;
    (os << ... << args);
    write(level, os.str());
}

// Each shorthand forwards its arguments unchanged to emit at a fixed level.
template <typename... Args>
void info(Args&&... args) {
    emit(Level::Info, std::forward<Args>(args)...);
}
template <typename... Args>
void warn(Args&&... args) {
    emit(Level::Warn, std::forward<Args>(args)...);
}
template <typename... Args>
void error(Args&&... args) {
    emit(Level::Error, std::forward<Args>(args)...);
}
template <typename... Args>
void debug(Args&&... args) {
    emit(Level::Debug, std::forward<Args>(args)...);
}

}  // namespace korvex::log
