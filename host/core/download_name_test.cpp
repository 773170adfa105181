/*
 * Table-checks safeFileName on ordinary, path-bearing, forbidden-character, blank, reserved and
 * over-long names, and checks where numberedFileName inserts its number.
 */
#include "download_name.h"

#include <gtest/gtest.h>

namespace korvex::host {
namespace {

TEST(DownloadName, safeFileName_keepsOrdinaryNamesAndRepairsTheRest) {
    // 250 bytes plus ".xlsx" exceeds the 200-byte limit, so 195 stem bytes plus the 5-byte
    // extension remain.
    const std::string longStem(250, 'a');
    const std::string longChinese = [] {
        std::string s;
        for (int i = 0; i < 80; ++i) s += "账";  // 3 bytes each
        return s;
    }();
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"fin-accounting-periods.xlsx", "fin-accounting-periods.xlsx"},
        {"辅助核算项目_1700000000000.xlsx", "辅助核算项目_1700000000000.xlsx"},
        {"../../etc/passwd", "passwd"},
        {"C:\\Users\\x\\report.xlsx", "report.xlsx"},
        {"a:b*c?\"d<e>f|g.xlsx", "a_b_c__d_e_f_g.xlsx"},
        {std::string("tab\tnew\nline.xlsx"), "tab_new_line.xlsx"},
        {"  report.xlsx. . ", "report.xlsx"},
        {"", "download"},
        {"...", "download"},
        {"dir/", "download"},
        {"CON", "_CON"},
        {"nul.xlsx", "_nul.xlsx"},
        {"com1.txt", "_com1.txt"},
        {"COM0.txt", "COM0.txt"},
        {"CONSOLE.xlsx", "CONSOLE.xlsx"},
        {longStem + ".xlsx", std::string(195, 'a') + ".xlsx"},
        // 80 three-byte characters = 240 bytes: cut at a character boundary.
        {longChinese + ".xlsx", longChinese.substr(0, 195) + ".xlsx"},
    };
    for (const auto& c : cases) EXPECT_EQ(safeFileName(c.in), c.out) << c.in;
}

TEST(DownloadName, numberedFileName_insertsTheNumberBeforeTheExtension) {
    EXPECT_EQ(numberedFileName("report.xlsx", 1), "report (1).xlsx");
    EXPECT_EQ(numberedFileName("report.v2.xlsx", 12), "report.v2 (12).xlsx");
    EXPECT_EQ(numberedFileName("README", 2), "README (2)");
    // A name whose only dot leads has no extension, so the number goes at the end.
    EXPECT_EQ(numberedFileName(".profile", 1), ".profile (1)");
}

}  // namespace
}  // namespace korvex::host
