// The accounting store: the module's SQL, one file per table family.
//   store_subjects.cpp       acc_subjects
//   store_periods.cpp        acc_periods, acc_period_log
//   store_vouchers.cpp       acc_vouchers, acc_voucher_lines, acc_voucher_audit,
//                            acc_voucher_counts
//   store_voucher_reads.cpp  the voucher list, detail and audit trail
//   store_entries.cpp        the entry lines on their own (list, detail, export)
//   store_balances.cpp       acc_subject_period_balances
//   store_auxiliary.cpp      acc_aux_types, acc_aux_items
// Amounts are kept as integer cents in these tables; the store turns them into
// Money at its edge, so nothing above it sees a cent count. Every statement is
// scoped by enterprise_id. A missing voucher is refused (Refused, NotFound).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/business_date.hpp"
#include "common/decimal.hpp"
#include "db/database.hpp"
#include "kit/paging.hpp"
#include "kit/sql.hpp"
#include "modules/accounting/rules.hpp"

namespace korvex::accounting {

using kit::insertRows;
using kit::placeholders;

// Amount columns hold cents.
inline Money moneyAt(const db::Row& r, size_t i) {
    return Money::fromUnits(r.getInt(i));
}
inline db::Value cents(Money m) {
    return m.units();
}

// ---- Periods (store_periods.cpp) -------------------------------------------

struct PeriodRow {
    int64_t id = 0;
    std::string code;
    std::string status;  // open | closed
    BusinessDate start, end;
    bool closed() const { return status == "closed"; }
};
// The period whose dates hold the day, if any.
std::optional<PeriodRow> periodOfDate(db::Connection& c, int64_t enterpriseId, BusinessDate d);
std::optional<PeriodRow> periodById(db::Connection& c, int64_t enterpriseId, int64_t id);
// Every period of the enterprise by id.
std::map<int64_t, PeriodRow> periodsById(db::Connection& c, int64_t enterpriseId);
// Marks the earliest open period as the current one (none when all are closed).
void refreshCurrentPeriod(db::Connection& c, int64_t enterpriseId);
// Locked for the transaction's change (FOR UPDATE on PostgreSQL).
std::optional<PeriodRow> periodByCode(db::Connection& c, int64_t enterpriseId,
                                      const std::string& code);
// Serialises closing and reopening within an enterprise (PostgreSQL; SQLite
// writes one at a time anyway).
void lockPeriodsOf(db::Connection& c, int64_t enterpriseId);
std::vector<DateRange> periodRanges(db::Connection& c, int64_t enterpriseId);
// The code of a closed period after `code` other than `self`, if any.
std::optional<std::string> closedPeriodAfter(db::Connection& c, int64_t enterpriseId,
                                             const std::string& code, int64_t self);
// The first period before `code` that is not closed, if any.
std::optional<std::string> openPeriodBefore(db::Connection& c, int64_t enterpriseId,
                                            const std::string& code);
// The id of the first period after `code`, if any.
std::optional<int64_t> periodIdAfter(db::Connection& c, int64_t enterpriseId,
                                     const std::string& code);
// The code of the latest closed period ("" when none).
std::string latestClosedCode(db::Connection& c, int64_t enterpriseId);

struct PeriodRecord {
    std::string code, name;
    int year = 0, month = 0;
    BusinessDate start, end;
};
// Both throw db::DbError on a taken code (unique violation).
int64_t insertPeriod(db::Connection& c, int64_t enterpriseId, const PeriodRecord& p);
void updatePeriodRow(db::Connection& c, int64_t enterpriseId, int64_t id, const PeriodRecord& p);
// The period with its balances, log and kept counts.
void deletePeriodRows(db::Connection& c, int64_t enterpriseId, int64_t id);
void markPeriodClosed(db::Connection& c, int64_t enterpriseId, int64_t id, int64_t userId);
void markPeriodReopened(db::Connection& c, int64_t enterpriseId, int64_t id,
                        const std::string& reason, int64_t userId);

bool periodHasVouchers(db::Connection& c, int64_t enterpriseId, int64_t periodId);
bool periodHasOpenings(db::Connection& c, int64_t enterpriseId, int64_t periodId);
// Whether vouchers of the period are dated outside [start, end].
bool vouchersOutside(db::Connection& c, int64_t enterpriseId, int64_t periodId, BusinessDate start,
                     BusinessDate end);
struct Unposted {
    int64_t count = 0;
    std::string example;  // the label of one of them
};
// Vouchers of the period in draft, pending or reviewed.
Unposted unpostedVouchers(db::Connection& c, int64_t enterpriseId, int64_t periodId);

struct PeriodView {
    int64_t id = 0;
    std::string code, name;
    BusinessDate start, end;
    bool closed = false, current = false;
    std::optional<int64_t> closedAt;  // epoch milliseconds
    std::optional<std::string> reopenReason;
    int64_t year = 0, month = 0;
};
// In code order; one page unless the whole list is asked for.
std::vector<PeriodView> listPeriods(db::Database& db, int64_t enterpriseId, const kit::Page& page,
                                    int64_t& total);
std::optional<PeriodView> periodView(db::Database& db, int64_t enterpriseId, int64_t id);

// ---- Vouchers (store_vouchers.cpp) -----------------------------------------

struct VoucherHead {
    int64_t id = 0;
    int64_t periodId = 0;
    std::string type;
    int64_t no = 0;
    std::string date;
    int status = 0;
    int64_t preparerId = 0;
    std::optional<int64_t> reversalOfId;
    std::string label() const;  // 记-12
};
// Vouchers by id, locked for the transaction's change (FOR UPDATE on
// PostgreSQL); refused (NotFound) when one is missing.
std::vector<VoucherHead> loadVouchers(db::Connection& c, int64_t enterpriseId,
                                      const std::vector<int64_t>& ids);

// The next free number of a type in a period.
int64_t nextVoucherNo(db::Connection& c, int64_t enterpriseId, int64_t periodId,
                      const std::string& type);

// The head of a voucher as written by a save. Totals come from the lines.
struct VoucherRecord {
    int64_t periodId = 0;
    BusinessDate date;
    std::string type;
    int64_t no = 0;
    int status = 0;
    std::string summary, remark, originalDocNo;
    int64_t attachments = 0;
    int64_t preparerId = 0;
    std::optional<int64_t> reversalOfId;
    Money debit, credit;
};
// Throw db::DbError on a taken number (unique violation).
int64_t insertVoucher(db::Connection& c, int64_t enterpriseId, const VoucherRecord& v);
void updateVoucher(db::Connection& c, int64_t enterpriseId, int64_t id, const VoucherRecord& v);
void deleteVoucher(db::Connection& c, int64_t enterpriseId, int64_t id);

struct LineRecord {
    std::optional<int64_t> subjectId;
    std::string summary;
    Money debit, credit;
    std::optional<int64_t> auxItemId;
};
// Lines numbered from firstNo in the order given.
void insertLines(db::Connection& c, int64_t enterpriseId, int64_t voucherId,
                 const std::vector<LineRecord>& lines, size_t firstNo = 1);
void updateLine(db::Connection& c, int64_t enterpriseId, int64_t lineId, int64_t lineNo,
                const LineRecord& l);
void deleteLine(db::Connection& c, int64_t enterpriseId, int64_t lineId);
std::vector<int64_t> lineIdsOf(db::Connection& c, int64_t enterpriseId, int64_t voucherId);
std::vector<LineRecord> linesOfVoucher(db::Connection& c, int64_t enterpriseId, int64_t voucherId);
bool voucherExists(db::Connection& c, int64_t enterpriseId, int64_t voucherId);
// The voucher a line belongs to, if the line exists.
std::optional<int64_t> lineVoucher(db::Connection& c, int64_t enterpriseId, int64_t lineId);
// One line with its number; returns its id.
int64_t insertLine(db::Connection& c, int64_t enterpriseId, int64_t voucherId, int64_t lineNo,
                   const LineRecord& l);
// A line rewritten, possibly into another voucher.
void moveLine(db::Connection& c, int64_t enterpriseId, int64_t lineId, int64_t voucherId,
              int64_t lineNo, const LineRecord& l);
// A pending voucher back to draft (its lines' copies follow in afterVoucherChange).
void setDraft(db::Connection& c, int64_t enterpriseId, int64_t voucherId);

// The label ("记-3") of a live (not voided) reversal of the voucher, if any.
std::optional<std::string> liveReversalOf(db::Connection& c, int64_t enterpriseId,
                                          int64_t voucherId);
// Those of the vouchers that have a live reversal.
std::vector<int64_t> reversedAmong(db::Connection& c, int64_t enterpriseId,
                                   const std::vector<int64_t>& ids);

// Sets the status of the vouchers with its who-and-when columns.
void setVoucherStatus(db::Connection& c, int64_t enterpriseId, const std::vector<int64_t>& ids,
                      VoucherAction action, int64_t userId, int64_t now);

void audit(db::Connection& c, int64_t enterpriseId, int64_t voucherId, const std::string& action,
           std::optional<int> from, std::optional<int> to, int64_t userId,
           const std::string& note = "");
// One audit row per voucher, inserted in batches.
void auditMany(db::Connection& c, int64_t enterpriseId, const std::vector<VoucherHead>& vouchers,
               const std::string& action, int to, int64_t userId);

// Recomputes a voucher's debit and credit totals from its lines.
void refreshTotals(db::Connection& c, int64_t enterpriseId, int64_t voucherId);

// Every write to vouchers or their lines goes between these two, in the same
// transaction: `beforeVoucherChange` takes the vouchers out of the kept
// counts (by period, status and type); `afterVoucherChange` copies each
// voucher's period, date, type, number and status onto its lines and counts
// the vouchers again. A new voucher needs only the second, a deleted one only
// the first.
void beforeVoucherChange(db::Connection& c, int64_t enterpriseId, const std::vector<int64_t>& ids);
void afterVoucherChange(db::Connection& c, int64_t enterpriseId, const std::vector<int64_t>& ids);
// Counts every voucher of the enterprise afresh (after a bulk load).
void recountVouchers(db::Connection& c, int64_t enterpriseId);

// ---- Balances (store_balances.cpp) -----------------------------------------

// Adds (sign +1) or removes (sign -1) the lines of the vouchers to/from the
// per-period subject balances (amounts and line counts), in batched upserts.
// Refused (Conflict) when a line has no subject.
void applyToBalances(db::Connection& c, int64_t enterpriseId, const std::vector<int64_t>& ids,
                     int sign);

// Every subject's figures in the period (debit sense).
std::map<int64_t, PeriodFigures> periodFigures(db::Connection& c, int64_t enterpriseId,
                                               int64_t periodId);
// The period's openings become exactly these (others are set to zero).
void replaceOpenings(db::Connection& c, int64_t enterpriseId, int64_t periodId,
                     const std::map<int64_t, Money>& openings);
// The period's debit, credit and line counts afresh from its posted lines.
void recomputeMovements(db::Connection& c, int64_t enterpriseId, int64_t periodId);

}  // namespace korvex::accounting

namespace korvex::accounting {

// ---- Voucher reads (store_voucher_reads.cpp) -------------------------------

struct LineView {
    int64_t entryId = 0;
    int64_t entryNo = 0;
    std::string summary;
    std::optional<int64_t> subjectId;
    std::optional<std::string> subjectCode, subjectName;
    Money debit, credit;
    std::optional<int64_t> auxItemId, auxTypeId;
    std::optional<std::string> auxItemName;
};

struct VoucherView {
    int64_t id = 0;
    std::string type;
    int64_t no = 0;
    std::string date;
    int64_t status = 0;
    int64_t attachments = 0;
    std::string originalDocNo;
    std::optional<std::string> preparerName, reviewerName, posterName;
    std::string remark;
    int64_t createdAt = 0;  // epoch milliseconds
    int64_t periodId = 0;
    std::string periodCode;
    Money debitTotal, creditTotal;
    std::string summary;
    std::optional<int64_t> reviewedAt, postedAt;
    std::optional<int64_t> reversalOfId;
    int64_t preparerId = 0;
    std::vector<LineView> lines;
};

// The voucher list's filters; all optional. `from` is the first day, `to`
// the day after the last (exclusive).
struct VoucherFilter {
    std::optional<int64_t> number;
    std::optional<std::string> type;
    std::optional<int64_t> status;
    std::optional<std::string> from, to;
    std::optional<std::string> preparer;  // part of the preparer's name
    std::optional<int64_t> subjectId;     // a parent finds its descendants' lines
    std::optional<std::string> summary;   // part of a line's summary
};

struct VoucherPage {
    std::vector<VoucherView> vouchers;  // newest first, with their lines
    int64_t total = 0;
};
VoucherPage listVouchers(db::Database& db, int64_t enterpriseId, const VoucherFilter& f,
                         int64_t limit, int64_t offset);

std::optional<VoucherView> voucherView(db::Database& db, int64_t enterpriseId, int64_t id);

struct AuditRow {
    std::string action;
    std::optional<int64_t> fromStatus, toStatus;
    std::optional<std::string> userName;
    int64_t at = 0;
    std::string note;
};
// Oldest first; empty when the voucher has no trail (or is not the
// enterprise's).
std::vector<AuditRow> voucherAudit(db::Database& db, int64_t enterpriseId, int64_t voucherId);

}  // namespace korvex::accounting

namespace korvex::accounting {

// ---- Subjects (store_subjects.cpp) -----------------------------------------

// The enterprise's subjects for the balance check.
std::map<int64_t, SubjectFacts> subjectFacts(db::Connection& c, int64_t enterpriseId);

struct SubjectRow {
    int64_t id = 0;
    std::string code, name, type, direction;
    std::optional<int64_t> parentId;
    int level = 1;
    bool enabled = true;
};
std::optional<SubjectRow> subjectById(db::Connection& c, int64_t enterpriseId, int64_t id);
std::optional<SubjectRow> subjectByCode(db::Connection& c, int64_t enterpriseId,
                                        const std::string& code);
bool hasSubjects(db::Connection& c, int64_t enterpriseId);
bool subjectHasChildren(db::Connection& c, int64_t enterpriseId, int64_t id);
bool subjectHasLines(db::Connection& c, int64_t enterpriseId, int64_t id);
// Balances with an amount (a zero row left by an unposting does not count).
bool subjectHasBalances(db::Connection& c, int64_t enterpriseId, int64_t id);
std::vector<std::string> childCodes(db::Connection& c, int64_t enterpriseId, int64_t parentId);
// Every subject of the enterprise as a tree node, by id.
std::map<int64_t, TreeNode> subjectTree(db::Connection& c, int64_t enterpriseId);

struct SubjectRecord {
    std::string code, name;
    std::optional<int64_t> parentId;
    int level = 1;
    std::string type, direction;
    bool leaf = true;
    bool enabled = true;
    int64_t sortOrder = 0;
    int64_t createdAt = 0;  // epoch milliseconds
};
// Throw db::DbError on a taken code (unique violation).
int64_t insertSubject(db::Connection& c, int64_t enterpriseId, const SubjectRecord& s);
// Rewrites code, name, parent, level, type, direction and enabled (leaf and
// sort order stay).
void updateSubjectRow(db::Connection& c, int64_t enterpriseId, int64_t id, const SubjectRecord& s);
// A descendant follows its moved or recoded ancestor: the ancestor's old code
// prefix becomes the new one, the level shifts, the type becomes the
// ancestor's.
void followAncestor(db::Connection& c, int64_t enterpriseId, int64_t id, const std::string& oldCode,
                    const std::string& newCode, int levelDelta, const std::string& type);
// is_leaf again from whether the subject has children.
void refreshLeaf(db::Connection& c, int64_t enterpriseId, int64_t id);
// The subject with its (empty) balance rows.
void deleteSubjectRows(db::Connection& c, int64_t enterpriseId, int64_t id);

struct SubjectView {
    int64_t id = 0;
    std::string code, name;
    int64_t level = 1;
    std::optional<int64_t> parentId;
    std::optional<std::string> parentCode;
    std::string type, direction;
    bool leaf = true, enabled = true;
    int64_t sortOrder = 0;
    int64_t createdAt = 0;  // epoch milliseconds
};
// The chart's filters; all optional.
struct SubjectFilter {
    std::optional<std::string> type, direction;
    std::optional<bool> enabled;
    std::optional<std::string> codePrefix, nameContains;  // taken literally
    std::optional<std::string> parentCode;                // "0": top level
};
// In code order.
std::vector<SubjectView> listSubjects(db::Database& db, int64_t enterpriseId,
                                      const SubjectFilter& f);
std::optional<SubjectView> subjectView(db::Database& db, int64_t enterpriseId, int64_t id);

// ---- Auxiliary accounting (store_auxiliary.cpp) ----------------------------

bool auxTypeExists(db::Connection& c, int64_t enterpriseId, int64_t typeId);
bool auxTypeHasItems(db::Connection& c, int64_t enterpriseId, int64_t typeId);
// Throw db::DbError on a taken code (unique violation); the update answers
// whether the category exists.
int64_t insertAuxType(db::Connection& c, int64_t enterpriseId, const std::string& code,
                      const std::string& name);
bool updateAuxTypeRow(db::Connection& c, int64_t enterpriseId, int64_t id, const std::string& code,
                      const std::string& name);
void deleteAuxTypeRow(db::Connection& c, int64_t enterpriseId, int64_t id);

bool auxItemExists(db::Connection& c, int64_t enterpriseId, int64_t itemId);
// The category of an auxiliary item, if the item exists.
std::optional<int64_t> auxItemType(db::Connection& c, int64_t enterpriseId, int64_t itemId);
// "code name" of an item, if it exists.
std::optional<std::string> auxItemLabel(db::Connection& c, int64_t enterpriseId, int64_t itemId);
bool auxItemInUse(db::Connection& c, int64_t enterpriseId, int64_t itemId);
struct AuxItemRecord {
    int64_t typeId = 0;
    std::string code, name;
    int64_t status = 1;
    std::optional<BusinessDate> createdDate;  // kept as it was when not given
};
// Throw db::DbError on a taken code (unique violation); the update answers
// whether the item exists.
int64_t insertAuxItem(db::Connection& c, int64_t enterpriseId, const AuxItemRecord& i);
bool updateAuxItemRow(db::Connection& c, int64_t enterpriseId, int64_t id, const AuxItemRecord& i);
void deleteAuxItemRow(db::Connection& c, int64_t enterpriseId, int64_t id);

struct AuxTypeView {
    int64_t id = 0;
    std::string name, code;
    int64_t createdAt = 0;  // epoch milliseconds
};
struct AuxTypeFilter {
    std::optional<std::string> nameContains, codeContains;  // taken literally
};
// In code order; one page unless the whole list is asked for.
std::vector<AuxTypeView> listAuxTypes(db::Database& db, int64_t enterpriseId,
                                      const AuxTypeFilter& f, const kit::Page& page,
                                      int64_t& total);
std::optional<AuxTypeView> auxTypeView(db::Database& db, int64_t enterpriseId, int64_t id);

struct AuxItemView {
    int64_t id = 0;
    int64_t typeId = 0;
    std::string typeName, code, name;
    int64_t status = 1;
    std::string createdDay;  // YYYY-MM-DD: as given, else the local day of creation
};
struct AuxItemFilter {
    std::optional<int64_t> typeId;
    std::optional<std::string> codeContains, nameContains;  // taken literally
    std::optional<int64_t> status;
};
// In code order; one page unless the whole list is asked for.
std::vector<AuxItemView> listAuxItems(db::Database& db, int64_t enterpriseId,
                                      const AuxItemFilter& f, const kit::Page& page,
                                      int64_t& total);
std::optional<AuxItemView> auxItemView(db::Database& db, int64_t enterpriseId, int64_t id);

// ---- Entry lines on their own (store_entries.cpp) --------------------------

struct EntryView {
    int64_t id = 0;
    int64_t voucherId = 0;
    int64_t lineNo = 0;
    std::optional<int64_t> subjectId;
    std::optional<std::string> subjectCode, subjectName;
    Money debit, credit;
    std::string summary;
    std::optional<int64_t> auxTypeId, auxItemId;
    std::optional<std::string> auxItemName;
    int64_t createdAt = 0;  // the voucher's, epoch milliseconds
    std::string voucherType;
    int64_t voucherNo = 0;
    int64_t voucherStatus = 0;
    std::string voucherDate;
    std::optional<std::string> preparerName;
};
// The entry list's filters; all optional.
struct EntryFilter {
    std::optional<int64_t> voucherId, lineNo;
    std::optional<Money> debit, credit;  // exactly this amount
    std::optional<std::string> summary;  // part of the summary, taken literally
    std::optional<int64_t> auxItemId;
    std::optional<int64_t> subjectId;       // a parent finds its descendants' lines
    std::optional<BusinessDate> createdOn;  // the voucher's creation day, local time
    bool any() const {
        return voucherId || lineNo || debit || credit || summary || auxItemId || subjectId ||
               createdOn;
    }
};
struct EntryPage {
    std::vector<EntryView> entries;  // newest line first
    int64_t total = 0;
};
EntryPage listEntries(db::Database& db, int64_t enterpriseId, const EntryFilter& f, int64_t limit,
                      int64_t offset);
// In voucher order (date, type, number, line number), at most `limit`.
std::vector<EntryView> entriesInVoucherOrder(db::Database& db, int64_t enterpriseId,
                                             const EntryFilter& f, int64_t limit);
std::optional<EntryView> entryView(db::Database& db, int64_t enterpriseId, int64_t id);

}  // namespace korvex::accounting
