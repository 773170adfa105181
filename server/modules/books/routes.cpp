// The books (general ledger, subsidiary ledger, subject balances) and the
// financial reports (templates, items, validation, generation), read from
// the posted figures that the accounting module keeps.
#include <algorithm>
#include <cctype>
#include <ctime>

#include "app/context.hpp"
#include "common/local_time.hpp"
#include "common/text.hpp"
#include "common/time.hpp"
#include "export/xlsx.hpp"
#include "http/body.hpp"
#include "modules/books/module.hpp"
#include "modules/books/store.hpp"

namespace korvex::books {

namespace json = boost::json;
using http::HttpError;

namespace {

// Readers need any one of the read, write or review finance scopes; the enterprise for every query
// comes from the returned context.
RequestContext reader(const http::Request& req, App& app) {
    auto ctx = requireUser(req, app);
    ctx.requireAnyScope({"finance:read", "finance:write", "finance:review"});
    return ctx;
}

// Changes to templates and items need the write scope itself.
RequestContext writer(const http::Request& req, App& app) {
    auto ctx = requireUser(req, app);
    ctx.requireAnyScope({"finance:write"});
    return ctx;
}

json::value num(Money m) {
    return json::value(m.toDouble());
}

// Accepts decimal digits only. Any other text, an empty one, or zero answers 404 with the caller's
// message, so a malformed id reads as not found. The guard runs before each digit is added: once v
// exceeds INT64_MAX / 10 − 10, one more digit is refused, so v × 10 + 9 cannot overflow. For
// example, "007" gives 7.
int64_t positiveId(const std::string& s, const char* notFound) {
    int64_t v = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9' || v > INT64_MAX / 10 - 10) throw HttpError(404, notFound);
        v = v * 10 + (ch - '0');
    }
    if (s.empty() || v <= 0) throw HttpError(404, notFound);
    return v;
}

// An absent, null or blank field means no id. A positive JSON integer is taken as it is, and a
// string goes through positiveId after trimming. Zero, negatives, fractions, booleans and other
// types answer 404 with the caller's message.
std::optional<int64_t> optId(const json::object& body, const char* field, const char* notFound) {
    auto v = body.if_contains(field);
    if (!v || v->is_null() || (v->is_string() && trim(v->as_string()).empty())) return std::nullopt;
    if (v->is_int64() && v->as_int64() > 0) return v->as_int64();
    if (v->is_string()) return positiveId(trim(v->as_string()), notFound);
    throw HttpError(404, notFound);
}

struct Paging {
    // num is 1-based and offset() is the number of rows to skip, so page 3 of size 10 starts at
    // row 20.
    int64_t num = 1, size = 10;
    int64_t offset() const { return (num - 1) * size; }
};

Paging paging(const json::object& body) {
    Paging p;
    // A page number below 1 becomes 1 and the size is clamped to 1..1000, so offset() is never
    // negative.
    if (auto n = http::optInt(body, "pageNum")) p.num = std::max<int64_t>(1, *n);
    if (auto s = http::optInt(body, "pageSize")) p.size = std::clamp<int64_t>(*s, 1, 1000);
    return p;
}

// Only the first 10 characters are parsed, so "2025-03-14 08:30:00" reads as 2025-03-14. Text that
// does not parse answers 400 naming the field.
BusinessDate dateField(const std::string& value, const char* label) {
    // A date input sends YYYY-MM-DD; a date-time text is read by its date.
    auto d = BusinessDate::parse(value.substr(0, 10));
    if (!d) throw HttpError(400, std::string(label) + "格式应为 YYYY-MM-DD");
    return *d;
}

// An unknown code answers 400, unlike an unknown id (404); the label names the field in the
// message.
size_t periodIndex(const Books& b, const std::string& code, const char* label = "会计期间") {
    auto p = b.periodIndexByCode(code);
    if (!p) throw HttpError(400, std::string(label) + "“" + code + "”不存在");
    return *p;
}

// The period a page without a choice shows: the current one, else the latest.
std::optional<size_t> defaultPeriod(const Books& b) {
    // The first period flagged current wins; without one, the last in the list; with no periods at
    // all, none.
    const auto& ps = b.periods();
    for (size_t i = 0; i < ps.size(); ++i)
        if (ps[i].current) return i;
    if (ps.empty()) return std::nullopt;
    return ps.size() - 1;
}

// A subject id unknown to the loaded chart answers 404.
size_t subjectOrFail(const Books& b, int64_t id) {
    auto s = b.subjectIndexById(id);
    if (!s) throw HttpError(404, "科目不存在");
    return *s;
}

// ---- General ledger ---------------------------------------------------------

struct GeneralLine {
    // subject and period are indexes into the Books they came from and mean nothing with another.
    size_t subject;
    size_t period;
    Movement m;
};

// Periods named by the free-text filter: "202503" (also "2025-03",
// "2025年03月"), or a whole year "2025"; all periods without a filter.
std::vector<size_t> periodsOfFilter(const Books& b, const std::optional<std::string>& filter) {
    // Only digits count. Five digits take a 0 before the month, so "2025-3" gives "20253" and then
    // "202503". Six digits name one month, and a month the books lack yields no periods rather
    // than an error. Four digits take every period of that year in list order. Any other count
    // answers 400.
    std::vector<size_t> out;
    const auto& ps = b.periods();
    if (!filter) {
        for (size_t i = 0; i < ps.size(); ++i) out.push_back(i);
        return out;
    }
    std::string digits;
    for (char ch : *filter)
        if (ch >= '0' && ch <= '9') digits += ch;
    if (digits.size() == 5) digits.insert(4, "0");  // 2025-3
    if (digits.size() == 6) {
        if (auto p = b.periodIndexByCode(digits)) out.push_back(*p);
    } else if (digits.size() == 4) {
        for (size_t i = 0; i < ps.size(); ++i)
            if (std::to_string(ps[i].year) == digits) out.push_back(i);
    } else {
        throw HttpError(400, "会计期间格式应为 YYYYMM（如 202503）或年份 YYYY");
    }
    return out;
}

std::vector<GeneralLine> generalLedger(db::Connection& c, int64_t eid, Books& b,
                                       const json::object& body) {
    // All filters are parsed and checked before any rows are read, so bad input fails early.
    auto subjectId = optId(body, "subjectId", "科目不存在");
    auto periods = periodsOfFilter(b, http::trimmedField(body, "period"));
    std::optional<BusinessDate> created, updated;
    if (auto t = http::trimmedField(body, "createdTime")) created = dateField(*t, "创建时间");
    if (auto t = http::trimmedField(body, "updatedTime")) updated = dateField(*t, "更新时间");
    std::vector<size_t> subjects;
    // A chosen subject is the only one shown; otherwise every subject of the chart is a candidate.
    if (subjectId) {
        subjects.push_back(subjectOrFail(b, *subjectId));
    } else {
        for (size_t i = 0; i < b.subjects().size(); ++i) subjects.push_back(i);
    }
    std::vector<GeneralLine> lines;
    // No matching period means no lines, and no rows are read.
    if (periods.empty()) return lines;
    // One subject's figures need the rows of its subtree only (a large
    // subtree is read with everything rather than as a long list).
    std::vector<size_t> tree;
    if (subjectId) tree = b.subtree(subjects.front());
    // Rows run from the anchor of the first chosen period through the last, taking the periods in
    // list order. A subtree of more than 200 subjects passes no list, so every subject's rows are
    // read.
    loadRows(c, eid, b, b.anchorOf(periods.front()), periods.back(),
             subjectId && tree.size() <= 200 ? &tree : nullptr);
    // A line's time is when its period was closed (its figures fixed).
    auto onDay = [](const Period& p, const std::optional<BusinessDate>& d) {
        // No date given matches every period, while an open period (no closedAt) matches no date.
        // The day ends at the next local midnight rather than 24 hours after the first, so a day
        // of another length still fits.
        if (!d) return true;
        if (!p.closedAt) return false;
        int64_t start = localMidnight(*d);
        return *p.closedAt >= start && *p.closedAt < localMidnight(d->plusDays(1));
    };
    for (size_t s : subjects)
        for (size_t p : periods) {
            const Period& per = b.periods()[p];
            if (!onDay(per, created) || !onDay(per, updated)) continue;
            // figures(p, p) gives each subject's movement over the single period p, indexed like
            // subjects().
            const Movement& m = b.figures(p, p)[s];
            // Without a chosen subject, lines with nothing to show are left out.
            if (!subjectId && m.zero()) continue;
            lines.push_back({s, p, m});
        }
    return lines;
}

json::object generalJson(const Books& b, const GeneralLine& l) {
    // ledgerId joins the two ids, so subject 12 in period 5 is "12-5". shown splits a signed
    // balance into an amount and a direction, and subjectName repeats the code before the name.
    const auto& s = b.subjects()[l.subject];
    const auto& p = b.periods()[l.period];
    auto open = shown(l.m.opening), close = shown(l.m.closing());
    json::object o{
        {"ledgerId", std::to_string(s.id) + "-" + std::to_string(p.id)},
        {"subjectId", s.id},
        {"subjectCode", s.code},
        {"subjectName", s.code + " " + s.name},
        {"periodId", p.id},
        {"period", p.code},
        {"beginBalance", num(open.amount)},
        {"beginDirection", open.direction},
        {"debitTotal", num(l.m.debit)},
        {"creditTotal", num(l.m.credit)},
        {"endBalance", num(close.amount)},
        {"endDirection", close.direction},
    };
    // createdTime is the period's close time, null while the period is open.
    o["createdTime"] = p.closedAt ? json::value(localDateTime(*p.closedAt)) : json::value(nullptr);
    return o;
}

// ---- Subsidiary ledger ------------------------------------------------------
//
// A subject's posted lines in ledger order (voucher date, type and number,
// then line) come from the lines alone: each line carries its voucher's
// status, period, date, type and number, and one index keeps every subject's
// posted lines in that order with their amounts.

struct DetailQuery {
    // Ids, not indexes, since they go straight into the SQL.
    std::vector<int64_t> subjects;  // the subject and its descendants
    // Each ? in filters has its value in filterParams, in the same order; every fragment starts
    // with AND so it can follow the subject condition.
    std::string filters;            // the page's own filters, on l
    std::vector<db::Value> filterParams;
};

// n comma-separated placeholders: 3 gives "?, ?, ?", 0 an empty string.
std::string inList(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += i ? ", ?" : "?";
    return s;
}

// The ledger order. voucher_id and id come last so no two lines tie, which keeps pages stable and
// lets a line's key bound exactly the lines before it.
const char* kDetailKey =
    "l.voucher_date, l.voucher_type, l.voucher_no, l.voucher_id, l.line_no, l.id";

// Positions 0 to 9 are what detailRow reads; detailPage appends created_at as position 10.
const char* kDetailColumns =
    "SELECT l.id, l.voucher_id, l.period_id, l.voucher_date, l.voucher_type, l.voucher_no, "
    "l.line_no, l.summary, l.debit, l.credit";

// " FROM ... WHERE" for the posted lines of n subjects; its parameters are the
// enterprise and then the subjects.
std::string postedLinesOf(size_t n) {
    // A single subject is compared with =, more with IN over n placeholders; only lines with
    // voucher_status 3 count. Parameters bind the enterprise, then the subjects.
    return std::string(
               " FROM acc_voucher_lines l WHERE l.enterprise_id = ? AND "
               "l.voucher_status = 3 AND l.subject_id ") +
           (n == 1 ? "= ?" : "IN (" + inList(n) + ")");
}

// Builds the enterprise-then-subjects order that postedLinesOf and linesPerPeriod expect.
std::vector<db::Value> subjectParams(int64_t eid, const std::vector<int64_t>& subjects) {
    std::vector<db::Value> params{eid};
    for (int64_t s : subjects) params.push_back(s);
    return params;
}

DetailQuery detailQuery(int64_t eid, const Books& b, size_t subject, const json::object& body) {
    DetailQuery q;
    // The subtree includes the subject's descendants, so a parent's ledger shows every line posted
    // under it.
    for (size_t s : b.subtree(subject)) q.subjects.push_back(b.subjects()[s].id);
    if (auto d = http::trimmedField(body, "voucherDate")) {
        // The voucher date is compared as its date text.
        q.filters += " AND l.voucher_date = ?";
        q.filterParams.push_back(dateField(*d, "凭证日期").toString());
    }
    if (auto no = http::trimmedField(body, "voucherNo")) {
        // "12", or with its type: "记-12".
        std::string digits, type;
        // With a dash, the trimmed text before it is the type and the text after it the number, so
        // "记-12" gives 记 and 12. Without a dash, the leading non-digits are the type: "记12" gives
        // the same, and "12" gives no type.
        auto dash = no->find('-');
        if (dash != std::string::npos) {
            type = trim(no->substr(0, dash));
            digits = trim(no->substr(dash + 1));
        } else {
            size_t k = 0;
            while (k < no->size() && !std::isdigit(static_cast<unsigned char>((*no)[k]))) ++k;
            type = trim(no->substr(0, k));
            digits = no->substr(k);
        }
        // One to nine digits, so stoll cannot overflow. A type alone, or a number with trailing
        // letters, answers 400.
        if (digits.empty() || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(),
                         [](char ch) { return ch >= '0' && ch <= '9'; }))
            throw HttpError(400, "凭证编号应为数字，或凭证字加数字（如 记-12）");
        q.filters += " AND l.voucher_no = ?";
        q.filterParams.push_back(int64_t(std::stoll(digits)));
        // The type narrows the match only when one was given.
        if (!type.empty()) {
            q.filters += " AND l.voucher_type = ?";
            q.filterParams.push_back(type);
        }
    }
    if (auto s = http::trimmedField(body, "summary")) {
        // Backslash is declared as LIKE's escape character for the pattern that likeContains
        // builds from the summary text.
        q.filters += " AND l.summary LIKE ? ESCAPE '\\'";
        q.filterParams.push_back(likeContains(*s));
    }
    if (auto t = http::trimmedField(body, "createdTime")) {
        auto d = dateField(*t, "创建时间");
        // Created time belongs to the voucher: a line is kept when its voucher was created between
        // the day's local midnight and the next. The enterprise is bound again for the subquery.
        q.filters +=
            " AND l.voucher_id IN (SELECT id FROM acc_vouchers WHERE enterprise_id = ? AND "
            "created_at >= ? AND created_at < ?)";
        q.filterParams.push_back(eid);
        q.filterParams.push_back(localMidnight(d));
        q.filterParams.push_back(localMidnight(d.plusDays(1)));
    }
    return q;
}

struct DetailLine {
    // debit and credit stay in raw Money units. createdAt is filled only by detailPage, and
    // balance only by runningBalances.
    int64_t lineId, voucherId, periodId;
    std::string date, type;
    int64_t no, lineNo;
    std::string summary;
    int64_t debit, credit;
    int64_t createdAt = 0;
    Money balance;  // running, debit sense
};

DetailLine detailRow(const db::Row& r) {
    // Reads the columns of kDetailColumns by position; the last two fields start empty.
    return {r.getInt(0),    r.getInt(1), r.getInt(2), r.getString(3),
            r.getString(4), r.getInt(5), r.getInt(6), r.getString(7),
            r.getInt(8),    r.getInt(9), 0,           Money()};
}

// Every line of the ledger (the export).
std::vector<DetailLine> allDetailLines(db::Connection& c, int64_t eid, const DetailQuery& q) {
    // Every matching line in one query, in ledger order. Parameters follow the SQL text:
    // enterprise, subjects, then the filters.
    auto params = subjectParams(eid, q.subjects);
    params.insert(params.end(), q.filterParams.begin(), q.filterParams.end());
    std::vector<DetailLine> lines;
    for (const auto& r : c.query(kDetailColumns + postedLinesOf(q.subjects.size()) + q.filters +
                                     " ORDER BY " + kDetailKey,
                                 params)
                             .rows)
        lines.push_back(detailRow(r));
    return lines;
}

// The first `limit` lines of the ledger after skipping `offset`, from a day on
// when given: SQL selecting `cols` (the six key columns first, then others of
// the ledger index), with its parameters. Each subject's lines come in order
// from the index; a parent's ledger merges the first offset + limit lines of
// each descendant.
std::pair<std::string, std::vector<db::Value>> orderedLines(
    int64_t eid, const DetailQuery& q, const std::string& cols,
    const std::optional<std::string>& fromDay, int64_t limit, int64_t offset) {
    // For one subject, the page is one ordered query. For several, each subject's ordered lines
    // are capped at offset + limit in a derived table and joined by UNION ALL. The union is sorted
    // again on columns 1 to 6, which is why cols must start with the key, and only then paged. The
    // cap is enough because no page takes more than offset + limit lines from one subject: offset
    // 20 with limit 10 reads at most 30 per subject.
    std::string sql;
    std::vector<db::Value> params;
    std::string one = "SELECT " + cols + postedLinesOf(1) + q.filters +
                      (fromDay ? " AND l.voucher_date >= ?" : "") + " ORDER BY " + kDetailKey;
    // For each subject: enterprise, subject, filters, then the day, in the order their
    // placeholders appear in one.
    auto oneParams = [&](int64_t subject) {
        params.insert(params.end(), {eid, subject});
        params.insert(params.end(), q.filterParams.begin(), q.filterParams.end());
        if (fromDay) params.push_back(*fromDay);
    };
    if (q.subjects.size() == 1) {
        sql = one;
        oneParams(q.subjects.front());
    } else {
        for (size_t i = 0; i < q.subjects.size(); ++i) {
            if (i) sql += " UNION ALL ";
            sql += "SELECT * FROM (" + one + " LIMIT ?) AS s" + std::to_string(i);
            oneParams(q.subjects[i]);
            // The cap follows that subject's parameters because its LIMIT ? closes that branch of
            // the union.
            params.push_back(offset + limit);
        }
        sql += " ORDER BY 1, 2, 3, 4, 5, 6";
    }
    // The outer page binds last, after every branch.
    sql += " LIMIT ? OFFSET ?";
    params.push_back(limit);
    params.push_back(offset);
    return {sql, params};
}

// One page of the ledger, in one query. Which lines it holds comes from the
// index alone (their ledger key and id) before the lines and their vouchers
// are read: a page deep into a busy subject does not read every line it
// skips.
std::vector<DetailLine> detailPage(db::Connection& c, int64_t eid, const DetailQuery& q,
                                   const std::optional<std::string>& fromDay, int64_t size,
                                   int64_t offset) {
    // The keys query picks the page from the ledger key columns alone; the full lines and their
    // vouchers are then joined by id. The join does not keep the order, so the result is sorted on
    // k's key again.
    auto [keys, params] = orderedLines(eid, q, kDetailKey, fromDay, size, offset);
    // The outer join's enterprise placeholder comes after the subquery's in the SQL text, so its
    // value goes last.
    params.push_back(eid);
    std::vector<DetailLine> lines;
    for (const auto& r :
         c.query(kDetailColumns + std::string(", v.created_at FROM (") + keys +
                     ") AS k JOIN acc_voucher_lines l ON l.enterprise_id = ? AND l.id = k.id "
                     "JOIN acc_vouchers v ON v.enterprise_id = l.enterprise_id AND v.id = "
                     "l.voucher_id ORDER BY k.voucher_date, k.voucher_type, k.voucher_no, "
                     "k.voucher_id, k.line_no, k.id",
                 params)
             .rows) {
        lines.push_back(detailRow(r));
        // Column 10 is v.created_at, added after kDetailColumns.
        lines.back().createdAt = r.getInt(10);
    }
    return lines;
}

// Where an unfiltered page starts: the period its first line falls in, how
// many of that period's lines come before it, and their sum. The posted
// lines per period are kept with the period balances, so the page and the
// sum before it read only that period's part of the index.
struct PageStart {
    // fromDay is the start date of the period the page begins in. skip counts that period's lines
    // before the page, and before sums their debit minus credit.
    std::string fromDay;
    int64_t skip = 0;
    Money before;
};

std::optional<PageStart> pageStart(db::Connection& c, int64_t eid, const Books& b,
                                   const DetailQuery& q, const std::map<int64_t, int64_t>& counts,
                                   int64_t offset) {
    // Periods in start-date order, the ledger's own order, whatever their order in b.
    std::vector<const Period*> periods;
    for (const auto& p : b.periods()) periods.push_back(&p);
    std::sort(periods.begin(), periods.end(),
              [](const Period* x, const Period* y) { return x->startDate < y->startDate; });
    int64_t seen = 0;
    for (const Period* p : periods) {
        auto n = counts.find(p->id);
        int64_t inPeriod = n == counts.end() ? 0 : n->second;
        // The page starts in the first period whose lines reach past offset. With counts 30 and 25
        // and offset 40, the first period ends at 30. The page therefore starts in the second
        // period with skip 10, and before sums those 10 lines.
        if (offset < seen + inPeriod) {
            PageStart start{p->startDate, offset - seen, Money()};
            // A page that starts at its period's first line needs no sum.
            if (start.skip > 0) {
                // The same ordered-lines query with limit skip and no offset, selecting debit and
                // credit after the key, yields exactly the lines before the page.
                auto [sql, params] =
                    orderedLines(eid, q, std::string(kDetailKey) + ", l.debit, l.credit",
                                 start.fromDay, start.skip, 0);
                auto r = c.query("SELECT COALESCE(SUM(debit), 0), COALESCE(SUM(credit), 0) FROM (" +
                                     sql + ") AS t",
                                 params);
                // before is debit minus credit, the same sense as the running balance.
                start.before =
                    Money::fromUnits(r.rows[0].getInt(0)) - Money::fromUnits(r.rows[0].getInt(1));
            }
            return start;
        }
        seen += inPeriod;
    }
    return std::nullopt;  // past the last line
}

// The ledger's posted lines per period, kept with the period balances.
std::map<int64_t, int64_t> linesPerPeriod(db::Connection& c, int64_t eid, const DetailQuery& q) {
    // Sums each subtree subject's line_count per period from the balances table, so the count
    // needs no scan of the lines. A period with no row is absent from the map.
    std::map<int64_t, int64_t> out;
    for (const auto& r :
         c.query("SELECT period_id, SUM(line_count) FROM acc_subject_period_balances WHERE "
                 "enterprise_id = ? AND subject_id IN (" +
                     inList(q.subjects.size()) + ") GROUP BY period_id",
                 subjectParams(eid, q.subjects))
             .rows)
        out[r.getInt(0)] = r.getInt(1);
    return out;
}

// The number of lines a filtered ledger shows.
int64_t filteredCount(db::Connection& c, int64_t eid, const DetailQuery& q) {
    // A filter can hide any line, so the filtered total is counted over the lines themselves.
    auto params = subjectParams(eid, q.subjects);
    params.insert(params.end(), q.filterParams.begin(), q.filterParams.end());
    return c.query("SELECT COUNT(*)" + postedLinesOf(q.subjects.size()) + q.filters, params)
        .rows[0]
        .getInt(0);
}

// Fills the running balance of each line: the opening of its period plus every
// posted line of the subject in that period before it. Lines that follow each
// other in the ledger (no filter skipped any) carry the balance along; the
// sum before the first line may be known already (`firstBefore`).
void runningBalances(db::Connection& c, int64_t eid, Books& b, size_t subject, const DetailQuery& q,
                     std::vector<DetailLine>& lines, bool consecutive,
                     std::optional<Money> firstBefore) {
    if (lines.empty()) return;
    // lo and hi span the periods of the page's lines. Ids missing from the chart are ignored, and
    // when none is known lo stays above hi and no rows are loaded. Rows are loaded from the anchor
    // of the earliest such period through the latest, for the openings read below.
    size_t lo = b.periods().size(), hi = 0;
    for (const auto& l : lines)
        if (auto p = b.periodIndexById(l.periodId)) {
            lo = std::min(lo, *p);
            hi = std::max(hi, *p);
        }
    if (lo <= hi) loadRows(c, eid, b, b.anchorOf(lo), hi);
    // A voucher's date lies in its period, so the period's lines before this
    // one are an index range from the period's first day up to the line.
    auto before = [&](const DetailLine& l) {
        // Sums the subtree's posted lines from the period's first day whose key is below the
        // line's, compared as a row value. The page's filters are not applied, so hidden lines
        // still count. Parameters: enterprise, subjects, the period start, then the six key values
        // in kDetailKey's order.
        auto p = b.periodIndexById(l.periodId);
        // A line whose period is unknown has nothing counted before it.
        if (!p) return Money();
        auto params = subjectParams(eid, q.subjects);
        for (const db::Value& v : std::vector<db::Value>{b.periods()[*p].startDate, l.date, l.type,
                                                         l.no, l.voucherId, l.lineNo, l.lineId})
            params.push_back(v);
        auto r = c.query("SELECT COALESCE(SUM(l.debit), 0), COALESCE(SUM(l.credit), 0)" +
                             postedLinesOf(q.subjects.size()) + " AND l.voucher_date >= ? AND (" +
                             kDetailKey + ") < (?, ?, ?, ?, ?, ?)",
                         params);
        return Money::fromUnits(r.rows[0].getInt(0)) - Money::fromUnits(r.rows[0].getInt(1));
    };
    // The chosen subject's opening for the line's period; zero when the period is unknown.
    auto opening = [&](const DetailLine& l, size_t subject) {
        auto p = b.periodIndexById(l.periodId);
        return p ? b.figures(*p, *p)[subject].opening : Money();
    };
    Money run;
    for (size_t i = 0; i < lines.size(); ++i) {
        auto& l = lines[i];
        // The first line takes its opening plus firstBefore when that is known, otherwise a sum
        // query. When lines are not consecutive, every line queries its own sum. Consecutive lines
        // carry the balance along. For example, opening 100 with 30 before and a debit of 50 gives
        // 180, and a following credit of 20 gives 160.
        if (i == 0 && firstBefore) {
            run = opening(l, subject) + *firstBefore;
        } else if (i == 0 || !consecutive) {
            run = opening(l, subject) + before(l);
        } else if (l.periodId != lines[i - 1].periodId) {
            // Crossing into a new period restarts from that period's opening, since balances run
            // from each period's opening.
            run = opening(l, subject);
        }
        // The balance moves by debit minus credit; shown later splits it into an amount and a
        // direction.
        run += Money::fromUnits(l.debit) - Money::fromUnits(l.credit);
        l.balance = run;
    }
}

json::object detailJson(const DetailLine& l) {
    // detailId goes out as text; voucherNo stays a number, with its type in a separate field.
    auto bal = shown(l.balance);
    json::object o{
        {"detailId", std::to_string(l.lineId)},
        {"voucherId", l.voucherId},
        {"voucherDate", l.date},
        {"voucherType", l.type},
        {"voucherNo", l.no},
        {"summary", l.summary},
        {"debitAmount", num(Money::fromUnits(l.debit))},
        {"creditAmount", num(Money::fromUnits(l.credit))},
        {"balance", num(bal.amount)},
        {"balanceDirection", bal.direction},
        {"createdTime", localDateTime(l.createdAt)},
    };
    return o;
}

// ---- Subject balances -------------------------------------------------------

enum class AmountType { Begin, Debit, Credit, End };

// A missing or unknown type answers 400.
AmountType amountType(const std::optional<std::string>& t) {
    if (!t) throw HttpError(400, "amountType 不能为空");
    if (*t == "BEGIN_BALANCE") return AmountType::Begin;
    if (*t == "DEBIT_TOTAL") return AmountType::Debit;
    if (*t == "CREDIT_TOTAL") return AmountType::Credit;
    if (*t == "END_BALANCE") return AmountType::End;
    throw HttpError(400,
                    "amountType 只能是 BEGIN_BALANCE、DEBIT_TOTAL、CREDIT_TOTAL 或 END_BALANCE");
}

// Balances read in the subject's own direction; movements as they are.
Money amountOf(const Subject& s, const Movement& m, AmountType t) {
    // ownSense turns a signed balance to the subject's own side using creditSide; the debit and
    // credit totals are returned as they are. The final return only serves values outside the four
    // cases.
    switch (t) {
        case AmountType::Begin:
            return ownSense(m.opening, s.creditSide);
        case AmountType::Debit:
            return m.debit;
        case AmountType::Credit:
            return m.credit;
        case AmountType::End:
            return ownSense(m.closing(), s.creditSide);
    }
    return Money();
}

// ---- Reports ----------------------------------------------------------------

const char* kTemplateTypes[] = {"BALANCE_SHEET", "INCOME_STATEMENT", "CASH_FLOW", "EQUITY_CHANGE"};

// Columns are read by position in the list query's order: id, code, name, type, description,
// status. The id also goes out under "id".
json::object templateJson(const db::Row& r) {
    return json::object{{"templateId", r.getInt(0)},
                        {"templateCode", r.getString(1)},
                        {"templateName", r.getString(2)},
                        {"templateType", r.getString(3)},
                        {"description", r.getString(4)},
                        {"status", r.getInt(5)},
                        {"id", r.getInt(0)}};
}

json::object itemJson(const ReportItem& it, int64_t templateId) {
    // Field names match those that itemForm and saveItem read, so an item that has been read can
    // be sent back to be saved.
    return json::object{{"itemId", it.id},
                        {"templateId", templateId},
                        {"itemCode", it.code},
                        {"itemName", it.name},
                        {"parentCode", it.parentCode},
                        {"itemLevel", it.level},
                        {"dataType", it.dataType},
                        {"formulaType", it.formulaType},
                        {"calculationRule", it.rule},
                        {"status", it.status},
                        {"isLeaf", it.leaf},
                        {"isShowZero", it.showZero},
                        {"lineNumber", it.lineNumber}};
}

TemplateRow templateOrFail(db::Connection& c, int64_t eid, const std::optional<std::string>& code) {
    // No code answers 400, an unknown one 404.
    if (!code) throw HttpError(400, "请选择报表模板");
    auto t = templateByCode(c, eid, *code);
    if (!t) throw HttpError(404, "报表模板“" + *code + "”不存在");
    return *t;
}

// The period of a report: "202503" or "2025-03".
std::string monthCode(const std::string& text) {
    // Only digits count, so "2025-03" gives "202503". Any count other than six answers 400, and
    // periodIndex rejects a month the books lack.
    std::string digits;
    for (char ch : text)
        if (ch >= '0' && ch <= '9') digits += ch;
    if (digits.size() != 6) throw HttpError(400, "报表期间格式应为 YYYYMM（如 202503）");
    return digits;
}

struct ItemForm {
    // status stays the text "1" or "0" as stored, while leaf and showZero are stored as integers.
    std::string code, name, parentCode, level, dataType, formulaType, rule, status;
    bool leaf = false, showZero = true;
};

std::string boolText(const json::object& body, const char* field, const char* dflt) {
    // Reads a flag as "1" or "0". Absent, null or blank gives the default. true, any non-zero
    // integer, "1" or "true" give "1". false, 0, "0" or "false" give "0". Anything else, a
    // fraction included, answers 400.
    auto v = body.if_contains(field);
    if (!v || v->is_null()) return dflt;
    if (v->is_bool()) return v->as_bool() ? "1" : "0";
    if (v->is_int64()) return v->as_int64() ? "1" : "0";
    if (v->is_string()) {
        auto s = trim(v->as_string());
        if (s.empty()) return dflt;
        if (s == "1" || s == "true") return "1";
        if (s == "0" || s == "false") return "0";
    }
    throw HttpError(400, std::string(field) + " 只能是 1 或 0");
}

ItemForm itemForm(const json::object& body) {
    ItemForm f;
    auto code = http::trimmedField(body, "itemCode");
    if (!code) throw HttpError(400, "项目编码不能为空");
    auto name = http::trimmedField(body, "itemName");
    if (!name) throw HttpError(400, "项目名称不能为空");
    // Length limits count the bytes of the string.
    if (code->size() > 64) throw HttpError(400, "项目编码不能超过 64 个字符");
    if (name->size() > 200) throw HttpError(400, "项目名称过长");
    f.code = *code;
    f.name = *name;
    f.parentCode = http::trimmedField(body, "parentCode").value_or("");
    // "0" as the parent means none, the same as leaving it out.
    if (f.parentCode == "0") f.parentCode.clear();
    f.level = http::trimmedField(body, "itemLevel").value_or("1");
    // The level stays text, one of "1" to "4"; reports turn it into a number with atoi.
    if (f.level != "1" && f.level != "2" && f.level != "3" && f.level != "4")
        throw HttpError(400, "项目级别只能是 1 到 4");
    // dataType GROUP makes a heading without amounts; formulaType CALCULATED makes the item the
    // sum of its children, with its rule unused.
    f.dataType = http::trimmedField(body, "dataType").value_or("DIRECT");
    if (f.dataType != "GROUP" && f.dataType != "DIRECT" && f.dataType != "FORMULA")
        throw HttpError(400, "数据类型只能是 GROUP、DIRECT 或 FORMULA");
    f.formulaType = http::trimmedField(body, "formulaType").value_or("DIRECT");
    if (f.formulaType != "DIRECT" && f.formulaType != "FORMULA" && f.formulaType != "CUSTOM" &&
        f.formulaType != "CALCULATED")
        throw HttpError(400, "计算类型只能是 DIRECT、FORMULA、CUSTOM 或 CALCULATED");
    f.rule = http::optString(body, "calculationRule").value_or("");
    if (f.rule.size() > 4000) throw HttpError(400, "公式过长");
    // Only syntax is checked here, and not for a CALCULATED item. Unknown subjects, unknown items
    // and cycles are left to checkTemplate when the template is validated or a report generated.
    if (f.formulaType != "CALCULATED") {
        auto p = formula::parse(f.rule);
        if (p.error)
            throw HttpError(400, "公式第 " + std::to_string(p.error->position) + " 个字符处有误：" +
                                     p.error->message);
    }
    f.status = boolText(body, "status", "1");
    f.leaf = boolText(body, "isLeaf", "0") == "1";
    f.showZero = boolText(body, "isShowZero", "1") == "1";
    return f;
}

void checkParent(db::Connection& c, int64_t eid, int64_t templateId, const ItemForm& f) {
    // No parent is accepted; a given parent must be another item of the same template, looked up
    // by code.
    if (f.parentCode.empty()) return;
    if (f.parentCode == f.code) throw HttpError(400, "父级项目不能是项目自身");
    if (c.query("SELECT 1 FROM books_report_items WHERE enterprise_id = ? AND template_id = ? AND "
                "item_code = ?",
                {eid, templateId, f.parentCode})
            .empty())
        throw HttpError(400, "父级项目 " + f.parentCode + " 不存在");
}

int64_t templateIdOrFail(db::Connection& c, int64_t eid, const json::object& body) {
    // A missing templateId answers 400; one that is malformed or not this enterprise's answers
    // 404.
    auto id = optId(body, "templateId", "报表模板不存在");
    if (!id) throw HttpError(400, "请先选择模板");
    if (c.query("SELECT 1 FROM books_report_templates WHERE id = ? AND enterprise_id = ?",
                {*id, eid})
            .empty())
        throw HttpError(404, "报表模板不存在");
    return *id;
}

struct TemplateForm {
    std::string name, code, type, description;
    int64_t status = 1;
};

TemplateForm templateForm(const json::object& body) {
    // Name, code and type are required, checked in that order. The type must be one of
    // kTemplateTypes, and status is stored as 1 or 0 via boolText.
    TemplateForm f;
    auto name = http::trimmedField(body, "templateName");
    if (!name) throw HttpError(400, "请输入模板名称");
    auto code = http::trimmedField(body, "templateCode");
    if (!code) throw HttpError(400, "请输入模板编码");
    auto type = http::trimmedField(body, "templateType");
    if (!type) throw HttpError(400, "请选择模板类型");
    if (std::find(std::begin(kTemplateTypes), std::end(kTemplateTypes), *type) ==
        std::end(kTemplateTypes))
        throw HttpError(400, "模板类型只能是资产负债表、利润表、现金流量表或所有者权益变动表");
    if (code->size() > 64) throw HttpError(400, "模板编码不能超过 64 个字符");
    if (name->size() > 200) throw HttpError(400, "模板名称过长");
    f.name = *name;
    f.code = *code;
    f.type = *type;
    f.description = http::optString(body, "description").value_or("");
    if (f.description.size() > 2000) throw HttpError(400, "模板描述过长");
    f.status = boolText(body, "status", "1") == "1" ? 1 : 0;
    return f;
}

struct Generated {
    // amounts and comparison hold every enabled item's amount by code; hasComparison tells an
    // empty comparison from none.
    TemplateRow tpl;
    std::vector<ReportItem> items;
    std::map<std::string, Money> amounts, comparison;
    bool hasComparison = false;
};

// Loads a template and the books, refuses an unsound template, and computes
// the period (and the comparison period).
Generated generate(db::Connection& c, int64_t eid, const std::optional<std::string>& code,
                   const std::string& period, const std::optional<std::string>& compare) {
    // Template, items, chart and soundness come first, with every problem sent in one 400, then
    // the months, then the rows. The rowsNeeded ranges of both months are merged so one loadRows
    // serves the pair. An overflow_error from computing becomes a 400.
    Generated g;
    g.tpl = templateOrFail(c, eid, code);
    g.items = loadItems(c, eid, g.tpl.id);
    Books b = loadChart(c, eid);
    auto problems = checkTemplate(g.items, b);
    if (!problems.empty()) throw HttpError(400, problems);
    size_t p = periodIndex(b, monthCode(period), "报表期间");
    std::optional<size_t> q;
    if (compare) q = periodIndex(b, monthCode(*compare), "比较期间");
    // The rows of both periods in one read.
    bool year = usesYearMeasures(g.items);
    auto [lo, hi] = b.rowsNeeded(p, p, year);
    if (q) {
        auto [qlo, qhi] = b.rowsNeeded(*q, *q, year);
        lo = std::min(lo, qlo);
        hi = std::max(hi, qhi);
    }
    loadRows(c, eid, b, lo, hi);
    try {
        g.amounts = computeReport(g.items, b, p);
        if (q) {
            g.comparison = computeReport(g.items, b, *q);
            g.hasComparison = true;
        }
    } catch (const std::overflow_error&) {
        throw HttpError(400, "报表金额超出可计算范围，请检查公式");
    }
    return g;
}

// An amount divided by the unit, exact: fen / 1000 needs five decimals.
std::string inUnit(Money m, int64_t unit) {
    if (unit == 1) return m.toString();
    // Money counts fen, so units × 10000 are sixth decimals and dividing by 1000 or 10000 is
    // exact. For example, 123456 (1234.56) in thousands is 1234560, shown as 1.234560.
    Fixed<6> v = Fixed<6>::fromUnits(m.units() * 10000 / unit);
    return v.toString();
}

}  // namespace

void registerRoutes(http::Router& router, App& app) {
    const std::string base = "/api/v1/finance/accounting/";

    // ---- General ledger ----
    router.post(base + "general-ledger/listInfo", [&app](http::Request& req) {
        // Every matching line is built, then the page is cut in memory; total is the full count,
        // and a page past the end comes back empty.
        auto ctx = reader(req, app);
        auto body = http::bodyObject(req);
        auto pg = paging(body);
        json::array rows;
        int64_t total = 0;
        app.db.transaction(
            [&](db::Connection& c) {
                // Books is loaded inside a read transaction for each request, and generalLedger
                // loads into it only the rows it needs.
                Books b = loadChart(c, ctx.enterpriseId);
                auto lines = generalLedger(c, ctx.enterpriseId, b, body);
                total = static_cast<int64_t>(lines.size());
                // i runs from the offset up to whichever ends first, the page or the lines.
                for (int64_t i = pg.offset(); i < total && i < pg.offset() + pg.size; ++i)
                    rows.push_back(generalJson(b, lines[size_t(i)]));
            },
            false);
        return http::Response::json(json::object{{"rows", std::move(rows)}, {"total", total}});
    });

    router.post(base + "general-ledger/export", [&app](http::Request& req) {
        // The export ignores paging: every line the list would show goes into the sheet.
        auto ctx = reader(req, app);
        auto body = http::bodyObject(req);
        xlsx::Workbook wb({{"会计期间"},
                           {"科目编码"},
                           {"会计科目"},
                           {"期初余额", xlsx::ColumnType::Money},
                           {"期初余额方向"},
                           {"本期借方合计", xlsx::ColumnType::Money},
                           {"本期贷方合计", xlsx::ColumnType::Money},
                           {"期末余额", xlsx::ColumnType::Money},
                           {"期末余额方向"}},
                          "总账");
        app.db.transaction(
            [&](db::Connection& c) {
                Books b = loadChart(c, ctx.enterpriseId);
                // The sheet holds the subject's name without the code prefix that the list uses.
                for (const auto& l : generalLedger(c, ctx.enterpriseId, b, body)) {
                    const auto& s = b.subjects()[l.subject];
                    auto open = shown(l.m.opening), close = shown(l.m.closing());
                    wb.addRow({b.periods()[l.period].code, s.code, s.name, open.amount,
                               open.direction, l.m.debit, l.m.credit, close.amount,
                               close.direction});
                }
            },
            false);
        // The file name carries the current time in milliseconds.
        return xlsx::fileResponse(wb.finish(), "ledger_" + std::to_string(nowMillis()) + ".xlsx");
    });

    // ---- Subsidiary ledger ----
    router.post(base + "detail-ledger/listInfo", [&app](http::Request& req) {
        auto ctx = reader(req, app);
        auto body = http::bodyObject(req);
        auto pg = paging(body);
        json::array rows;
        int64_t total = 0;
        // No subject means an empty page with total 0, not an error.
        auto subjectId = optId(body, "subjectId", "科目不存在");
        // Without a subject there is no running balance to show: the page
        // asks for one first.
        if (subjectId)
            app.db.transaction(
                [&](db::Connection& c) {
                    Books b = loadChart(c, ctx.enterpriseId);
                    size_t s = subjectOrFail(b, *subjectId);
                    auto q = detailQuery(ctx.enterpriseId, b, s, body);
                    std::vector<DetailLine> lines;
                    // Unfiltered, the total and the page's start come from per-period counts kept
                    // with the balances. A deep page therefore skips whole periods and only steps
                    // over lines within the period it starts in. Its running balance carries on
                    // from start->before.
                    if (q.filters.empty()) {
                        auto counts = linesPerPeriod(c, ctx.enterpriseId, q);
                        for (const auto& [period, n] : counts) total += n;
                        auto start = pageStart(c, ctx.enterpriseId, b, q, counts, pg.offset());
                        // No start means the offset lies past the last line; the page stays empty
                        // while total still counts every line.
                        if (start) {
                            lines = detailPage(c, ctx.enterpriseId, q, start->fromDay, pg.size,
                                               start->skip);
                            runningBalances(c, ctx.enterpriseId, b, s, q, lines, true,
                                            start->before);
                        }
                    } else {
                        // Filtered, lines are counted and skipped from the start of the ledger.
                        // Every line's balance gets its own sum query, since a filter may have
                        // hidden lines between them.
                        total = filteredCount(c, ctx.enterpriseId, q);
                        lines =
                            detailPage(c, ctx.enterpriseId, q, std::nullopt, pg.size, pg.offset());
                        runningBalances(c, ctx.enterpriseId, b, s, q, lines, false, std::nullopt);
                    }
                    for (const auto& l : lines) rows.push_back(detailJson(l));
                },
                false);
        return http::Response::json(json::object{{"rows", std::move(rows)}, {"total", total}});
    });

    router.post(base + "detail-ledger/export", [&app](http::Request& req) {
        auto ctx = reader(req, app);
        auto body = http::bodyObject(req);
        auto subjectId = optId(body, "subjectId", "科目不存在");
        // A subject is required here, where the list would just show an empty page.
        if (!subjectId) throw HttpError(400, "请先选择科目再导出明细账");
        std::string title;
        xlsx::Workbook wb({{"凭证日期", xlsx::ColumnType::Date},
                           {"凭证编号"},
                           {"摘要", xlsx::ColumnType::Text, 30},
                           {"借方金额", xlsx::ColumnType::Money},
                           {"贷方金额", xlsx::ColumnType::Money},
                           {"当前余额", xlsx::ColumnType::Money},
                           {"余额方向"}},
                          "明细账");
        app.db.transaction(
            [&](db::Connection& c) {
                Books b = loadChart(c, ctx.enterpriseId);
                size_t s = subjectOrFail(b, *subjectId);
                auto q = detailQuery(ctx.enterpriseId, b, s, body);
                // The first line of an unfiltered ledger is the first of its period, so the sum
                // before it is zero; in a filtered export each line queries its own sum.
                auto lines = allDetailLines(c, ctx.enterpriseId, q);
                // The whole ledger in one pass: the balance is carried along
                // unless a filter left lines out.
                runningBalances(c, ctx.enterpriseId, b, s, q, lines, q.filters.empty(),
                                q.filters.empty() ? std::optional<Money>(Money()) : std::nullopt);
                for (const auto& l : lines) {
                    auto bal = shown(l.balance);
                    // The voucher date becomes a date cell when it parses and otherwise stays
                    // text. The number is shown as type, dash, number, as in "记-12".
                    std::vector<xlsx::Cell> cells{BusinessDate::parse(l.date)
                                                      ? xlsx::Cell(*BusinessDate::parse(l.date))
                                                      : xlsx::Cell(l.date),
                                                  l.type + "-" + std::to_string(l.no),
                                                  l.summary,
                                                  Money::fromUnits(l.debit),
                                                  Money::fromUnits(l.credit),
                                                  bal.amount,
                                                  bal.direction};
                    wb.addRow(cells);
                }
            },
            false);
        return xlsx::fileResponse(wb.finish(),
                                  "ledger_detail_" + std::to_string(nowMillis()) + ".xlsx");
    });

    // ---- Subject balances ----
    router.get(base + "subject-balance/balance", [&app](http::Request& req) {
        // amountType is checked before period and subjectCode, so a request lacking all three
        // reports the type first.
        auto ctx = reader(req, app);
        auto period = http::trimmedQuery(req, "period");
        auto code = http::trimmedQuery(req, "subjectCode");
        auto type = amountType(http::trimmedQuery(req, "amountType"));
        if (!period) throw HttpError(400, "period 不能为空");
        if (!code) throw HttpError(400, "subjectCode 不能为空");
        Money v;
        app.db.transaction(
            [&](db::Connection& c) {
                Books b = loadChart(c, ctx.enterpriseId);
                // An unknown period answers 400, an unknown subject code 404.
                size_t p = periodIndex(b, *period);
                auto s = b.subjectIndexByCode(*code);
                if (!s) throw HttpError(404, "科目“" + *code + "”不存在");
                // Only this period's rows are loaded, without the year-start rows.
                loadFor(c, ctx.enterpriseId, b, p, p, false);
                v = amountOf(b.subjects()[*s], b.figures(p, p)[*s], type);
            },
            false);
        return http::Response::json(
            json::object{{"balance", num(v)}, {"subjectCode", *code}, {"period", *period}});
    });

    router.post(base + "subject-balance/balances", [&app](http::Request& req) {
        auto ctx = reader(req, app);
        auto body = http::bodyObject(req);
        auto start = http::trimmedField(body, "startPeriod");
        if (!start) throw HttpError(400, "startPeriod 不能为空");
        auto end = http::trimmedField(body, "endPeriod");
        auto type = amountType(http::trimmedField(body, "amountType"));
        std::vector<std::string> codes;
        // subjectCodes is optional. Text codes are trimmed and integers turned into text; without
        // any codes the answer is an empty object.
        if (auto v = body.if_contains("subjectCodes")) {
            if (!v->is_array()) throw HttpError(400, "subjectCodes 必须是科目编码的数组");
            for (const auto& e : v->as_array()) {
                if (e.is_string())
                    codes.push_back(trim(e.as_string()));
                else if (e.is_int64())
                    codes.push_back(std::to_string(e.as_int64()));
                else
                    throw HttpError(400, "subjectCodes 必须是科目编码的数组");
            }
        }
        json::object balances;
        app.db.transaction(
            [&](db::Connection& c) {
                Books b = loadChart(c, ctx.enterpriseId);
                size_t from = periodIndex(b, *start);
                size_t to = end ? periodIndex(b, *end) : from;
                // Periods are compared by their position in the period list.
                if (to < from) throw HttpError(400, "结束期间不能早于开始期间");
                // Rows for the whole range, without the year-start rows; one set of figures covers
                // the range.
                loadFor(c, ctx.enterpriseId, b, from, to, false);
                const auto& figs = b.figures(from, to);
                // Codes missing from the chart are left out of the answer without error, and a
                // repeated code writes the same key again.
                for (const auto& code : codes)
                    if (auto s = b.subjectIndexByCode(code))
                        balances[code] = num(amountOf(b.subjects()[*s], figs[*s], type));
            },
            false);
        return http::Response::json(json::object{{"balances", std::move(balances)}});
    });

    router.post(base + "subject-balance/export", [&app](http::Request& req) {
        auto ctx = reader(req, app);
        auto body = http::bodyObject(req);
        // Both ids are optional: no period means the default period, and no subject means the
        // whole chart.
        auto subjectId = optId(body, "subjectId", "科目不存在");
        auto periodId = optId(body, "periodId", "会计期间不存在");
        xlsx::Workbook wb({{"科目编码"},
                           {"科目名称", xlsx::ColumnType::Text, 24},
                           {"会计期间"},
                           {"期初借方", xlsx::ColumnType::Money},
                           {"期初贷方", xlsx::ColumnType::Money},
                           {"本期借方发生额", xlsx::ColumnType::Money},
                           {"本期贷方发生额", xlsx::ColumnType::Money},
                           {"期末借方", xlsx::ColumnType::Money},
                           {"期末贷方", xlsx::ColumnType::Money}},
                          "科目余额表");
        app.db.transaction(
            [&](db::Connection& c) {
                Books b = loadChart(c, ctx.enterpriseId);
                std::optional<size_t> p =
                    periodId ? b.periodIndexById(*periodId) : defaultPeriod(b);
                // An unknown period id answers 404. With no periods at all, the sheet keeps only
                // its headings, without a totals row.
                if (periodId && !p) throw HttpError(404, "会计期间不存在");
                if (!p) return;
                loadFor(c, ctx.enterpriseId, b, *p, *p, false);
                const auto& figs = b.figures(*p, *p);
                std::vector<size_t> subjects;
                // A chosen subject brings its subtree. Otherwise the sheet takes the subjects that
                // are enabled or have any figures, so a disabled subject still shows while it
                // holds amounts.
                if (subjectId) {
                    subjects = b.subtree(subjectOrFail(b, *subjectId));
                } else {
                    for (size_t i = 0; i < b.subjects().size(); ++i)
                        if (b.subjects()[i].enabled || !figs[i].zero()) subjects.push_back(i);
                }
                // Balances stand in the column of the subject's direction
                // (negative when on the other side), as on the screen.
                Money t[6];
                // With a chosen subject, totals take the rows at the level of the first listed
                // subject; otherwise they take the subjects without a parent. Either way a parent
                // and its children are not both added.
                int topLevel = subjects.empty() ? 0 : b.subjects()[subjects.front()].level;
                for (size_t s : subjects) {
                    const auto& sub = b.subjects()[s];
                    const auto& m = figs[s];
                    Money open = ownSense(m.opening, sub.creditSide);
                    Money close = ownSense(m.closing(), sub.creditSide);
                    // A debit-side subject fills the debit columns and a credit-side one the
                    // credit columns, each in its own sense. For example, a credit-side subject
                    // with a debit balance of 50 shows −50 under credit.
                    Money row[6] = {sub.creditSide ? Money() : open,
                                    sub.creditSide ? open : Money(),
                                    m.debit,
                                    m.credit,
                                    sub.creditSide ? Money() : close,
                                    sub.creditSide ? close : Money()};
                    // The totals add the top of each branch only.
                    bool top = subjectId ? sub.level == topLevel : sub.parentId == 0;
                    // Only top rows add to the totals, while every row is still written.
                    if (top)
                        for (int k = 0; k < 6; ++k) t[k] += row[k];
                    // The name is indented by two spaces for each level below 1.
                    wb.addRow({sub.code, std::string(size_t(sub.level - 1) * 2, ' ') + sub.name,
                               b.periods()[*p].code, row[0], row[1], row[2], row[3], row[4],
                               row[5]});
                }
                wb.addRow({"合计", "", b.periods()[*p].code, t[0], t[1], t[2], t[3], t[4], t[5]},
                          true);
            },
            false);
        return xlsx::fileResponse(wb.finish(),
                                  "subject_balance_" + std::to_string(nowMillis()) + ".xlsx");
    });

    // ---- Report templates ----
    router.get(base + "report-templates/list", [&app](http::Request& req) {
        auto ctx = reader(req, app);
        // Standard templates are ensured before the count and the page are read.
        ensureStandardTemplates(app.db, ctx.enterpriseId);
        int64_t num = 1, size = 1000;
        // The defaults are page 1 with size 1000. atoll reads non-numbers as 0, which the bounds
        // turn into page 1 and size 1.
        if (auto n = http::trimmedQuery(req, "pageNum"))
            num = std::max<int64_t>(1, std::atoll(n->c_str()));
        if (auto s = http::trimmedQuery(req, "pageSize"))
            size = std::clamp<int64_t>(std::atoll(s->c_str()), 1, 1000);
        std::string where = " FROM books_report_templates WHERE enterprise_id = ?";
        std::vector<db::Value> params{ctx.enterpriseId};
        // The name is matched anywhere within template_name.
        if (auto name = http::trimmedQuery(req, "templateName")) {
            where += " AND template_name LIKE ?";
            params.push_back("%" + *name + "%");
        }
        // The count binds only the where parameters; limit and offset are appended after it for
        // the page query.
        int64_t total = app.db.query("SELECT COUNT(*)" + where, params).rows[0].getInt(0);
        params.push_back(size);
        params.push_back((num - 1) * size);
        json::array rows;
        for (const auto& r : app.db
                                 .query("SELECT id, template_code, template_name, template_type, "
                                        "description, status" +
                                            where + " ORDER BY id LIMIT ? OFFSET ?",
                                        params)
                                 .rows)
            rows.push_back(templateJson(r));
        return http::Response::json(json::object{{"rows", std::move(rows)}, {"total", total}});
    });

    // Shared by create (update false) and update. The form is validated before any database work.
    // A unique violation is reported as a duplicate template code with 409, and other database
    // errors pass through.
    auto saveTemplate = [&app](http::Request& req, bool update) {
        auto ctx = writer(req, app);
        auto body = http::bodyObject(req);
        auto f = templateForm(body);
        int64_t id = 0;
        try {
            app.db.transaction([&](db::Connection& c) {
                if (update) {
                    // An update needs templateId and a template of this enterprise, else 400 or
                    // 404.
                    auto tid = optId(body, "templateId", "报表模板不存在");
                    if (!tid) throw HttpError(400, "templateId 不能为空");
                    id = *tid;
                    auto old = c.query(
                        "SELECT template_code FROM books_report_templates WHERE id = ? AND "
                        "enterprise_id = ?",
                        {id, ctx.enterpriseId});
                    if (old.empty()) throw HttpError(404, "报表模板不存在");
                    // The code may change too; a clash with another template's code ends in the
                    // 409 below.
                    c.exec(
                        "UPDATE books_report_templates SET template_name = ?, template_code = ?, "
                        "template_type = ?, description = ?, status = ?, updated_at = ? WHERE id = "
                        "? AND enterprise_id = ?",
                        {f.name, f.code, f.type, f.description, f.status, nowMillis(), id,
                         ctx.enterpriseId});
                } else {
                    int64_t now = nowMillis();
                    // created_at and updated_at share one timestamp on insert.
                    id = c.insert(
                        "INSERT INTO books_report_templates (enterprise_id, template_code, "
                        "template_name, template_type, description, status, created_at, "
                        "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                        {ctx.enterpriseId, f.code, f.name, f.type, f.description, f.status, now,
                         now});
                }
            });
        } catch (const db::DbError& e) {
            if (e.isUniqueViolation()) throw HttpError(409, "模板编码“" + f.code + "”已存在");
            throw;
        }
        return http::Response::json(json::object{{"templateId", id}});
    };
    router.post(base + "report-templates",
                [saveTemplate](http::Request& req) { return saveTemplate(req, false); });
    router.put(base + "report-templates",
               [saveTemplate](http::Request& req) { return saveTemplate(req, true); });

    router.del(base + "report-templates/{id}", [&app](http::Request& req) {
        auto ctx = writer(req, app);
        // Items are deleted before their template within one transaction; a template that is not
        // this enterprise's answers 404.
        int64_t id = positiveId(req.params.at("id"), "报表模板不存在");
        app.db.transaction([&](db::Connection& c) {
            c.exec("DELETE FROM books_report_items WHERE template_id = ? AND enterprise_id = ?",
                   {id, ctx.enterpriseId});
            if (c.exec("DELETE FROM books_report_templates WHERE id = ? AND enterprise_id = ?",
                       {id, ctx.enterpriseId}) == 0)
                throw HttpError(404, "报表模板不存在");
        });
        return http::Response::noContent();
    });

    // ---- Report items ----
    router.get(base + "report-items/list", [&app](http::Request& req) {
        auto ctx = reader(req, app);
        // Without templateId the list is empty; a malformed one answers 404. Items come in
        // loadItems' order, and total counts them without paging.
        auto tid = http::trimmedQuery(req, "templateId");
        json::array rows;
        if (tid) {
            int64_t id = positiveId(*tid, "报表模板不存在");
            app.db.transaction(
                [&](db::Connection& c) {
                    for (const auto& it : loadItems(c, ctx.enterpriseId, id))
                        rows.push_back(itemJson(it, id));
                },
                false);
        }
        auto n = static_cast<int64_t>(rows.size());
        return http::Response::json(json::object{{"rows", std::move(rows)}, {"total", n}});
    });

    router.get(base + "report-items/{id}", [&app](http::Request& req) {
        auto ctx = reader(req, app);
        int64_t id = positiveId(req.params.at("id"), "报表项目不存在");
        // The item's template is found first, then all of that template's items are loaded and the
        // one with this id kept; out stays an empty object if none matches.
        auto r = app.db.query(
            "SELECT template_id FROM books_report_items WHERE id = ? AND enterprise_id = ?",
            {id, ctx.enterpriseId});
        if (r.empty()) throw HttpError(404, "报表项目不存在");
        int64_t tid = r.rows[0].getInt(0);
        json::object out;
        app.db.transaction(
            [&](db::Connection& c) {
                for (const auto& it : loadItems(c, ctx.enterpriseId, tid))
                    if (it.id == id) out = itemJson(it, tid);
            },
            false);
        return http::Response::json(out);
    });

    // Shared by create and update. The form is checked before the transaction, and the template
    // and the parent inside it.
    auto saveItem = [&app](http::Request& req, bool update) {
        auto ctx = writer(req, app);
        auto body = http::bodyObject(req);
        auto f = itemForm(body);
        int64_t id = 0;
        try {
            app.db.transaction([&](db::Connection& c) {
                int64_t tid = templateIdOrFail(c, ctx.enterpriseId, body);
                checkParent(c, ctx.enterpriseId, tid, f);
                int64_t now = nowMillis();
                if (update) {
                    // An update needs itemId, and the item must belong to this enterprise and
                    // template, else 404.
                    auto iid = optId(body, "itemId", "报表项目不存在");
                    if (!iid) throw HttpError(400, "itemId 不能为空");
                    id = *iid;
                    if (c.exec("UPDATE books_report_items SET item_code = ?, item_name = ?, "
                               "parent_code = ?, item_level = ?, data_type = ?, formula_type = ?, "
                               "calculation_rule = ?, status = ?, is_leaf = ?, is_show_zero = ?, "
                               "updated_at = ? WHERE id = ? AND enterprise_id = ? AND "
                               "template_id = ?",
                               {f.code, f.name, f.parentCode, f.level, f.dataType, f.formulaType,
                                f.rule, f.status, int64_t(f.leaf), int64_t(f.showZero), now, id,
                                ctx.enterpriseId, tid}) == 0)
                        throw HttpError(404, "报表项目不存在");
                } else {
                    // A new item goes after the template's last line number: 1 in an empty
                    // template, max + 1 otherwise.
                    int64_t line = c.query(
                                        "SELECT COALESCE(MAX(line_number), 0) + 1 FROM "
                                        "books_report_items WHERE enterprise_id = ? AND "
                                        "template_id = ?",
                                        {ctx.enterpriseId, tid})
                                       .rows[0]
                                       .getInt(0);
                    // is_leaf and is_show_zero are stored as 0 or 1.
                    id = c.insert(
                        "INSERT INTO books_report_items (enterprise_id, template_id, item_code, "
                        "item_name, parent_code, item_level, data_type, formula_type, "
                        "calculation_rule, status, is_leaf, is_show_zero, line_number, "
                        "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                        "?, ?)",
                        {ctx.enterpriseId, tid, f.code, f.name, f.parentCode, f.level, f.dataType,
                         f.formulaType, f.rule, f.status, int64_t(f.leaf), int64_t(f.showZero),
                         line, now, now});
                }
            });
        } catch (const db::DbError& e) {
            // A unique violation is reported as a duplicate code within the template.
            if (e.isUniqueViolation())
                throw HttpError(409, "项目编码“" + f.code + "”在此模板中已存在");
            throw;
        }
        return http::Response::json(json::object{{"itemId", id}});
    };
    router.post(base + "report-items",
                [saveItem](http::Request& req) { return saveItem(req, false); });
    router.put(base + "report-items",
               [saveItem](http::Request& req) { return saveItem(req, true); });

    router.del(base + "report-items/{id}", [&app](http::Request& req) {
        auto ctx = writer(req, app);
        // Removes one item by id within the enterprise; 404 when nothing was deleted.
        int64_t id = positiveId(req.params.at("id"), "报表项目不存在");
        if (app.db.exec("DELETE FROM books_report_items WHERE id = ? AND enterprise_id = ?",
                        {id, ctx.enterpriseId}) == 0)
            throw HttpError(404, "报表项目不存在");
        return http::Response::noContent();
    });

    // ---- Validation and generation ----
    router.post(base + "report/validate", [&app](http::Request& req) {
        auto ctx = reader(req, app);
        // This POST reads its template code and period from the query string.
        auto code = http::trimmedQuery(req, "templateCode");
        auto period = http::trimmedQuery(req, "period");
        ensureStandardTemplates(app.db, ctx.enterpriseId);
        app.db.transaction(
            [&](db::Connection& c) {
                auto tpl = templateOrFail(c, ctx.enterpriseId, code);
                auto items = loadItems(c, ctx.enterpriseId, tpl.id);
                // A template without items is refused before the chart is loaded.
                if (items.empty()) throw HttpError(400, "模板“" + tpl.name + "”没有任何项目");
                Books b = loadChart(c, ctx.enterpriseId);
                auto problems = checkTemplate(items, b);
                if (!problems.empty()) throw HttpError(400, problems);
                // Without a period, or for other template types, passing the structure check is
                // enough.
                if (!period || tpl.type != "BALANCE_SHEET") return;
                size_t p = periodIndex(b, monthCode(*period), "报表期间");
                // Rows for the month, from the year's start when a formula needs year measures.
                loadFor(c, ctx.enterpriseId, b, p, p, usesYearMeasures(items));
                if (auto problem = balanceSheetProblem(items, computeReport(items, b, p)))
                    throw HttpError(400, *problem);
            },
            false);
        // Any failure above has already answered 400 or 404 by this point.
        return http::Response::json(json::object{{"valid", true}, {"message", "模板验证通过"}});
    });

    router.post(base + "report/generate", [&app](http::Request& req) {
        auto ctx = reader(req, app);
        auto body = http::bodyObject(req);
        auto period = http::trimmedField(body, "period");
        if (!period) throw HttpError(400, "请选择报表期间");
        auto compare = http::trimmedField(body, "comparePeriod");
        // includeComparison false drops the comparison month even when one was sent.
        if (auto inc = http::optBool(body, "includeComparison"); inc && !*inc) compare.reset();
        std::string unitText = http::trimmedField(body, "amountUnit").value_or("1");
        if (unitText != "1" && unitText != "1000" && unitText != "10000")
            throw HttpError(400, "金额单位只能是 1（元）、1000（千元）或 10000（万元）");
        // stoll only ever sees one of the three accepted texts.
        int64_t unit = std::stoll(unitText);
        // The transaction only loads and computes; the answer is built from g after it ends.
        Generated g;
        ensureStandardTemplates(app.db, ctx.enterpriseId);
        app.db.transaction(
            [&](db::Connection& c) {
                // The template code comes from the body here, unlike validation, which takes it
                // from the query string.
                g = generate(c, ctx.enterpriseId, http::trimmedField(body, "templateCode"), *period,
                             compare);
            },
            false);
        json::array items;
        for (const auto& it : g.items) {
            if (!it.enabled()) continue;
            bool heading = it.dataType == "GROUP";
            // operator[] on g's maps gives zero for a code without an amount, and the comparison
            // counts as zero when there is none.
            Money a = g.amounts[it.code];
            Money cmp = g.hasComparison ? g.comparison[it.code] : Money();
            // A zero line is hidden only when the item hides zeros, is not a heading, and its
            // comparison is zero too.
            if (!it.showZero && !heading && a.units() == 0 && cmp.units() == 0) continue;
            json::object o{{"itemId", it.id},
                           {"itemCode", it.code},
                           {"itemName", it.name},
                           {"itemLevel", std::atoi(it.level.c_str())},
                           {"lineNumber", it.lineNumber},
                           {"isGroup", heading}};
            // Headings carry nulls, an empty changeRate and no InUnit fields.
            if (heading) {
                o["amount"] = nullptr;
                o["comparisonAmount"] = nullptr;
                o["changeAmount"] = nullptr;
                o["changeRate"] = "";
            } else {
                o["amount"] = num(a);
                // The exact amount divided by the unit, as in 1.234560 for 1234.56 in thousands.
                o["amountInUnit"] = inUnit(a, unit);
                if (g.hasComparison) {
                    o["comparisonAmount"] = num(cmp);
                    o["comparisonAmountInUnit"] = inUnit(cmp, unit);
                    o["changeAmount"] = num(a - cmp);
                    o["changeRate"] = changeRate(a, cmp);
                } else {
                    o["comparisonAmount"] = nullptr;
                    o["changeAmount"] = nullptr;
                    o["changeRate"] = "";
                }
            }
            items.push_back(std::move(o));
        }
        json::object out{{"templateCode", g.tpl.code}, {"templateName", g.tpl.name},
                         {"templateType", g.tpl.type}, {"period", monthCode(*period)},
                         {"amountUnit", unitText},     {"items", std::move(items)}};
        // monthCode cannot fail here, because generate already accepted both months.
        out["comparePeriod"] = compare ? json::value(monthCode(*compare)) : json::value(nullptr);
        return http::Response::json(out);
    });
}

void seedDemo(db::Connection& c, const demo::SeedContext& ctx) {
    // Records the enterprise in books_template_init and inserts every standard template through
    // the given connection.
    c.exec("INSERT INTO books_template_init (enterprise_id, created_at) VALUES (?, ?)",
           {ctx.enterpriseId, nowMillis()});
    for (const auto& t : standardTemplates()) insertTemplate(c, ctx.enterpriseId, t);
}

}  // namespace korvex::books
