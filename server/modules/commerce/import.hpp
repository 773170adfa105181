// The Amazon settlement flat file (tab-separated, version 2): one file is one
// settlement, imported whole or not at all.
//
// The first line names the columns (any order; unknown columns are ignored).
// The first data row is the summary (settlement-id, settlement-start-date,
// settlement-end-date, deposit-date, total-amount, currency); every further
// row is one amount of that settlement. The rows must sum to total-amount.
// Amounts may be written "1,234.56" or "1.234,56"; dates as
// "2024-03-01 08:12:33 UTC", "01.03.2024 08:12:33 UTC" or ISO 8601 with an
// offset; the file may be UTF-8 (with or without a byte-order mark),
// Windows-1252 or Shift_JIS.
//
// Each line gets its marketplace (its marketplace-name, else the
// settlement's), its local posting day (posted-date-time in that
// marketplace's time zone; the posted-date as written when there is no time)
// and its category (com_line_categories; "other" when nothing matches,
// counted). The kept month and day totals change in the same transaction.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "common/decimal.hpp"
#include "db/database.hpp"
#include "modules/commerce/text_lines.hpp"

namespace korvex::commerce {

struct ImportOptions {
    // Swap a settlement already imported with other content (its lines and
    // their totals go, the file's come in).
    bool replace = false;
    Encoding encoding = Encoding::Auto;
    std::string shop;        // restricts marketplaces to this shop's ("" = any)
    std::string sourceName;  // the file's name, kept with the settlement
    std::optional<int64_t> userId;
    // Called every 10,000 lines with the number of lines read so far.
    std::function<void(int64_t)> progress;
};

enum class ImportStatus { Imported, Replaced, AlreadyImported, Refused };
const char* statusText(ImportStatus s);  // "imported", "replaced", "already imported", "refused"

struct ImportReport {
    ImportStatus status = ImportStatus::Refused;
    std::string settlementRef;
    std::string marketplace;  // the settlement's marketplace name
    std::string currency;
    std::string encoding;
    int64_t rows = 0;        // amount rows (the summary not counted)
    Money total;             // total-amount of the summary
    int64_t otherLines = 0;  // rows no category matched
    // Why it was refused: each problem with its line number where it has one.
    // At most 20 listed; problemCount counts them all.
    std::vector<std::string> problems;
    int64_t problemCount = 0;
    bool written() const {
        return status == ImportStatus::Imported || status == ImportStatus::Replaced;
    }
};

// Imports one file into the enterprise inside the caller's transaction on `c`
// (a savepoint of it: on any other outcome than imported or replaced,
// nothing stays written). Reads the stream once, holding a batch of lines,
// never the file. Database failures propagate.
ImportReport importSettlementFile(db::Connection& c, int64_t enterpriseId, std::istream& in,
                                  const ImportOptions& options);

// The same in a transaction of its own.
ImportReport importSettlement(db::Database& db, int64_t enterpriseId, std::istream& in,
                              const ImportOptions& options);

}  // namespace korvex::commerce
