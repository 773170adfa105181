/*
 * Shared helpers for the accounting handlers: scope checks, parsing of ids, id lists, query
 * integers, money and paging from requests, row-to-JSON helpers, SQL builders for IN lists and
 * chunked multi-row inserts, period lookups, and voucher bookkeeping. The voucher helpers keep
 * derived tables in step with acc_vouchers. Lines carry a copy of their voucher's period, date,
 * type, number and status. acc_voucher_counts holds voucher and line totals per period, status and
 * type, and acc_subject_period_balances holds debit, credit and line totals per period and
 * subject. A voucher change is bracketed by beforeVoucherChange, which subtracts the old counts,
 * and afterVoucherChange, which recopies the fields and adds the new counts. applyToBalances with
 * sign +1 or -1 posts or reverses amounts, and recountVouchers rebuilds the counts from scratch.
 */
#include "modules/accounting/common.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>
#include <map>
#include <stdexcept>
#include <tuple>

#include "common/time.hpp"

namespace korvex::accounting {

// Any one of the read, write or review scopes is enough to read. writer and reviewerCtx each
// demand their single scope.
RequestContext reader(const http::Request& req, App& app) {
    auto ctx = requireUser(req, app);
    ctx.requireAnyScope({"finance:read", "finance:write", "finance:review"});
    return ctx;
}

RequestContext writer(const http::Request& req, App& app) {
    auto ctx = requireUser(req, app);
    ctx.requireAnyScope({"finance:write"});
    return ctx;
}

RequestContext reviewerCtx(const http::Request& req, App& app) {
    auto ctx = requireUser(req, app);
    ctx.requireAnyScope({"finance:review"});
    return ctx;
}

// The whole text must parse, so "12a", " 12", "+12", empty and "0" are all rejected; "-5" parses
// but fails the v <= 0 test.
static std::optional<int64_t> positive(std::string_view s) {
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v <= 0) return std::nullopt;
    return v;
}

// A malformed path id is answered as 404, the same as an id that matches no record.
int64_t idOf(const std::string& text, const char* notFound) {
    if (auto id = positive(text)) return *id;
    throw HttpError(404, notFound);
}

// Accepts a positive JSON integer, an unsigned value that fits in int64, or a string such as " 42
// " that is trimmed and then parsed to 42; anything else is 404.
int64_t idOf(const json::value& v, const char* notFound) {
    if (v.is_int64() && v.as_int64() > 0) return v.as_int64();
    if (v.is_uint64() && v.as_uint64() <= uint64_t(INT64_MAX)) return int64_t(v.as_uint64());
    if (v.is_string())
        if (auto id = positive(trim(v.as_string()))) return *id;
    throw HttpError(404, notFound);
}

// An absent field, null or a blank string means no id. Any other value must be a valid id or the
// call fails with 404.
std::optional<int64_t> optId(const json::object& body, const char* field, const char* notFound) {
    auto v = body.if_contains(field);
    if (!v || v->is_null() || (v->is_string() && trim(v->as_string()).empty())) return std::nullopt;
    return idOf(*v, notFound);
}

// Takes either a bare array or an object with an "ids" array, holding 1 to 5000 elements. Each
// element must be a positive integer or a digit string, and string elements are not trimmed.
// Repeats are dropped and first-seen order is kept, so [3, "3", 5] gives [3, 5].
std::vector<int64_t> idArray(const json::value& v) {
    const json::array* a = v.if_array();
    if (!a && v.is_object()) {
        // Also accepted: {"ids": [...]}.
        if (auto ids = v.as_object().if_contains("ids")) a = ids->if_array();
    }
    if (!a) throw HttpError(400, "请求体必须是凭证 ID 的数组");
    if (a->empty()) throw HttpError(400, "请选择凭证");
    if (a->size() > 5000) throw HttpError(400, "一次最多处理 5000 张凭证");
    std::vector<int64_t> out;
    for (const auto& e : *a) {
        int64_t id = 0;
        if (e.is_int64() && e.as_int64() > 0)
            id = e.as_int64();
        else if (e.is_string() && positive(e.as_string()))
            id = *positive(e.as_string());
        else
            throw HttpError(400, "凭证 ID 无效");
        if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
    }
    return out;
}

// A missing parameter gives nullopt, but a present one that is not wholly an integer is a 400.
// Negative values pass.
std::optional<int64_t> queryInt(const http::Request& req, const char* field) {
    auto t = trimmedQuery(req, field);
    if (!t) return std::nullopt;
    int64_t v = 0;
    auto [p, ec] = std::from_chars(t->data(), t->data() + t->size(), v);
    if (ec != std::errc() || p != t->data() + t->size())
        throw HttpError(400, std::string(field) + " 必须是整数");
    return v;
}

// A missing, null or blank field counts as 0. Strings are trimmed and parsed with Money::parse,
// other JSON goes through http::moneyOf, and the result is the amount in units.
int64_t centsField(const json::object& body, const char* field, const char* label) {
    auto v = body.if_contains(field);
    if (!v || v->is_null() || (v->is_string() && trim(v->as_string()).empty())) return 0;
    std::optional<Money> m;
    if (v->is_string())
        m = Money::parse(trim(v->as_string()));
    else
        m = http::moneyOf(*v);
    if (!m) throw HttpError(400, std::string(label) + "必须是金额");
    return m->units();
}

json::value optInt(const db::Row& r, size_t i) {
    return r.isNull(i) ? json::value(nullptr) : json::value(r.getInt(i));
}

json::value optText(const db::Row& r, size_t i) {
    return r.isNull(i) ? json::value(nullptr) : json::value(r.getString(i));
}

std::string money(int64_t cents) {
    return Money::fromUnits(cents).toString();
}

// With neither parameter the caller gets the whole list (all = true). Otherwise the page number is
// raised to at least 1 and the size is clamped to 1..1000, so pageNum=0&pageSize=5000 gives page 1
// of size 1000. A missing size keeps defaultSize.
Paging readPaging(const http::Request& req, int64_t defaultSize) {
    Paging p;
    p.size = defaultSize;
    auto num = queryInt(req, "pageNum");
    auto size = queryInt(req, "pageSize");
    if (!num && !size) {
        p.all = true;
        return p;
    }
    if (num) p.num = std::max<int64_t>(1, *num);
    if (size) p.size = std::clamp<int64_t>(*size, 1, 1000);
    return p;
}

// The fragments are joined with no separators, so from, where and order must each begin with a
// space. total counts every match regardless of paging. The LIMIT and OFFSET values go after
// params, so where must hold all the other placeholders.
json::object listPage(db::Database& db, const std::string& select, const std::string& from,
                      const std::string& where, const std::string& order,
                      const std::vector<db::Value>& params, const Paging& paging,
                      const std::function<json::value(const db::Row&)>& row) {
    int64_t total = db.query("SELECT COUNT(*)" + from + where, params).rows[0].getInt(0);
    std::string sql = select + from + where + order;
    auto pageParams = params;
    if (!paging.all) {
        sql += " LIMIT ? OFFSET ?";
        pageParams.push_back(paging.size);
        pageParams.push_back(paging.offset());
    }
    json::array rows;
    for (const auto& r : db.query(sql, pageParams).rows) rows.push_back(row(r));
    return json::object{{"rows", std::move(rows)}, {"total", total}};
}

// placeholders(3) gives "(?, ?, ?)", and n = 0 gives "()".
std::string placeholders(size_t n) {
    std::string s = "(";
    for (size_t i = 0; i < n; ++i) s += i ? ", ?" : "?";
    return s + ")";
}

// Sends one statement per chunk of rows, with tail (for example an ON CONFLICT clause) appended to
// each. With 1200 rows and chunk 500 it runs 500, 500 and 200 rows. Each group's placeholder count
// follows its own row's size. No statement runs when rows is empty, and chunk must be positive.
void insertRows(db::Connection& c, const std::string& head,
                const std::vector<std::vector<db::Value>>& rows, const std::string& tail,
                size_t chunk) {
    for (size_t i = 0; i < rows.size(); i += chunk) {
        size_t n = std::min(chunk, rows.size() - i);
        std::string sql = head + " VALUES ";
        std::vector<db::Value> params;
        for (size_t k = 0; k < n; ++k) {
            const auto& row = rows[i + k];
            sql += (k ? ", " : "") + placeholders(row.size());
            params.insert(params.end(), row.begin(), row.end());
        }
        c.exec(sql + tail, params);
    }
}

// ---- Periods ---------------------------------------------------------------

static PeriodRow periodRow(const db::Row& r) {
    // The column order must match the SELECTs below. A date that does not parse becomes a default
    // BusinessDate.
    PeriodRow p;
    p.id = r.getInt(0);
    p.code = r.getString(1);
    p.status = r.getString(2);
    p.start = BusinessDate::parse(r.getString(3)).value_or(BusinessDate());
    p.end = BusinessDate::parse(r.getString(4)).value_or(BusinessDate());
    return p;
}

// Finds the period containing d, with both ends inclusive. If periods overlap, the one with the
// earliest start wins.
std::optional<PeriodRow> periodOfDate(db::Connection& c, int64_t enterpriseId, BusinessDate d) {
    auto r = c.query(
        "SELECT id, code, status, start_date, end_date FROM acc_periods WHERE enterprise_id = ? "
        "AND start_date <= ? AND end_date >= ? ORDER BY start_date LIMIT 1",
        {enterpriseId, d.toString(), d.toString()});
    if (r.empty()) return std::nullopt;
    return periodRow(r.rows[0]);
}

std::optional<PeriodRow> periodById(db::Connection& c, int64_t enterpriseId, int64_t id) {
    auto r = c.query(
        "SELECT id, code, status, start_date, end_date FROM acc_periods WHERE enterprise_id = ? "
        "AND id = ?",
        {enterpriseId, id});
    if (r.empty()) return std::nullopt;
    return periodRow(r.rows[0]);
}

void refreshCurrentPeriod(db::Connection& c, int64_t enterpriseId) {
    // The open period is read before the flags are cleared. The open period with the lowest code
    // becomes current, and if none is open, no period is current afterwards.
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

// ---- Vouchers --------------------------------------------------------------

std::string VoucherHead::label() const {
    // Type "A" and number 12 give "A-12".
    return type + "-" + std::to_string(no);
}

// Ids go 500 per query, plus the enterprise parameter. On Postgres the rows stay locked until the
// transaction ends. The result follows the order of ids, and an id that is missing or belongs to
// another enterprise is a 404 naming it.
std::vector<VoucherHead> loadVouchers(db::Connection& c, int64_t enterpriseId,
                                      const std::vector<int64_t>& ids) {
    std::map<int64_t, VoucherHead> found;
    const size_t chunk = 500;
    for (size_t i = 0; i < ids.size(); i += chunk) {
        size_t n = std::min(chunk, ids.size() - i);
        std::vector<db::Value> params{enterpriseId};
        for (size_t k = 0; k < n; ++k) params.push_back(ids[i + k]);
        std::string sql =
            "SELECT id, period_id, voucher_type, voucher_no, voucher_date, status, preparer_id, "
            "reversal_of_id FROM acc_vouchers WHERE enterprise_id = ? AND id IN " +
            placeholders(n) + " ORDER BY id";
        if (c.dialect() == db::Dialect::Postgres) sql += " FOR UPDATE";
        for (const auto& r : c.query(sql, params).rows) {
            VoucherHead v;
            v.id = r.getInt(0);
            v.periodId = r.getInt(1);
            v.type = r.getString(2);
            v.no = r.getInt(3);
            v.date = r.getString(4);
            v.status = int(r.getInt(5));
            v.preparerId = r.getInt(6);
            v.reversalOfId = r.optInt(7);
            found[v.id] = v;
        }
    }
    std::vector<VoucherHead> out;
    for (int64_t id : ids) {
        auto it = found.find(id);
        if (it == found.end()) throw HttpError(404, "凭证不存在：ID " + std::to_string(id));
        out.push_back(it->second);
    }
    return out;
}

void audit(db::Connection& c, int64_t enterpriseId, int64_t voucherId, const std::string& action,
           std::optional<int> from, std::optional<int> to, int64_t userId,
           const std::string& note) {
    // An absent from or to status is stored as NULL, and the row is stamped with the current time
    // in milliseconds.
    c.exec(
        "INSERT INTO acc_voucher_audit (enterprise_id, voucher_id, action, from_status, "
        "to_status, user_id, at, note) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {enterpriseId, voucherId, action, from ? db::Value(int64_t(*from)) : db::null(),
         to ? db::Value(int64_t(*to)) : db::null(), userId, nowMillis(), note});
}

// Writes one row per voucher, with from_status taken from each voucher's status as loaded and one
// timestamp shared by all. Chunks of 200 rows times 7 bound values give at most 1400 parameters
// per statement, and the note is empty.
void auditMany(db::Connection& c, int64_t enterpriseId, const std::vector<VoucherHead>& vouchers,
               const std::string& action, int to, int64_t userId) {
    const size_t chunk = 200;
    int64_t now = nowMillis();
    for (size_t i = 0; i < vouchers.size(); i += chunk) {
        size_t n = std::min(chunk, vouchers.size() - i);
        std::string sql =
            "INSERT INTO acc_voucher_audit (enterprise_id, voucher_id, action, from_status, "
            "to_status, user_id, at, note) VALUES ";
        std::vector<db::Value> params;
        for (size_t k = 0; k < n; ++k) {
            const auto& v = vouchers[i + k];
            sql += k ? ", (?, ?, ?, ?, ?, ?, ?, '')" : "(?, ?, ?, ?, ?, ?, ?, '')";
            params.insert(params.end(), {enterpriseId, v.id, action, int64_t(v.status), int64_t(to),
                                         userId, now});
        }
        c.exec(sql, params);
    }
}

// COALESCE makes a voucher with no lines get totals of 0 instead of NULL.
void refreshTotals(db::Connection& c, int64_t enterpriseId, int64_t voucherId) {
    auto r = c.query(
        "SELECT COALESCE(SUM(debit), 0), COALESCE(SUM(credit), 0) FROM acc_voucher_lines WHERE "
        "enterprise_id = ? AND voucher_id = ?",
        {enterpriseId, voucherId});
    c.exec(
        "UPDATE acc_vouchers SET debit_total = ?, credit_total = ?, updated_at = ? WHERE "
        "enterprise_id = ? AND id = ?",
        {r.rows[0].getInt(0), r.rows[0].getInt(1), nowMillis(), enterpriseId, voucherId});
}

namespace {

using CountKey = std::tuple<int64_t, int64_t, std::string>;      // period, status, type
using Counts = std::map<CountKey, std::pair<int64_t, int64_t>>;  // vouchers, lines

// The rows act as deltas: a new key is inserted, an existing one has the values added. sign -1
// makes this a subtraction.
void upsertCounts(db::Connection& c, int64_t enterpriseId, const Counts& counts, int sign) {
    std::vector<std::vector<db::Value>> rows;
    for (const auto& [key, val] : counts)
        rows.push_back({enterpriseId, std::get<0>(key), std::get<1>(key), std::get<2>(key),
                        sign * val.first, sign * val.second});
    insertRows(c,
               "INSERT INTO acc_voucher_counts (enterprise_id, period_id, status, voucher_type, "
               "vouchers, lines)",
               rows,
               " ON CONFLICT (enterprise_id, period_id, status, voucher_type) DO UPDATE SET "
               "vouchers = acc_voucher_counts.vouchers + excluded.vouchers, lines = "
               "acc_voucher_counts.lines + excluded.lines");
}

// Reads each voucher's current period, status, type and line count, groups them by key, and
// applies the totals with sign. Ids that match no voucher add nothing, and a repeated id is
// counted once per occurrence.
void adjustCounts(db::Connection& c, int64_t enterpriseId, const std::vector<int64_t>& ids,
                  int sign) {
    Counts counts;
    for (size_t i = 0; i < ids.size(); i += 500) {
        size_t n = std::min<size_t>(500, ids.size() - i);
        std::vector<db::Value> params{enterpriseId};
        for (size_t k = 0; k < n; ++k) params.push_back(ids[i + k]);
        for (const auto& r :
             c.query("SELECT v.period_id, v.status, v.voucher_type, (SELECT COUNT(*) FROM "
                     "acc_voucher_lines l WHERE l.enterprise_id = v.enterprise_id AND "
                     "l.voucher_id = v.id) FROM acc_vouchers v WHERE v.enterprise_id = ? AND "
                     "v.id IN " +
                         placeholders(n),
                     params)
                 .rows) {
            auto& cnt = counts[{r.getInt(0), r.getInt(1), r.getString(2)}];
            cnt.first += 1;
            cnt.second += r.getInt(3);
        }
    }
    upsertCounts(c, enterpriseId, counts, sign);
}

}  // namespace

// Must run before the vouchers or their lines change, so that the counts being removed are the old
// ones.
void beforeVoucherChange(db::Connection& c, int64_t enterpriseId, const std::vector<int64_t>& ids) {
    adjustCounts(c, enterpriseId, ids, -1);
}

void afterVoucherChange(db::Connection& c, int64_t enterpriseId, const std::vector<int64_t>& ids) {
    // The line copies are refreshed first. adjustCounts reads the vouchers themselves, but
    // recountVouchers groups lines by these copies, so they must agree for a rebuild to match.
    for (size_t i = 0; i < ids.size(); i += 500) {
        size_t n = std::min<size_t>(500, ids.size() - i);
        std::vector<db::Value> params{enterpriseId};
        for (size_t k = 0; k < n; ++k) params.push_back(ids[i + k]);
        c.exec(
            "UPDATE acc_voucher_lines SET (period_id, voucher_date, voucher_type, voucher_no, "
            "voucher_status) = (SELECT v.period_id, v.voucher_date, v.voucher_type, "
            "v.voucher_no, v.status FROM acc_vouchers v WHERE v.enterprise_id = "
            "acc_voucher_lines.enterprise_id AND v.id = acc_voucher_lines.voucher_id) WHERE "
            "enterprise_id = ? AND voucher_id IN " +
                placeholders(n),
            params);
    }
    adjustCounts(c, enterpriseId, ids, +1);
}

// Voucher totals come from acc_vouchers and line totals from the copies on the lines. A key with
// vouchers but no lines keeps 0 lines. The enterprise's rows are deleted and then written again.
void recountVouchers(db::Connection& c, int64_t enterpriseId) {
    Counts counts;
    for (const auto& r : c.query("SELECT period_id, status, voucher_type, COUNT(*) FROM "
                                 "acc_vouchers WHERE enterprise_id = ? GROUP BY period_id, "
                                 "status, voucher_type",
                                 {enterpriseId})
                             .rows)
        counts[{r.getInt(0), r.getInt(1), r.getString(2)}].first = r.getInt(3);
    for (const auto& r : c.query("SELECT period_id, voucher_status, voucher_type, COUNT(*) FROM "
                                 "acc_voucher_lines WHERE enterprise_id = ? GROUP BY period_id, "
                                 "voucher_status, voucher_type",
                                 {enterpriseId})
                             .rows) {
        // A line whose copied period, status or type is NULL aborts the rebuild before anything is
        // deleted.
        if (r.isNull(0) || r.isNull(1) || r.isNull(2))
            throw std::runtime_error("voucher lines without their voucher's copy");
        counts[{r.getInt(0), r.getInt(1), r.getString(2)}].second = r.getInt(3);
    }
    c.exec("DELETE FROM acc_voucher_counts WHERE enterprise_id = ?", {enterpriseId});
    upsertCounts(c, enterpriseId, counts, +1);
}

// Sums lines per period of the voucher and subject. Groups from different chunks merge in the map,
// so two vouchers in period 7 each debiting 100 to subject 1001 give one delta of 200 debit over 2
// lines. Opening is 0 only on insert and is never touched on conflict.
void applyToBalances(db::Connection& c, int64_t enterpriseId, const std::vector<int64_t>& ids,
                     int sign) {
    // (period, subject) -> (debit, credit, lines)
    std::map<std::pair<int64_t, int64_t>, std::tuple<int64_t, int64_t, int64_t>> sums;
    const size_t chunk = 500;
    for (size_t i = 0; i < ids.size(); i += chunk) {
        size_t n = std::min(chunk, ids.size() - i);
        std::vector<db::Value> params{enterpriseId};
        for (size_t k = 0; k < n; ++k) params.push_back(ids[i + k]);
        auto r = c.query(
            "SELECT v.period_id, l.subject_id, SUM(l.debit), SUM(l.credit), COUNT(*) FROM "
            "acc_voucher_lines l JOIN acc_vouchers v ON v.id = l.voucher_id AND v.enterprise_id "
            "= l.enterprise_id WHERE l.enterprise_id = ? AND l.voucher_id IN " +
                placeholders(n) + " GROUP BY v.period_id, l.subject_id",
            params);
        for (const auto& row : r.rows) {
            // A line with no subject aborts with 409. Rows already summed are not yet written,
            // because the insert comes after all chunks.
            if (row.isNull(1)) throw HttpError(409, "凭证存在未选择科目的分录，不能过账");
            auto& s = sums[{row.getInt(0), row.getInt(1)}];
            std::get<0>(s) += row.getInt(2);
            std::get<1>(s) += row.getInt(3);
            std::get<2>(s) += row.getInt(4);
        }
    }
    std::vector<std::vector<db::Value>> rows;
    rows.reserve(sums.size());
    for (const auto& [key, val] : sums)
        rows.push_back({enterpriseId, key.first, key.second, int64_t(0), sign * std::get<0>(val),
                        sign * std::get<1>(val), sign * std::get<2>(val)});
    insertRows(c,
               "INSERT INTO acc_subject_period_balances (enterprise_id, period_id, subject_id, "
               "opening, debit, credit, line_count)",
               rows,
               " ON CONFLICT (enterprise_id, period_id, subject_id) DO UPDATE SET debit = "
               "acc_subject_period_balances.debit + excluded.debit, credit = "
               "acc_subject_period_balances.credit + excluded.credit, line_count = "
               "acc_subject_period_balances.line_count + excluded.line_count");
}

// Keyed by subject id. A nonzero is_leaf or enabled becomes true.
std::map<int64_t, SubjectFacts> subjectFacts(db::Connection& c, int64_t enterpriseId) {
    std::map<int64_t, SubjectFacts> out;
    for (const auto& r :
         c.query(
              "SELECT id, code, name, is_leaf, enabled FROM acc_subjects WHERE enterprise_id = ?",
              {enterpriseId})
             .rows)
        out[r.getInt(0)] = {r.getString(1), r.getString(2), r.getInt(3) != 0, r.getInt(4) != 0};
    return out;
}

}  // namespace korvex::accounting
