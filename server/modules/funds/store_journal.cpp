// fund_journal_entries, and the totals kept in step with them:
// fund_day_totals, fund_day_item_totals, fund_month_item_totals.
//
// Without a fee item or search filter the day list reads the day totals only
// (one row per account and day), never the entries; with a fee item alone it
// reads the day totals per fee item.
#include <map>

#include "common/text.hpp"
#include "common/time.hpp"
#include "modules/funds/store.hpp"

namespace korvex::funds {

namespace {

// The join that gives a row of a per-account table `t` its currency (as a.currency).
const char* kAccountJoin = " JOIN fund_accounts a ON a.id = t.account_id";

// Narrows rows of `t` (joined to its account `a`) to the filter's account or
// currency.
std::string scope(const JournalFilter& f, std::vector<db::Value>& params,
                  const char* accountColumn = "t.account_id") {
    // Parameters are pushed in the order their placeholders appear, so callers must call this
    // exactly where its text lands in the SQL relative to other conditions. The currency condition
    // refers to alias `a`, so the query must join fund_accounts as `a`.
    std::string w;
    if (f.account) {
        w += std::string(" AND ") + accountColumn + " = ?";
        params.push_back(*f.account);
    }
    if (f.currency) {
        w += " AND a.currency = ?";
        params.push_back(*f.currency);
    }
    return w;
}

// Both bounds are inclusive. Days are compared as the text BusinessDate::toString produces.
std::string dayRange(const JournalFilter& f, std::vector<db::Value>& params,
                     const char* dayColumn) {
    std::string w;
    if (f.from) {
        w += std::string(" AND ") + dayColumn + " >= ?";
        params.push_back(f.from->toString());
    }
    if (f.to) {
        w += std::string(" AND ") + dayColumn + " <= ?";
        params.push_back(f.to->toString());
    }
    return w;
}

// An ORDER BY term putting currencies in list order.
std::string currencyOrder(const std::string& column, std::vector<db::Value>& params) {
    // For a list {X, Y} this yields "CASE cur WHEN ? THEN 0 WHEN ? THEN 1 ELSE 2 END" and pushes X
    // and Y, so unlisted currencies sort last. It appends parameters, so it must be called after
    // every earlier placeholder's value is pushed and before the LIMIT and OFFSET values.
    std::string sql = "CASE " + column;
    const auto& list = currencies();
    for (size_t i = 0; i < list.size(); ++i) {
        sql += " WHEN ? THEN " + std::to_string(i);
        params.push_back(list[i]);
    }
    return sql + " ELSE " + std::to_string(list.size()) + " END";
}

// WHERE conditions over fund_journal_entries e joined to its account a (live
// entries of the enterprise).
std::string entryWhere(const JournalFilter& f, int64_t enterpriseId,
                       std::vector<db::Value>& params) {
    // Cancelled entries never match. A search matches the pattern against sku or number, or any
    // fee item id in searchItems. The pattern is pushed once per LIKE placeholder. Postgres gets
    // ILIKE, so the match there ignores case.
    std::string w = " WHERE e.enterprise_id = ? AND e.cancelled_at IS NULL";
    params.push_back(enterpriseId);
    w += scope(f, params, "e.account_id");
    if (f.feeItem) {
        w += " AND e.fee_item_id = ?";
        params.push_back(*f.feeItem);
    }
    w += dayRange(f, params, "e.day");
    if (f.search) {
        std::string pattern = likeContains(*f.search);
        std::string like = f.postgres ? " ILIKE " : " LIKE ";
        w += " AND (e.sku" + like + "? ESCAPE '\\' OR e.number" + like + "? ESCAPE '\\'";
        params.push_back(pattern);
        params.push_back(pattern);
        for (int64_t id : f.searchItems) {
            w += " OR e.fee_item_id = ?";
            params.push_back(id);
        }
        w += ")";
    }
    return w;
}

// The days of the account (or of all accounts, per currency) with their
// running balance: r(cur, day, income, expense, balance).
std::string runningDays(const JournalFilter& f, int64_t enterpriseId,
                        std::vector<db::Value>& params) {
    // Sums income and expense per currency and day across the accounts in scope, then keeps a
    // running sum per currency in day order. For example, days of +100/−30 and +0/−20 give
    // balances 70 and 50. No day range is applied here, so each balance includes every earlier
    // day; callers narrow by day on r afterwards.
    std::string sql =
        "r AS (SELECT cur, day, income, expense, SUM(income - expense) OVER (PARTITION BY cur "
        "ORDER BY day ROWS UNBOUNDED PRECEDING) AS balance FROM (SELECT a.currency AS cur, t.day "
        "AS day, SUM(t.income) AS income, SUM(t.expense) AS expense FROM fund_day_totals t" +
        std::string(kAccountJoin) + " WHERE t.enterprise_id = ?";
    params.push_back(enterpriseId);
    sql += scope(f, params);
    sql += " GROUP BY a.currency, t.day) d)";
    return sql;
}

// Columns: day, income, expense, balance, currency.
DayRow dayRow(const db::Row& row) {
    // Expects day in column 0 and currency in column 4, as every dayPage query selects them.
    return DayRow{row.getString(0), row.getString(4), moneyAt(row, 1), moneyAt(row, 2),
                  moneyAt(row, 3)};
}

// The (day, currency) pairs that have live entries, as a query with the
// columns "day" and "cur": from the day totals, or from the day totals per
// fee item when a fee item is chosen.
std::string candidateDays(const JournalFilter& f, int64_t enterpriseId,
                          std::vector<db::Value>& params) {
    // DISTINCT gives one pair per currency and day. For example, two CNY accounts and one USD
    // account active on the same day yield two pairs, not three.
    std::string sql = std::string("SELECT DISTINCT t.day AS day, a.currency AS cur FROM ") +
                      (f.feeItem ? "fund_day_item_totals t" : "fund_day_totals t") + kAccountJoin +
                      " WHERE t.enterprise_id = ?";
    params.push_back(enterpriseId);
    if (f.feeItem) {
        sql += " AND t.fee_item_id = ?";
        params.push_back(*f.feeItem);
    }
    sql += scope(f, params);
    sql += dayRange(f, params, "t.day");
    return sql;
}

// Counts (day, currency) pairs, which equals the number of rows the day list can show.
int64_t countCandidateDays(db::Database& db, int64_t enterpriseId, const JournalFilter& f) {
    std::vector<db::Value> params;
    std::string sql = "SELECT COUNT(*) FROM (" + candidateDays(f, enterpriseId, params) + ") d";
    return db.query(sql, params).rows[0].getInt(0);
}

// The inner joins supply the fee item name and the account name and currency for each entry.
const char* kEntryColumns =
    "SELECT e.id, e.booked_at, i.name, e.number, e.sku, e.ftype, e.amount, e.postdate, "
    "e.remark, a.name, a.currency, e.day, e.account_id FROM fund_journal_entries e JOIN "
    "fund_fee_items i ON i.id = e.fee_item_id JOIN fund_accounts a ON a.id = e.account_id";

}  // namespace

// ---- The ledger's writes ----------------------------------------------------

int64_t insertEntry(db::Connection& c, const Booking& b) {
    // Unlike optValue, this also stores an empty string as NULL.
    auto opt = [](const std::optional<std::string>& s) -> db::Value {
        return s && !s->empty() ? db::Value(*s) : db::null();
    };
    // Totals are not touched here; adjustTotals carries the matching deltas for the same day,
    // account and fee item.
    return c.insert(
        "INSERT INTO fund_journal_entries (enterprise_id, account_id, fee_item_id, ftype, amount, "
        "day, booked_at, number, sku, postdate, remark, source, created_by) VALUES (?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {b.enterpriseId, b.accountId, b.feeItemId, std::string(b.income ? "in" : "out"),
         b.amount.units(), b.day.toString(), b.bookedAt, opt(b.number), opt(b.sku), opt(b.postdate),
         opt(b.remark), b.source, b.userId ? db::Value(*b.userId) : db::null()});
}

// A positive entry count upserts all three totals tables by adding the deltas. Otherwise the
// deltas, for instance −50 income and −1 entries when cancelling an income entry, are applied to
// existing rows only. Day rows whose entry count drops to zero or below are then deleted, so the
// day list stops showing them. Month totals carry no count and are never deleted; zero rows left
// behind are skipped by currenciesInvolved. The month key is the first seven characters of `day`.
void adjustTotals(db::Connection& c, int64_t enterpriseId, const std::string& day,
                  int64_t accountId, int64_t feeItemId, Money incomeDelta, Money expenseDelta,
                  int64_t entries) {
    int64_t income = incomeDelta.units(), expense = expenseDelta.units();
    if (entries > 0) {
        c.exec(
            "INSERT INTO fund_day_totals (enterprise_id, account_id, day, income, expense, "
            "entries) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (enterprise_id, account_id, day) DO "
            "UPDATE SET income = fund_day_totals.income + excluded.income, expense = "
            "fund_day_totals.expense + excluded.expense, entries = fund_day_totals.entries + "
            "excluded.entries",
            {enterpriseId, accountId, day, income, expense, entries});
        c.exec(
            "INSERT INTO fund_month_item_totals (enterprise_id, account_id, month, fee_item_id, "
            "income, expense) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (enterprise_id, account_id, "
            "month, fee_item_id) DO UPDATE SET income = fund_month_item_totals.income + "
            "excluded.income, expense = fund_month_item_totals.expense + excluded.expense",
            {enterpriseId, accountId, day.substr(0, 7), feeItemId, income, expense});
        c.exec(
            "INSERT INTO fund_day_item_totals (enterprise_id, account_id, day, fee_item_id, "
            "income, expense, entries) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (enterprise_id, "
            "account_id, day, fee_item_id) DO UPDATE SET income = fund_day_item_totals.income + "
            "excluded.income, expense = fund_day_item_totals.expense + excluded.expense, entries "
            "= fund_day_item_totals.entries + excluded.entries",
            {enterpriseId, accountId, day, feeItemId, income, expense, entries});
        return;
    }
    c.exec(
        "UPDATE fund_day_totals SET income = income + ?, expense = expense + ?, entries = "
        "entries + ? WHERE enterprise_id = ? AND account_id = ? AND day = ?",
        {income, expense, entries, enterpriseId, accountId, day});
    c.exec(
        "DELETE FROM fund_day_totals WHERE enterprise_id = ? AND account_id = ? AND day = ? AND "
        "entries <= 0",
        {enterpriseId, accountId, day});
    c.exec(
        "UPDATE fund_month_item_totals SET income = income + ?, expense = expense + ? WHERE "
        "enterprise_id = ? AND account_id = ? AND month = ? AND fee_item_id = ?",
        {income, expense, enterpriseId, accountId, day.substr(0, 7), feeItemId});
    c.exec(
        "UPDATE fund_day_item_totals SET income = income + ?, expense = expense + ?, entries = "
        "entries + ? WHERE enterprise_id = ? AND account_id = ? AND day = ? AND fee_item_id = ?",
        {income, expense, entries, enterpriseId, accountId, day, feeItemId});
    c.exec(
        "DELETE FROM fund_day_item_totals WHERE enterprise_id = ? AND account_id = ? AND day = ? "
        "AND fee_item_id = ? AND entries <= 0",
        {enterpriseId, accountId, day, feeItemId});
}

// Returns nullopt for entries that are cancelled or belong to another enterprise. ftype "in"
// becomes an income flag, giving the values needed to reverse the totals.
std::optional<LiveEntry> liveEntry(db::Connection& c, int64_t ent, int64_t id) {
    auto r = c.query(
        "SELECT account_id, fee_item_id, ftype, amount, day, number FROM fund_journal_entries "
        "WHERE id = ? AND enterprise_id = ? AND cancelled_at IS NULL",
        {id, ent});
    if (r.empty()) return std::nullopt;
    const auto& row = r.rows[0];
    return LiveEntry{row.getInt(0),   row.getInt(1),    row.getString(2) == "in",
                     moneyAt(row, 3), row.getString(4), row.optString(5)};
}

// The cancelled_at IS NULL guard lets only the first cancellation succeed. A repeated call returns
// false, so a caller can skip reversing totals a second time.
bool markEntryCancelled(db::Connection& c, int64_t ent, int64_t id, int64_t userId) {
    return c.exec(
               "UPDATE fund_journal_entries SET cancelled_at = ?, cancelled_by = ? WHERE id = ? "
               "AND enterprise_id = ? AND cancelled_at IS NULL",
               {nowMillis(), userId, id, ent}) > 0;
}

// ---- The day list and the entries of a day ---------------------------------

DayPage dayPage(db::Database& db, int64_t enterpriseId, const JournalFilter& f,
                const kit::Page& paging) {
    // runningDays' parameters go first because its CTE opens the SQL; every later fragment appends
    // in the order its text follows.
    std::vector<db::Value> params;
    std::string sql = "WITH " + runningDays(f, enterpriseId, params);
    DayPage out;
    // Without entry-level filtering, rows come straight from r. The day range is applied to r
    // after the running sum, so a page's balances still include earlier days.
    if (!f.byEntries()) {
        sql += " SELECT day, income, expense, balance, cur FROM r WHERE 1 = 1" +
               dayRange(f, params, "day");
        sql += " ORDER BY day DESC, " + currencyOrder("cur", params) + " LIMIT ? OFFSET ?";
        params.push_back(paging.size);
        params.push_back(paging.offset());
        // The total comes from a separate count over the same day totals and range. The page query
        // is skipped when the offset is already past it.
        out.total = countCandidateDays(db, enterpriseId, f);
        if (paging.offset() < out.total)
            for (const auto& row : db.query(sql, params).rows) out.days.push_back(dayRow(row));
        return out;
    }
    // Income and expense here are the fee item's own, but the balance is joined from r and is the
    // whole running balance of that currency. COUNT(*) OVER () returns the total alongside the
    // page, and only an empty page needs the separate count.
    if (!f.search) {
        // A fee item alone: its day totals, one row per account and day.
        std::string days =
            "SELECT a.currency AS cur, t.day AS day, SUM(t.income) AS income, SUM(t.expense) AS "
            "expense FROM fund_day_item_totals t" +
            std::string(kAccountJoin) + " WHERE t.enterprise_id = ? AND t.fee_item_id = ?";
        params.push_back(enterpriseId);
        params.push_back(*f.feeItem);
        days += scope(f, params);
        days += dayRange(f, params, "t.day");
        days += " GROUP BY a.currency, t.day";
        sql += ", f AS (" + days +
               ") SELECT f.day, f.income, f.expense, r.balance, f.cur, COUNT(*) OVER () FROM f "
               "JOIN r ON r.day = f.day AND r.cur = f.cur ORDER BY f.day DESC, " +
               currencyOrder("f.cur", params) + " LIMIT ? OFFSET ?";
        params.push_back(paging.size);
        params.push_back(paging.offset());
        auto r = db.query(sql, params);
        for (const auto& row : r.rows) out.days.push_back(dayRow(row));
        out.total = r.empty() ? countCandidateDays(db, enterpriseId, f) : r.rows[0].getInt(5);
        return out;
    }
    // A search: walk the days newest first and keep those with a matching
    // entry (a frequent term is found at the start of each day, a rare one
    // costs one pass); then add up the matching entries of the page's days
    // only.
    std::vector<db::Value> matchParams;
    // matchParams holds candidateDays' values followed by entryWhere's, matching their order in
    // the SQL. EXISTS ties each entry to the candidate pair's day and currency.
    std::string matchDays = "SELECT d.day AS day, d.cur AS cur FROM (" +
                            candidateDays(f, enterpriseId, matchParams) +
                            ") d WHERE EXISTS (SELECT 1 FROM fund_journal_entries e JOIN "
                            "fund_accounts a ON a.id = e.account_id";
    {
        std::vector<db::Value> entryParams;
        matchDays +=
            entryWhere(f, enterpriseId, entryParams) + " AND e.day = d.day AND a.currency = d.cur)";
        matchParams.insert(matchParams.end(), entryParams.begin(), entryParams.end());
    }
    // One walk gives the page's days and the number of matching days.
    std::vector<db::Value> pageParams = matchParams;
    std::string pageSql = "SELECT day, cur, COUNT(*) OVER () FROM (" + matchDays +
                          ") m ORDER BY day DESC, " + currencyOrder("cur", pageParams) +
                          " LIMIT ? OFFSET ?";
    pageParams.push_back(paging.size);
    pageParams.push_back(paging.offset());
    auto pageDays = db.query(pageSql, pageParams);
    // An empty page can still have a nonzero total when the offset lies past the last matching
    // day.
    if (pageDays.empty()) {
        out.total =
            db.query("SELECT COUNT(*) FROM (" + matchDays + ") m", matchParams).rows[0].getInt(0);
        return out;
    }
    out.total = pageDays.rows[0].getInt(2);
    // Days between the page's first and last that match nothing give no
    // group; a day whose other currency falls on the next page is left out.
    JournalFilter page = f;
    page.from = BusinessDate::parse(pageDays.rows.back().getString(0));
    page.to = BusinessDate::parse(pageDays.rows.front().getString(0));
    std::vector<db::Value> entryParams;
    std::string where = entryWhere(page, enterpriseId, entryParams);
    sql +=
        ", f AS (SELECT e.day AS day, a.currency AS cur, SUM(CASE WHEN e.ftype = 'in' THEN "
        "e.amount ELSE 0 END) AS income, SUM(CASE WHEN e.ftype = 'out' THEN e.amount ELSE 0 END) "
        "AS expense FROM fund_journal_entries e JOIN fund_accounts a ON a.id = e.account_id" +
        where +
        " GROUP BY e.day, a.currency) SELECT f.day, f.income, f.expense, r.balance, f.cur FROM f "
        "JOIN r ON r.day = f.day AND r.cur = f.cur";
    // entryParams follow runningDays' values because the `f` CTE comes after `r`.
    params.insert(params.end(), entryParams.begin(), entryParams.end());
    std::map<std::pair<std::string, std::string>, DayRow> byKey;
    for (const auto& row : db.query(sql, params).rows)
        byKey[{row.getString(0), row.getString(4)}] = dayRow(row);
    // Output follows pageDays' order, keeping day and currency order. Pairs summed in the span but
    // not on the page are never looked up.
    for (const auto& row : pageDays.rows) {
        auto it = byKey.find({row.getString(0), row.getString(1)});
        if (it != byKey.end()) out.days.push_back(std::move(it->second));
    }
    return out;
}

// Returns every matching entry without paging, oldest booking first, ties broken by id.
std::vector<JournalEntry> filteredEntries(db::Database& db, int64_t enterpriseId,
                                          const JournalFilter& f) {
    std::vector<db::Value> params;
    std::string where = entryWhere(f, enterpriseId, params);
    auto r = db.query(std::string(kEntryColumns) + where + " ORDER BY e.booked_at, e.id", params);
    std::vector<JournalEntry> out;
    out.reserve(r.rows.size());
    for (const auto& row : r.rows) {
        JournalEntry e;
        e.id = row.getInt(0);
        e.bookedAt = row.getString(1);
        e.feeItemName = row.getString(2);
        e.number = row.optString(3);
        e.sku = row.optString(4);
        e.ftype = row.getString(5);
        e.amount = moneyAt(row, 6);
        e.postdate = row.optString(7);
        e.remark = row.optString(8);
        e.accountName = row.getString(9);
        e.currency = row.getString(10);
        e.accountId = row.getInt(12);
        out.push_back(std::move(e));
    }
    return out;
}

// ---- The export's reads -----------------------------------------------------

std::map<std::string, Money> balancesBefore(db::Database& db, int64_t enterpriseId,
                                            const JournalFilter& f) {
    // Gives the opening balance per currency: the sum of all day totals before `from`, or of every
    // day when there is no `from`. Currencies with no rows are absent from the map.
    std::vector<db::Value> p{enterpriseId};
    std::string sql =
        "SELECT a.currency, COALESCE(SUM(t.income - t.expense), 0) FROM fund_day_totals t" +
        std::string(kAccountJoin) + " WHERE t.enterprise_id = ?" + scope(f, p);
    if (f.from) {
        sql += " AND t.day < ?";
        p.push_back(f.from->toString());
    }
    std::map<std::string, Money> out;
    for (const auto& row : db.query(sql + " GROUP BY a.currency", p).rows)
        out[row.getString(0)] = moneyAt(row, 1);
    return out;
}

// Includes archived accounts and maps each account id to its name and currency.
std::map<int64_t, std::pair<std::string, std::string>> accountNames(db::Database& db,
                                                                    int64_t enterpriseId) {
    std::map<int64_t, std::pair<std::string, std::string>> out;
    for (const auto& row :
         db.query("SELECT id, name, currency FROM fund_accounts WHERE enterprise_id = ?",
                  {enterpriseId})
             .rows)
        out[row.getInt(0)] = {row.getString(1), row.getString(2)};
    return out;
}

// candidateDays can return a day once per currency. Ordering by day puts those duplicates next to
// each other, so skipping repeats yields distinct days in ascending order.
std::vector<std::string> entryDays(db::Database& db, int64_t enterpriseId, const JournalFilter& f) {
    std::vector<db::Value> params;
    std::string sql = candidateDays(f, enterpriseId, params) + " ORDER BY day";
    std::vector<std::string> days;
    for (const auto& row : db.query(sql, params).rows)
        if (days.empty() || days.back() != row.getString(0)) days.push_back(row.getString(0));
    return days;
}

// from and to are cleared because each next() call pins a single day. The filter parameters are
// built once; the SQL ends with placeholders for the day, the last id seen and the row limit.
DayEntryReader::DayEntryReader(db::Database& db, int64_t enterpriseId, const JournalFilter& f)
    : db_(db) {
    JournalFilter perDay = f;
    perDay.from.reset();
    perDay.to.reset();
    std::string where = entryWhere(perDay, enterpriseId, params_) +
                        " AND e.day = ? AND e.id > ? ORDER BY e.id LIMIT ?";
    sql_ =
        "SELECT e.id, e.booked_at, e.fee_item_id, e.number, e.sku, e.ftype, e.amount, "
        "e.postdate, e.remark, e.account_id FROM fund_journal_entries e JOIN fund_accounts a ON "
        "a.id = e.account_id" +
        where;
}

// params_ is copied so the stored list stays reusable across calls. Passing the last returned id
// as afterId continues within the day, and an empty result means the day is exhausted. The fee
// item and account come back as ids; feeItemNames and accountNames map such ids to names.
std::vector<ExportEntry> DayEntryReader::next(const std::string& day, int64_t afterId,
                                              int64_t limit) {
    std::vector<db::Value> params = params_;
    params.push_back(day);
    params.push_back(afterId);
    params.push_back(limit);
    auto r = db_.query(sql_, params);
    std::vector<ExportEntry> out;
    out.reserve(r.rows.size());
    for (const auto& row : r.rows)
        out.push_back(ExportEntry{row.getInt(0), row.getString(1), row.getInt(2), row.optString(3),
                                  row.optString(4), row.getString(5) == "in", moneyAt(row, 6),
                                  row.optString(7), row.optString(8), row.getInt(9)});
    return out;
}

// ---- Statistics -------------------------------------------------------------

std::map<std::string, std::pair<Money, Money>> flowsByCurrency(db::Database& db,
                                                               int64_t enterpriseId,
                                                               const JournalFilter& f,
                                                               const BusinessDate& from,
                                                               const BusinessDate& to) {
    // The explicit from and to bounds are inclusive and are bound before scope's values, matching
    // the SQL order. scope applies only the filter's account and currency, so the filter's own
    // dates play no part.
    std::vector<db::Value> p{enterpriseId, from.toString(), to.toString()};
    std::string sql = "SELECT a.currency, SUM(t.income), SUM(t.expense) FROM fund_day_totals t" +
                      std::string(kAccountJoin) +
                      " WHERE t.enterprise_id = ? AND t.day >= ? AND t.day <= ?";
    sql += scope(f, p) + " GROUP BY a.currency";
    std::map<std::string, std::pair<Money, Money>> out;
    for (const auto& row : db.query(sql, p).rows)
        out[row.getString(0)] = {moneyAt(row, 1), moneyAt(row, 2)};
    return out;
}

// UNION merges the currencies of live accounts with any currency that has a nonzero month total in
// range, archived accounts included, and removes duplicates. Month bounds are compared as text.
std::vector<std::string> currenciesInvolved(db::Database& db, int64_t enterpriseId,
                                            const std::string& fromMonth,
                                            const std::string& toMonth) {
    std::vector<std::string> codes;
    for (const auto& row :
         db.query("SELECT DISTINCT currency FROM fund_accounts WHERE enterprise_id = ? AND "
                  "archived_at IS NULL UNION SELECT DISTINCT a.currency FROM "
                  "fund_month_item_totals t JOIN fund_accounts a ON a.id = t.account_id WHERE "
                  "t.enterprise_id = ? AND t.month >= ? AND t.month <= ? AND (t.income <> 0 OR "
                  "t.expense <> 0)",
                  {enterpriseId, enterpriseId, fromMonth, toMonth})
             .rows)
        codes.push_back(row.getString(0));
    return codes;
}

// A period whose month is 0 is grouped by month from the month totals, keyed by the first seven
// characters of its first and last days. Any other period is grouped by day from the day totals.
std::vector<KeyedFlow> periodFlows(db::Database& db, int64_t enterpriseId, const JournalFilter& f,
                                   const Period& period) {
    std::vector<db::Value> p{enterpriseId};
    std::string sql;
    if (period.month == 0) {
        sql = "SELECT t.month, SUM(t.income), SUM(t.expense) FROM fund_month_item_totals t" +
              std::string(kAccountJoin) +
              " WHERE t.enterprise_id = ? AND t.month >= ? AND t.month <= ?";
        p.push_back(period.first().toString().substr(0, 7));
        p.push_back(period.last().toString().substr(0, 7));
    } else {
        sql = "SELECT t.day, SUM(t.income), SUM(t.expense) FROM fund_day_totals t" +
              std::string(kAccountJoin) +
              " WHERE t.enterprise_id = ? AND t.day >= ? AND t.day <= ?";
        p.push_back(period.first().toString());
        p.push_back(period.last().toString());
    }
    sql += scope(f, p);
    sql += period.month == 0 ? " GROUP BY t.month" : " GROUP BY t.day";
    std::vector<KeyedFlow> out;
    for (const auto& row : db.query(sql, p).rows)
        out.push_back({row.getString(0), moneyAt(row, 1), moneyAt(row, 2)});
    return out;
}

// HAVING drops items with no expense in range. Results run from the largest expense down, ties
// broken by name. Grouping by id keeps two items with the same name as separate rows.
std::vector<FeeSlice> expenseByItem(db::Database& db, int64_t enterpriseId, const JournalFilter& f,
                                    const std::string& fromMonth, const std::string& toMonth) {
    std::string sql =
        "SELECT i.name, SUM(t.expense) AS pay FROM fund_month_item_totals t JOIN "
        "fund_fee_items i ON i.id = t.fee_item_id" +
        std::string(kAccountJoin) + " WHERE t.enterprise_id = ? AND t.month >= ? AND t.month <= ?";
    std::vector<db::Value> p{enterpriseId, fromMonth, toMonth};
    sql += scope(f, p);
    sql += " GROUP BY i.id, i.name HAVING SUM(t.expense) > 0 ORDER BY pay DESC, i.name";
    std::vector<FeeSlice> out;
    for (const auto& row : db.query(sql, p).rows)
        out.push_back({row.getString(0), moneyAt(row, 1)});
    return out;
}

}  // namespace korvex::funds
