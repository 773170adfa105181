/*
 * Computes a window's inner size, minimum inner size and outer top-left on a monitor work area
 * using integer arithmetic. computeWindowFit scales the optional logical wish and fixed logical
 * constants by the effective scale. It caps the inner size with availableInner and centres the
 * outer frame with centreOffset. Results are worked out in 64 bits and clamped to int32 at the
 * end.
 */
#include "window_fit.h"

#include <algorithm>
#include <cmath>

namespace korvex::host {

namespace {

int64_t roundToInt(double v) {
    return static_cast<int64_t>(std::llround(v));
}

int32_t clampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Largest inner extent that fits: the outer extent may use 9/10 of the work
// area and must leave the margin on both sides.
int64_t availableInner(int64_t workExtent, int64_t margin, int64_t decoration) {
    // Example for a 1920 x 1040 area at scale 1 with 16 x 39 decorations: 1728 against 1888 leaves
    // 1712 wide, and 936 against 1008 leaves 897 high.
    int64_t byRatio = workExtent * 9 / 10;
    int64_t byMargin = std::max<int64_t>(workExtent - 2 * margin, 0);
    int64_t outer = std::min(byRatio, byMargin);
    return std::max<int64_t>(outer - decoration, 1);
}

// Halving of a non-negative difference, rounding down.
int64_t centreOffset(int64_t work, int64_t decoration, int64_t size) {
    int64_t diff = work - decoration - size;
    // A window larger than the area gets offset 0, so it pins to the area's corner rather than
    // reaching left or above it.
    return diff < 0 ? 0 : diff / 2;
}

}  // namespace

double effectiveScale(double scale) {
    return (std::isfinite(scale) && scale > 0) ? scale : 1.0;
}

WindowFitPlan computeWindowFit(const WindowFitInput& in) {
    const double s = effectiveScale(in.monitor.scale);
    // Decoration is the outer-minus-inner gap, computed in 64 bits and floored at 0 when outer
    // reports less than inner.
    const int64_t dw = std::max<int64_t>(int64_t{in.outer.width} - in.inner.width, 0);
    const int64_t dh = std::max<int64_t>(int64_t{in.outer.height} - in.inner.height, 0);

    int64_t ww = in.inner.width;
    int64_t wh = in.inner.height;
    if (in.wish) {
        ww = roundToInt(in.wish->width * s);
        wh = roundToInt(in.wish->height * s);
    }

    const int64_t margin = roundToInt(16 * s);
    const int64_t availW = availableInner(in.monitor.width, margin, dw);
    const int64_t availH = availableInner(in.monitor.height, margin, dh);

    // Only caps at the available extent, never below 1; a small wish is not raised to the minimum.
    const int64_t width = std::max<int64_t>(std::min(availW, ww), 1);
    const int64_t height = std::max<int64_t>(std::min(availH, wh), 1);

    WindowFitPlan plan;
    plan.inner = {clampToInt32(width), clampToInt32(height)};
    plan.minimumInner = {clampToInt32(std::min(width, roundToInt(900 * s))),
                         clampToInt32(std::min(height, roundToInt(560 * s)))};
    // Set whenever capping changed the target; for example, 1280 x 800 on a 1366 x 728 area
    // becomes 1213 x 616.
    plan.resize = width != ww || height != wh;
    // Centring uses the outer extent: (1920 - 16 - 1280) / 2 = 312 in the full-HD case.
    plan.left = clampToInt32(in.monitor.left + centreOffset(in.monitor.width, dw, width));
    plan.top = clampToInt32(in.monitor.top + centreOffset(in.monitor.height, dh, height));
    return plan;
}

}  // namespace korvex::host
