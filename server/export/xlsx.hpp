// Spreadsheet exports: real .xlsx workbooks written row by row through
// libxlsxwriter in constant-memory mode, so a 100,000-row export holds one row
// in memory at a time. Dates are written as spreadsheet dates, amounts as
// numbers shown with two decimals, and the first row is the header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "common/business_date.hpp"
#include "common/decimal.hpp"
#include "http/request.hpp"

namespace korvex::xlsx {

enum class ColumnType {
    Text,
    Money,     // #,##0.00
    Decimal,   // up to six decimals (rates)
    Integer,   // 0
    Percent,   // 0.00%; the cell holds the fraction (0.125 shows 12.50%)
    Date,      // yyyy-mm-dd
    DateTime,  // yyyy-mm-dd hh:mm:ss; the cell holds Unix milliseconds (local to the server)
};

struct Column {
    std::string title;
    ColumnType type = ColumnType::Text;
    double width = 0;  // characters; 0 picks one from the title and type
};

struct DateTimeMillis {
    int64_t millis = 0;
};

// An empty cell, a text, a number or a date. Money and Rate keep their exact
// value up to the point where the workbook needs a number.
using Cell = std::variant<std::monostate, std::string, Money, Rate, int64_t, double, BusinessDate,
                          DateTimeMillis>;

class Workbook {
  public:
    // Opens a workbook with one sheet and writes the header row.
    Workbook(std::vector<Column> columns, const std::string& sheetName = "Sheet1");
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // Appends a row; cells beyond the columns are ignored, missing ones stay
    // empty. bold: a totals row.
    void addRow(const std::vector<Cell>& cells, bool bold = false);
    int64_t rows() const { return rows_; }

    // Closes the workbook and returns the file's bytes.
    std::string finish();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<Column> columns_;
    int64_t rows_ = 0;
};

// A file reply: the bytes with the .xlsx content type and an attachment
// disposition naming `filename` (UTF-8, sent in both the plain and the
// RFC 5987 form; a name with unsafe characters is cleaned).
http::Response fileResponse(std::string bytes, const std::string& filename);

inline constexpr const char* kContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

}  // namespace korvex::xlsx
