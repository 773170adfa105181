// Window fit: where the main window goes and how large it may be on a monitor.
//
// Pure arithmetic, in physical pixels. The shell reads the window and monitor,
// calls computeWindowFit and applies the plan in the order: minimum inner size,
// inner size (only when `resize` is set), position.
#pragma once

#include <cstdint>
#include <optional>

namespace korvex::host {

// Work area of a monitor (the monitor minus task bars) in physical pixels and
// its scale factor (physical pixels per logical pixel).
struct MonitorRecord {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    double scale = 1.0;

    bool operator==(const MonitorRecord&) const = default;
};

struct PhysicalSize {
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const PhysicalSize&) const = default;
};

struct LogicalSize {
    double width = 0;
    double height = 0;
};

struct WindowFitInput {
    MonitorRecord monitor;
    PhysicalSize inner;               // client area
    PhysicalSize outer;               // client area plus decorations
    std::optional<LogicalSize> wish;  // desired inner size; none keeps the current one
};

struct WindowFitPlan {
    PhysicalSize minimumInner;
    PhysicalSize inner;
    bool resize = false;  // the inner size differs from the wish (or the current size)
    int32_t left = 0;     // outer top-left
    int32_t top = 0;
};

// The scale factor as the fit uses it: 1 unless it is a positive finite number.
double effectiveScale(double scale);

// Computes the fit of a window that is neither maximised nor full screen.
WindowFitPlan computeWindowFit(const WindowFitInput& in);

}  // namespace korvex::host
