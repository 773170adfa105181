// The reads the accounting module offers to other modules. Another module
// (the books) reads the chart of subjects, the periods, the per-period subject
// balances that posting keeps and the posted voucher lines through these
// functions only, never from the acc_* tables directly; the SQL and the
// indexes it relies on stay here, beside the writes that keep them.
//
// Every read is bound to one enterprise. Amounts come as Money, days as
// BusinessDate; nothing here checks rights (the caller has done that).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/business_date.hpp"
#include "common/decimal.hpp"
#include "db/database.hpp"

namespace korvex::accounting::reads {

// ---- Chart and periods -----------------------------------------------------

struct Subject {
    int64_t id = 0;
    std::string code;
    std::string name;
    std::optional<int64_t> parentId;  // none: top level
    int level = 1;
    bool creditSide = false;  // the subject's direction is credit
    bool leaf = true;
    bool enabled = true;
    std::string type;  // asset, liability, common, equity, cost, profit_loss
};
// Every subject of the enterprise, in no particular order.
std::vector<Subject> subjects(db::Connection& c, int64_t enterpriseId);

struct Period {
    int64_t id = 0;
    std::string code;  // YYYYMM
    int year = 0;
    int month = 0;
    bool closed = false;
    bool current = false;
    std::optional<int64_t> closedAt;  // epoch milliseconds
    BusinessDate start, end;
};
// Every period of the enterprise, in no particular order.
std::vector<Period> periods(db::Connection& c, int64_t enterpriseId);

// ---- Period balances -------------------------------------------------------

// One leaf's figures in one period, in the debit sense. The opening is the
// stored one: exact after a closed period, not yet carried after an open one.
struct Balance {
    int64_t periodId = 0;
    int64_t subjectId = 0;
    Money opening, debit, credit;
};
// The balances of the given periods: of every leaf, or of the given subjects
// only. Empty lists read nothing.
std::vector<Balance> balances(db::Connection& c, int64_t enterpriseId,
                              const std::vector<int64_t>& periodIds,
                              const std::vector<int64_t>* subjectIds = nullptr);

// The number of posted lines of the subjects, per period id (periods without
// any are left out). Kept with the balances: nothing is counted.
std::map<int64_t, int64_t> postedLinesPerPeriod(db::Connection& c, int64_t enterpriseId,
                                                const std::vector<int64_t>& subjectIds);

// ---- Posted voucher lines in ledger order ----------------------------------
//
// Ledger order is voucher date, voucher type, voucher number, voucher id,
// line number, line id. One index holds every subject's posted lines in that
// order with their amounts, so a page, a count or a sum of a subject's lines
// reads a range of it. A list of several subjects (a parent and its
// descendants) is merged from each subject's own range.

struct PostedLine {
    int64_t lineId = 0;
    int64_t voucherId = 0;
    int64_t periodId = 0;
    BusinessDate date;
    std::string type;
    int64_t no = 0;
    int64_t lineNo = 0;
    std::string summary;
    Money debit, credit;
    int64_t createdAt = 0;  // the voucher's, epoch milliseconds (pages only)
};

// Narrows the lines a ledger shows; every part is optional.
struct LineFilter {
    std::optional<BusinessDate> date;
    std::optional<int64_t> voucherNo;
    std::optional<std::string> voucherType;
    std::optional<std::string> summaryContains;  // taken literally, no wildcards
    std::optional<BusinessDate> createdOn;       // the voucher's creation day, local time
    bool any() const { return date || voucherNo || voucherType || summaryContains || createdOn; }
};

// Every posted line of the subjects that passes the filter, in ledger order.
std::vector<PostedLine> postedLines(db::Connection& c, int64_t enterpriseId,
                                    const std::vector<int64_t>& subjectIds,
                                    const LineFilter& filter);

// The lines [offset, offset + limit) of the subjects' posted lines that pass
// the filter, from a day on when given, in ledger order, with their
// vouchers' creation time. Which lines they are comes from the index alone
// before the lines themselves are read, so a deep page does not read the
// lines it skips.
std::vector<PostedLine> postedLinePage(db::Connection& c, int64_t enterpriseId,
                                       const std::vector<int64_t>& subjectIds,
                                       const LineFilter& filter,
                                       const std::optional<BusinessDate>& fromDay, int64_t limit,
                                       int64_t offset);

// The number of the subjects' posted lines that pass the filter.
int64_t countPostedLines(db::Connection& c, int64_t enterpriseId,
                         const std::vector<int64_t>& subjectIds, const LineFilter& filter);

// Debit minus credit of the first n posted lines of the subjects from a day
// on (unfiltered).
Money netOfFirstLines(db::Connection& c, int64_t enterpriseId,
                      const std::vector<int64_t>& subjectIds, const BusinessDate& fromDay,
                      int64_t n);

// Debit minus credit of the subjects' posted lines from a day on that come
// before `line` in ledger order (unfiltered).
Money netBeforeLine(db::Connection& c, int64_t enterpriseId, const std::vector<int64_t>& subjectIds,
                    const BusinessDate& fromDay, const PostedLine& line);

}  // namespace korvex::accounting::reads
