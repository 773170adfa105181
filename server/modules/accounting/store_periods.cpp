// acc_periods and acc_period_log.
#include "common/time.hpp"
#include "modules/accounting/store.hpp"

namespace korvex::accounting {

namespace {

// Ends in the enterprise condition, so callers append further " AND ..." clauses with their own
// parameters after it.
constexpr const char* kPeriodSelect =
    "SELECT id, code, status, start_date, end_date FROM acc_periods WHERE enterprise_id = ?";

PeriodRow periodRow(const db::Row& r) {
    PeriodRow p;
    p.id = r.getInt(0);
    p.code = r.getString(1);
    p.status = r.getString(2);
    // A date that does not parse becomes a default BusinessDate instead of an error.
    p.start = BusinessDate::parse(r.getString(3)).value_or(BusinessDate());
    p.end = BusinessDate::parse(r.getString(4)).value_or(BusinessDate());
    return p;
}

}  // namespace

// Both bounds include d. If periods overlap, the one with the earliest start date wins.
std::optional<PeriodRow> periodOfDate(db::Connection& c, int64_t enterpriseId, BusinessDate d) {
    auto r = c.query(std::string(kPeriodSelect) +
                         " AND start_date <= ? AND end_date >= ? ORDER BY start_date LIMIT 1",
                     {enterpriseId, d.toString(), d.toString()});
    if (r.empty()) return std::nullopt;
    return periodRow(r.rows[0]);
}

std::optional<PeriodRow> periodById(db::Connection& c, int64_t enterpriseId, int64_t id) {
    auto r = c.query(std::string(kPeriodSelect) + " AND id = ?", {enterpriseId, id});
    if (r.empty()) return std::nullopt;
    return periodRow(r.rows[0]);
}

// Keyed by id, which also gives periodRanges its ascending order by id.
std::map<int64_t, PeriodRow> periodsById(db::Connection& c, int64_t enterpriseId) {
    std::map<int64_t, PeriodRow> out;
    for (const auto& r : c.query(kPeriodSelect, {enterpriseId}).rows) {
        auto p = periodRow(r);
        out[p.id] = p;
    }
    return out;
}

// The current period is the open one with the lowest code. The lookup runs before every flag is
// cleared, and then at most one flag is set, so with no open period none is current.
void refreshCurrentPeriod(db::Connection& c, int64_t enterpriseId) {
    auto r = c.query(
        "SELECT id FROM acc_periods WHERE enterprise_id = ? AND status = 'open' ORDER BY code "
        "LIMIT 1",
        {enterpriseId});
    c.exec("UPDATE acc_periods SET is_current = 0 WHERE enterprise_id = ? AND is_current <> 0",
           {enterpriseId});
    if (!r.empty())
        c.exec("UPDATE acc_periods SET is_current = 1 WHERE enterprise_id = ? AND id = ?",
               {enterpriseId, r.rows[0].getInt(0)});
}

}  // namespace korvex::accounting

namespace korvex::accounting {

namespace {

constexpr const char* kViewColumns =
    "SELECT id, code, name, start_date, end_date, status, is_current, closed_at, reopen_reason, "
    "year, month";

PeriodView viewOf(const db::Row& r) {
    PeriodView v;
    v.id = r.getInt(0);
    v.code = r.getString(1);
    v.name = r.getString(2);
    v.start = BusinessDate::parse(r.getString(3)).value_or(BusinessDate());
    v.end = BusinessDate::parse(r.getString(4)).value_or(BusinessDate());
    // Only the exact status "closed" counts as closed. Any other status reads as open.
    v.closed = r.getString(5) == "closed";
    v.current = r.getInt(6) != 0;
    v.closedAt = r.optInt(7);
    v.reopenReason = r.optString(8);
    v.year = r.getInt(9);
    v.month = r.getInt(10);
    return v;
}

// Returns the first column of the first row as text, or nullopt when there are no rows.
std::optional<std::string> firstCode(db::Connection& c, const std::string& sql,
                                     const std::vector<db::Value>& params) {
    auto r = c.query(sql, params);
    if (r.empty()) return std::nullopt;
    return r.rows[0].getString(0);
}

bool any(db::Connection& c, const std::string& sql, const std::vector<db::Value>& params) {
    return !c.query(sql, params).empty();
}

}  // namespace

std::optional<PeriodRow> periodByCode(db::Connection& c, int64_t ent, const std::string& code) {
    // On Postgres the matched row is locked FOR UPDATE until the transaction ends, so concurrent
    // work on the same period waits. Other dialects take no lock.
    auto r = c.query(std::string(kPeriodSelect) + " AND code = ?" +
                         (c.dialect() == db::Dialect::Postgres ? " FOR UPDATE" : ""),
                     {ent, code});
    if (r.empty()) return std::nullopt;
    return periodRow(r.rows[0]);
}

// On Postgres this takes a transaction-scoped advisory lock keyed on the enterprise, which is
// released at commit or rollback. On other dialects it does nothing.
void lockPeriodsOf(db::Connection& c, int64_t ent) {
    if (c.dialect() == db::Dialect::Postgres)
        c.query("SELECT pg_advisory_xact_lock(7310200, CAST(? AS INTEGER))", {ent % 2000000000});
}

std::vector<DateRange> periodRanges(db::Connection& c, int64_t ent) {
    std::vector<DateRange> out;
    // Each range carries the period's id, code and dates, in ascending id order.
    for (const auto& [id, p] : periodsById(c, ent)) out.push_back({id, p.code, p.start, p.end});
    return out;
}

// Ignores the period given by self. With no ORDER BY, the database chooses which closed code to
// return when several are later.
std::optional<std::string> closedPeriodAfter(db::Connection& c, int64_t ent,
                                             const std::string& code, int64_t self) {
    return firstCode(c,
                     "SELECT code FROM acc_periods WHERE enterprise_id = ? AND status = 'closed' "
                     "AND code > ? AND id <> ? LIMIT 1",
                     {ent, code, self});
}

// Returns the lowest code among the earlier periods that are not closed.
std::optional<std::string> openPeriodBefore(db::Connection& c, int64_t ent,
                                            const std::string& code) {
    return firstCode(c,
                     "SELECT code FROM acc_periods WHERE enterprise_id = ? AND status <> 'closed' "
                     "AND code < ? ORDER BY code LIMIT 1",
                     {ent, code});
}

// Returns the period that comes directly after the code in code order, whatever its status.
std::optional<int64_t> periodIdAfter(db::Connection& c, int64_t ent, const std::string& code) {
    auto r = c.query(
        "SELECT id FROM acc_periods WHERE enterprise_id = ? AND code > ? ORDER BY code LIMIT 1",
        {ent, code});
    if (r.empty()) return std::nullopt;
    return r.rows[0].getInt(0);
}

// Returns the highest closed code, or an empty string when no period is closed.
std::string latestClosedCode(db::Connection& c, int64_t ent) {
    return firstCode(c,
                     "SELECT code FROM acc_periods WHERE enterprise_id = ? AND status = 'closed' "
                     "ORDER BY code DESC LIMIT 1",
                     {ent})
        .value_or("");
}

// Every new period starts open and not current. refreshCurrentPeriod is what sets is_current.
int64_t insertPeriod(db::Connection& c, int64_t ent, const PeriodRecord& p) {
    return c.insert(
        "INSERT INTO acc_periods (enterprise_id, code, name, year, month, start_date, end_date, "
        "status, is_current) VALUES (?, ?, ?, ?, ?, ?, ?, 'open', 0)",
        {ent, p.code, p.name, int64_t(p.year), int64_t(p.month), p.start.toString(),
         p.end.toString()});
}

// Leaves status and is_current unchanged, so closing and reopening go only through the mark
// functions.
void updatePeriodRow(db::Connection& c, int64_t ent, int64_t id, const PeriodRecord& p) {
    c.exec(
        "UPDATE acc_periods SET code = ?, name = ?, year = ?, month = ?, start_date = ?, "
        "end_date = ? WHERE enterprise_id = ? AND id = ?",
        {p.code, p.name, int64_t(p.year), int64_t(p.month), p.start.toString(), p.end.toString(),
         ent, id});
}

// The balances, the log and the count rows are removed before the period row itself.
void deletePeriodRows(db::Connection& c, int64_t ent, int64_t id) {
    c.exec("DELETE FROM acc_subject_period_balances WHERE enterprise_id = ? AND period_id = ?",
           {ent, id});
    c.exec("DELETE FROM acc_period_log WHERE enterprise_id = ? AND period_id = ?", {ent, id});
    // Counts left at zero by vouchers deleted from the period.
    c.exec("DELETE FROM acc_voucher_counts WHERE enterprise_id = ? AND period_id = ?", {ent, id});
    c.exec("DELETE FROM acc_periods WHERE enterprise_id = ? AND id = ?", {ent, id});
}

void markPeriodClosed(db::Connection& c, int64_t ent, int64_t id, int64_t userId) {
    // The same timestamp goes into closed_at and into the log entry.
    int64_t now = nowMillis();
    c.exec(
        "UPDATE acc_periods SET status = 'closed', closed_at = ?, closed_by = ? WHERE "
        "enterprise_id = ? AND id = ?",
        {now, userId, ent, id});
    c.exec(
        "INSERT INTO acc_period_log (enterprise_id, period_id, action, reason, user_id, at) "
        "VALUES (?, ?, 'close', NULL, ?, ?)",
        {ent, id, userId, now});
}

void markPeriodReopened(db::Connection& c, int64_t ent, int64_t id, const std::string& reason,
                        int64_t userId) {
    // Clears closed_at and closed_by, and stores the reason both on the period and in the log.
    c.exec(
        "UPDATE acc_periods SET status = 'open', closed_at = NULL, closed_by = NULL, "
        "reopen_reason = ? WHERE enterprise_id = ? AND id = ?",
        {reason, ent, id});
    c.exec(
        "INSERT INTO acc_period_log (enterprise_id, period_id, action, reason, user_id, at) "
        "VALUES (?, ?, 'reopen', ?, ?, ?)",
        {ent, id, reason, userId, nowMillis()});
}

bool periodHasVouchers(db::Connection& c, int64_t ent, int64_t periodId) {
    return any(c, "SELECT 1 FROM acc_vouchers WHERE enterprise_id = ? AND period_id = ? LIMIT 1",
               {ent, periodId});
}

bool periodHasOpenings(db::Connection& c, int64_t ent, int64_t periodId) {
    return any(c,
               "SELECT 1 FROM acc_subject_period_balances WHERE enterprise_id = ? AND period_id "
               "= ? AND opening <> 0 LIMIT 1",
               {ent, periodId});
}

bool vouchersOutside(db::Connection& c, int64_t ent, int64_t periodId, BusinessDate start,
                     BusinessDate end) {
    // The period's bounds include both ends. Any voucher dated before start or after end makes
    // this true.
    return any(c,
               "SELECT 1 FROM acc_vouchers WHERE enterprise_id = ? AND period_id = ? AND "
               "(voucher_date < ? OR voucher_date > ?) LIMIT 1",
               {ent, periodId, start.toString(), end.toString()});
}

Unposted unpostedVouchers(db::Connection& c, int64_t ent, int64_t periodId) {
    // The example is the lowest type-number text, compared as text. Type "A" number 10 therefore
    // gives "A-10", which sorts before "A-9".
    auto r = c.query(
        "SELECT COUNT(*), MIN(voucher_type || '-' || CAST(voucher_no AS TEXT)) FROM acc_vouchers "
        "WHERE enterprise_id = ? AND period_id = ? AND status IN (0, 1, 2)",
        {ent, periodId});
    Unposted out;
    out.count = r.rows[0].getInt(0);
    // MIN is NULL when no rows match, so the example is read only when the count is above zero.
    if (out.count > 0) out.example = r.rows[0].getString(1);
    return out;
}

std::vector<PeriodView> listPeriods(db::Database& db, int64_t ent, const kit::Page& page,
                                    int64_t& total) {
    // The total ignores paging. Periods are sorted by code.
    total = db.query("SELECT COUNT(*) FROM acc_periods WHERE enterprise_id = ?", {ent})
                .rows[0]
                .getInt(0);
    std::string sql =
        std::string(kViewColumns) + " FROM acc_periods WHERE enterprise_id = ? ORDER BY code";
    std::vector<db::Value> params{ent};
    if (!page.all) {
        sql += " LIMIT ? OFFSET ?";
        params.push_back(page.size);
        params.push_back(page.offset());
    }
    std::vector<PeriodView> out;
    for (const auto& r : db.query(sql, params).rows) out.push_back(viewOf(r));
    return out;
}

// Uses the same columns as listPeriods, so a single read and a list row produce the same view.
std::optional<PeriodView> periodView(db::Database& db, int64_t ent, int64_t id) {
    auto r =
        db.query(std::string(kViewColumns) + " FROM acc_periods WHERE enterprise_id = ? AND id = ?",
                 {ent, id});
    if (r.empty()) return std::nullopt;
    return viewOf(r.rows[0]);
}

}  // namespace korvex::accounting
