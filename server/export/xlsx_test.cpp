/*
 * Checks that an exported workbook reads back with its header, typed cells and number formats. It
 * also checks that the download header keeps a file name with control characters and quotes on one
 * line, and that the test CSV parser handles quoting.
 */
#include "export/xlsx.hpp"

#include <gtest/gtest.h>

#include "testing/xlsx_read.hpp"

namespace korvex {
namespace {

TEST(Xlsx, WorkbookReadsBackWithTypedCells) {
    xlsx::Workbook wb({{"日期", xlsx::ColumnType::Date},
                       {"摘要", xlsx::ColumnType::Text},
                       {"金额", xlsx::ColumnType::Money},
                       {"笔数", xlsx::ColumnType::Integer},
                       {"占比", xlsx::ColumnType::Percent}});
    wb.addRow({*BusinessDate::parse("2026-03-01"), std::string("房租, \"三月\""),
               Money::of("1234.5"), int64_t{3}, 0.125});
    // The empty string and monostate both leave blank cells; -0.01 must keep its sign and two
    // decimals.
    wb.addRow({std::monostate{}, std::string(), Money::of("-0.01"), int64_t{0}, 0.0});
    // A bold totals row with only three cells; the remaining columns stay empty.
    wb.addRow({std::string("合计"), std::monostate{}, Money::of("1234.49")}, true);
    EXPECT_EQ(wb.rows(), 3);
    auto sheet = testing::readWorkbook(wb.finish());
    ASSERT_EQ(sheet.size(), 4u);
    EXPECT_EQ(sheet[0], (std::vector<std::string>{"日期", "摘要", "金额", "笔数", "占比"}));
    EXPECT_EQ(sheet[1], (std::vector<std::string>{"2026-03-01", "房租, \"三月\"", "1,234.50", "3",
                                                  "12.50%"}));
    EXPECT_EQ(sheet[2][2], "-0.01");
    EXPECT_EQ(sheet[3][0], "合计");
    EXPECT_EQ(sheet[3][2], "1,234.49");
}

TEST(Xlsx, FileResponseNamesTheFileSafely) {
    auto r = xlsx::fileResponse("bytes", "资金流水\r\n\"x\".xlsx");
    EXPECT_EQ(r.contentType, xlsx::kContentType);
    std::string disposition;
    for (auto& [k, v] : r.headers)
        if (k == "Content-Disposition") disposition = v;
    EXPECT_EQ(disposition.find('\r'), std::string::npos);
    // The filename*= form starts with the percent-encoded UTF-8 bytes of the first character.
    EXPECT_NE(disposition.find("filename*=UTF-8''%E8%B5%84"), std::string::npos);
    // The four 3-byte characters give 12 underscores, CR and LF give 2 more and the first quote 1
    // more, for 15. The quote after x becomes the underscore in "x_".
    EXPECT_NE(disposition.find("filename=\"" + std::string(15, '_') + "x_.xlsx\""),
              std::string::npos);
}

TEST(Xlsx, CsvParserHandlesQuotesAndLineEnds) {
    // Covers a quoted comma, a doubled quote, both CRLF and LF line ends, and an empty first
    // field.
    auto s = testing::parseCsv("a,\"b,c\",\"d\"\"e\"\r\n,x\n");
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0], (std::vector<std::string>{"a", "b,c", "d\"e"}));
    EXPECT_EQ(s[1], (std::vector<std::string>{"", "x"}));
}

}  // namespace
}  // namespace korvex
