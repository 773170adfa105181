#include "window_fit.h"

#include <gtest/gtest.h>

#include <limits>

namespace korvex::host {
namespace {

struct FitCase {
    const char* name;
    WindowFitInput input;
    WindowFitPlan expected;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowFitTable : public ::testing::TestWithParam<FitCase> {};

TEST_P(WindowFitTable, computesPlan) {
    const FitCase& c = GetParam();
    WindowFitPlan got = computeWindowFit(c.input);
    EXPECT_EQ(got.minimumInner, c.expected.minimumInner);
    EXPECT_EQ(got.inner, c.expected.inner);
    EXPECT_EQ(got.resize, c.expected.resize);
    EXPECT_EQ(got.left, c.expected.left);
    EXPECT_EQ(got.top, c.expected.top);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowFitTable,
    ::testing::Values(
        // Full-HD work area: the window keeps its size and is centred.
        FitCase{"fullHdKeepsSize",
                {{0, 0, 1920, 1040, 1.0}, {1280, 800}, {1296, 839}, std::nullopt},
                {{900, 560}, {1280, 800}, false, 312, 100}},
        // Small laptop: 9/10 of the work area binds, the window shrinks.
        FitCase{"smallWorkAreaShrinks",
                {{0, 0, 1366, 728, 1.0}, {1280, 800}, {1296, 839}, std::nullopt},
                {{900, 560}, {1213, 616}, true, 68, 36}},
        // Scale 1.5: the wish is scaled and the minimum caps at 1350 x 840.
        FitCase{"scaleOneAndHalfWish",
                {{0, 0, 2880, 1560, 1.5}, {100, 100}, {100, 100}, LogicalSize{1280, 800}},
                {{1350, 840}, {1920, 1200}, false, 480, 180}},
        // Scale 1.5 on a narrow area: the 24-pixel margin binds (200 - 48 < 180).
        FitCase{"scaleOneAndHalfMarginBinds",
                {{0, 0, 200, 1000, 1.5}, {300, 300}, {300, 300}, std::nullopt},
                {{152, 300}, {152, 300}, true, 24, 350}},
        // The work area's corner is added; a wish equal to the result is no resize.
        FitCase{"secondMonitorOffset",
                {{1920, -200, 1920, 1040, 1.0}, {10, 10}, {10, 10}, LogicalSize{1280, 800}},
                {{900, 560}, {1280, 800}, false, 2240, -80}},
        // A scale that is not a positive finite number counts as 1.
        FitCase{"invalidScaleCountsAsOne",
                {{0, 0, 1920, 1040, kNaN}, {1280, 800}, {1280, 800}, std::nullopt},
                {{900, 560}, {1280, 800}, false, 320, 120}},
        // Decorations larger than the area: sizes stay at least 1, offsets at 0.
        FitCase{"degenerateArea",
                {{5, 7, 20, 10, 1.0}, {50, 50}, {90, 90}, std::nullopt},
                {{1, 1}, {1, 1}, true, 5, 7}}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvex::host
