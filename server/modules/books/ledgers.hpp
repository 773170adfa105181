// The general ledger and the subsidiary ledger: read-only books over the
// posted figures that the accounting module keeps. Plain values in, lines
// or a refusal out; no HTTP.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/business_date.hpp"
#include "common/refusal.hpp"
#include "db/database.hpp"
#include "modules/accounting/reads.hpp"
#include "modules/books/ledger.hpp"

namespace korvex::books {

// ---- General ledger ---------------------------------------------------------

struct GeneralLedgerQuery {
    std::optional<int64_t> subjectId;  // with its subtree; none: every subject
    // A month "202503" (also "2025-03", "2025年03月", "2025-3") or a year
    // "2025"; none: every period.
    std::optional<std::string> period;
    // A line's created and updated time is when its period was closed (its
    // figures fixed): an open period's lines match no day.
    std::optional<BusinessDate> createdOn, updatedOn;
};

// One subject in one period: opening, movements and closing.
struct GeneralLine {
    int64_t subjectId = 0;
    std::string subjectCode, subjectName;
    int64_t periodId = 0;
    std::string period;
    std::optional<int64_t> closedAt;
    Movement m;
};

// Lines by subject (code order), then period. Without a chosen subject,
// lines with nothing to show are left out; with one, every period shows.
// Refuses a period text of another form (invalid) and an unknown subject
// (not found).
Outcome<std::vector<GeneralLine>> generalLedger(db::Database& db, int64_t enterpriseId,
                                                const GeneralLedgerQuery& q);

// ---- Subsidiary ledger ------------------------------------------------------

struct DetailLedgerQuery {
    // The subject (with its descendants). Without one there is no running
    // balance to show: the page is empty and the export refused.
    std::optional<int64_t> subjectId;
    std::optional<BusinessDate> voucherDate;
    std::optional<std::string> voucherNo;  // "12", or with its type "记-12"
    std::optional<std::string> summary;    // contained, taken literally
    std::optional<BusinessDate> createdOn;
};

struct DetailLine {
    accounting::reads::PostedLine line;
    Money balance;  // running, debit sense
};

struct DetailPage {
    std::vector<DetailLine> lines;
    int64_t total = 0;
};

// One page of the subject's posted lines in ledger order (voucher date, type,
// number, line), each with the running balance from its period's opening.
// Filters keep the true running balance of the lines they show.
Outcome<DetailPage> detailLedgerPage(db::Database& db, int64_t enterpriseId,
                                     const DetailLedgerQuery& q, int64_t pageSize, int64_t offset);
// Every line (the export).
Outcome<std::vector<DetailLine>> detailLedger(db::Database& db, int64_t enterpriseId,
                                              const DetailLedgerQuery& q);

}  // namespace korvex::books
