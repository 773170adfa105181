// Reads an exported workbook back the way a user would see it: LibreOffice
// (headless, from Debian) opens it and saves the first sheet as CSV, which is
// parsed here. Cells hold the displayed text ("1,234.50", "2026-03-01").
#pragma once

#include <string>
#include <vector>

namespace korvex::testing {

using Sheet = std::vector<std::vector<std::string>>;

// Throws std::runtime_error when LibreOffice is missing or fails.
Sheet readWorkbook(const std::string& xlsxBytes);

// RFC 4180 CSV (quoted fields, doubled quotes, CRLF or LF rows).
Sheet parseCsv(const std::string& text);

}  // namespace korvex::testing
