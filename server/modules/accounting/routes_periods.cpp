// Accounting periods: list, detail, create, edit, delete, the twelve months of
// a year, closing (with the carrying forward of balances), reopening and the
// export. Closed periods always form an unbroken run from the first period:
// a period closes only after every earlier one, and only the latest closed
// period reopens.
#include "common/local_time.hpp"
#include "common/text.hpp"
#include "common/time.hpp"
#include "export/xlsx.hpp"
#include "kit/columns.hpp"
#include "kit/money_json.hpp"
#include "kit/read.hpp"
#include "kit/rights.hpp"
#include "kit/sql.hpp"
#include "modules/accounting/internal.hpp"
#include "modules/accounting/store.hpp"

namespace korvex::accounting {

namespace {

constexpr const char* kNoPeriod = "会计期间不存在";
constexpr const char* kColumns =
    "id, code, name, start_date, end_date, status, is_current, closed_at, reopen_reason, year, "
    "month";

json::object periodJson(const db::Row& r) {
    bool closed = r.getString(5) == "closed";
    int64_t id = r.getInt(0);
    return json::object{
        {"periodId", id},
        {"id", id},
        {"periodCode", r.getString(1)},
        {"periodName", r.getString(2)},
        {"name", r.getString(2)},
        {"startDate", r.getString(3)},
        {"endDate", r.getString(4)},
        {"periodStatus", closed ? 3 : 1},
        {"status", closed ? "closed" : "open"},
        {"isCurrent", r.getInt(6)},
        {"closedTime",
         r.isNull(7) ? json::value(nullptr) : json::value(localDateTime(r.getInt(7)))},
        {"reopenReason", r.isNull(8) ? json::value(nullptr) : json::value(r.getString(8))},
        {"year", r.getInt(9)},
        {"month", r.getInt(10)},
    };
}

struct PeriodInput {
    PeriodCode code;
    std::string name;
    BusinessDate start, end;
};

PeriodInput readInput(const json::object& body) {
    PeriodInput in;
    auto code = trimmedField(body, "periodCode");
    if (!code) throw HttpError(400, "期间编码不能为空，格式：YYYYMM");
    auto pc = parsePeriodCode(*code);
    if (!pc) throw HttpError(400, "期间编码格式应为 YYYYMM，如 202401");
    in.code = *pc;
    auto name = trimmedField(body, "periodName");
    if (!name) throw HttpError(400, "期间名称不能为空");
    if (name->size() > 100) throw HttpError(400, "期间名称不能超过 100 个字符");
    in.name = *name;
    auto start = trimmedField(body, "startDate");
    if (!start) throw HttpError(400, "期间开始日期不能为空");
    auto end = trimmedField(body, "endDate");
    if (!end) throw HttpError(400, "期间结束日期不能为空");
    auto s = BusinessDate::parse(start->substr(0, 10));
    if (!s) throw HttpError(400, "期间开始日期格式无效，应为 YYYY-MM-DD");
    auto e = BusinessDate::parse(end->substr(0, 10));
    if (!e) throw HttpError(400, "期间结束日期格式无效，应为 YYYY-MM-DD");
    if (*s > *e) throw HttpError(400, "期间开始日期不能晚于结束日期");
    if (e->days() - s->days() > 366) throw HttpError(400, "一个会计期间不能超过一年");
    in.start = *s;
    in.end = *e;
    return in;
}

std::vector<DateRange> allRanges(db::Connection& c, int64_t ent) {
    std::vector<DateRange> out;
    for (const auto& r :
         c.query("SELECT id, code, start_date, end_date FROM acc_periods WHERE enterprise_id = ?",
                 {ent})
             .rows)
        out.push_back({r.getInt(0), r.getString(1),
                       BusinessDate::parse(r.getString(2)).value_or(BusinessDate()),
                       BusinessDate::parse(r.getString(3)).value_or(BusinessDate())});
    return out;
}

void checkPlacement(db::Connection& c, int64_t ent, int64_t self, const PeriodInput& in) {
    if (auto o = overlapping(allRanges(c, ent), self, in.start, in.end))
        throw HttpError(409, "日期与会计期间 " + o->code + " 重叠");
    auto later = c.query(
        "SELECT code FROM acc_periods WHERE enterprise_id = ? AND status = 'closed' AND code > ? "
        "AND id <> ? LIMIT 1",
        {ent, in.code.text(), self});
    if (!later.empty())
        throw HttpError(
            409, "会计期间 " + later.rows[0].getString(0) + " 已结账，不能在它之前增加或移入期间");
}

int64_t insertPeriod(db::Connection& c, int64_t ent, const PeriodInput& in) {
    try {
        return c.insert(
            "INSERT INTO acc_periods (enterprise_id, code, name, year, month, start_date, "
            "end_date, status, is_current) VALUES (?, ?, ?, ?, ?, ?, ?, 'open', 0)",
            {ent, in.code.text(), in.name, int64_t(in.code.year), int64_t(in.code.month),
             in.start.toString(), in.end.toString()});
    } catch (const db::DbError& e) {
        if (e.isUniqueViolation()) throw HttpError(409, "期间编码 " + in.code.text() + " 已存在");
        throw;
    }
}

struct FullPeriod {
    int64_t id = 0;
    std::string code, status;
};

FullPeriod periodByCode(db::Connection& c, int64_t ent, const std::string& code) {
    auto r =
        c.query("SELECT id, code, status FROM acc_periods WHERE enterprise_id = ? AND code = ?" +
                    std::string(c.dialect() == db::Dialect::Postgres ? " FOR UPDATE" : ""),
                {ent, code});
    if (r.empty()) throw HttpError(404, "会计期间 " + code + " 不存在");
    return {r.rows[0].getInt(0), r.rows[0].getString(1), r.rows[0].getString(2)};
}

}  // namespace

// Closing: refuses while the period holds vouchers not yet posted (voided
// ones excepted) or an earlier period is open; otherwise every leaf subject's
// closing balance becomes the next period's opening (the next month's period
// is made when missing) and the period is closed.
void closePeriod(db::Connection& c, int64_t ent, const std::string& code, int64_t userId) {
    if (c.dialect() == db::Dialect::Postgres)
        c.query("SELECT pg_advisory_xact_lock(7310200, CAST(? AS INTEGER))", {ent % 2000000000});
    auto p = periodByCode(c, ent, code);
    if (p.status == "closed") throw HttpError(409, "会计期间 " + code + " 已结账");
    auto earlier = c.query(
        "SELECT code FROM acc_periods WHERE enterprise_id = ? AND status <> 'closed' AND code < ? "
        "ORDER BY code LIMIT 1",
        {ent, code});
    if (!earlier.empty())
        throw HttpError(409, "请先结账之前的会计期间 " + earlier.rows[0].getString(0));
    auto open = c.query(
        "SELECT COUNT(*), MIN(voucher_type || '-' || CAST(voucher_no AS TEXT)) FROM acc_vouchers "
        "WHERE enterprise_id = ? AND period_id = ? AND status IN (0, 1, 2)",
        {ent, p.id});
    if (int64_t n = open.rows[0].getInt(0); n > 0)
        throw HttpError(409, "会计期间 " + code + " 还有 " + std::to_string(n) +
                                 " 张凭证未过账（如 " + open.rows[0].getString(1) + "），不能结账");

    // The next period, made when missing.
    auto pc = *parsePeriodCode(code);
    auto next = c.query(
        "SELECT id FROM acc_periods WHERE enterprise_id = ? AND code > ? ORDER BY code LIMIT 1",
        {ent, code});
    int64_t nextId = 0;
    if (next.empty()) {
        auto cur = periodById(c, ent, p.id);
        PeriodInput in{pc.next(), periodName(pc.next()), cur->end.plusDays(1), pc.next().last()};
        if (in.end < in.start) in.end = in.start;
        checkPlacement(c, ent, 0, in);
        nextId = insertPeriod(c, ent, in);
    } else {
        nextId = next.rows[0].getInt(0);
    }

    std::map<int64_t, PeriodFigures> figures;
    for (const auto& r : c.query("SELECT subject_id, opening, debit, credit FROM "
                                 "acc_subject_period_balances WHERE enterprise_id = ? AND "
                                 "period_id = ?",
                                 {ent, p.id})
                             .rows)
        figures[r.getInt(0)] = {moneyAt(r, 1), moneyAt(r, 2), moneyAt(r, 3)};
    auto openings = carryForward(figures);
    c.exec(
        "UPDATE acc_subject_period_balances SET opening = 0 WHERE enterprise_id = ? AND "
        "period_id = ? AND opening <> 0",
        {ent, nextId});
    std::vector<std::vector<db::Value>> rows;
    for (const auto& [s, v] : openings)
        if (v != Money()) rows.push_back({ent, nextId, s, cents(v), int64_t(0), int64_t(0)});
    insertRows(c,
               "INSERT INTO acc_subject_period_balances (enterprise_id, period_id, subject_id, "
               "opening, debit, credit)",
               rows,
               " ON CONFLICT (enterprise_id, period_id, subject_id) DO UPDATE SET opening = "
               "excluded.opening");
    int64_t now = nowMillis();
    c.exec(
        "UPDATE acc_periods SET status = 'closed', closed_at = ?, closed_by = ? WHERE "
        "enterprise_id = ? AND id = ?",
        {now, userId, ent, p.id});
    c.exec(
        "INSERT INTO acc_period_log (enterprise_id, period_id, action, reason, user_id, at) "
        "VALUES (?, ?, 'close', NULL, ?, ?)",
        {ent, p.id, userId, now});
    refreshCurrentPeriod(c, ent);
}

// Reopening: only the latest closed period, with a reason. Its own movement
// figures are recomputed from the posted lines.
void reopenPeriod(db::Connection& c, int64_t ent, const std::string& code,
                  const std::string& reason, int64_t userId) {
    if (c.dialect() == db::Dialect::Postgres)
        c.query("SELECT pg_advisory_xact_lock(7310200, CAST(? AS INTEGER))", {ent % 2000000000});
    auto p = periodByCode(c, ent, code);
    if (p.status != "closed") throw HttpError(409, "会计期间 " + code + " 未结账，不能反结账");
    auto latest = c.query(
        "SELECT code FROM acc_periods WHERE enterprise_id = ? AND status = 'closed' ORDER BY code "
        "DESC LIMIT 1",
        {ent});
    if (latest.rows[0].getString(0) != code)
        throw HttpError(409, "只能反结账最近一个已结账的期间 " + latest.rows[0].getString(0));
    c.exec(
        "UPDATE acc_subject_period_balances SET debit = 0, credit = 0, line_count = 0 WHERE "
        "enterprise_id = ? AND period_id = ?",
        {ent, p.id});
    c.exec(
        "INSERT INTO acc_subject_period_balances (enterprise_id, period_id, subject_id, opening, "
        "debit, credit, line_count) SELECT v.enterprise_id, v.period_id, l.subject_id, 0, "
        "SUM(l.debit), SUM(l.credit), COUNT(*) FROM acc_voucher_lines l JOIN acc_vouchers v ON "
        "v.id = l.voucher_id AND v.enterprise_id = l.enterprise_id WHERE v.enterprise_id = ? AND "
        "v.period_id = ? AND v.status = 3 GROUP BY v.enterprise_id, v.period_id, l.subject_id ON "
        "CONFLICT (enterprise_id, period_id, subject_id) DO UPDATE SET debit = excluded.debit, "
        "credit = excluded.credit, line_count = excluded.line_count",
        {ent, p.id});
    int64_t now = nowMillis();
    c.exec(
        "UPDATE acc_periods SET status = 'open', closed_at = NULL, closed_by = NULL, "
        "reopen_reason = ? WHERE enterprise_id = ? AND id = ?",
        {reason, ent, p.id});
    c.exec(
        "INSERT INTO acc_period_log (enterprise_id, period_id, action, reason, user_id, at) "
        "VALUES (?, ?, 'reopen', ?, ?, ?)",
        {ent, p.id, reason, userId, now});
    refreshCurrentPeriod(c, ent);
}

void registerPeriodRoutes(http::Router& router, App& app) {
    router.get("/api/v1/finance/accounting/periods/list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto paging = kit::readPaging(req, kWholeByDefault);
        auto found = kit::queryPage(app.db, std::string("SELECT ") + kColumns, " FROM acc_periods",
                                    " WHERE enterprise_id = ?", " ORDER BY code",
                                    {ctx.enterpriseId}, paging, periodJson);
        return http::Response::json(
            kit::listAnswer(std::move(found.items), found.total, kit::ListShape::RowsTotal));
    });

    router.get("/api/v1/finance/accounting/periods/closing", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto code = trimmedQuery(req, "period");
        if (!code) throw HttpError(400, "period 不能为空");
        app.db.transaction(
            [&](db::Connection& c) { closePeriod(c, ctx.enterpriseId, *code, ctx.userId); });
        return http::Response::json(json::object{{"msg", "结账成功"}});
    });

    router.get("/api/v1/finance/accounting/periods/unclosing", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto code = trimmedQuery(req, "period");
        if (!code) throw HttpError(400, "period 不能为空");
        auto reason = trimmedQuery(req, "reason");
        if (!reason) throw HttpError(400, "反结账原因不能为空");
        if (reason->size() > 500) throw HttpError(400, "反结账原因不能超过 500 个字符");
        app.db.transaction([&](db::Connection& c) {
            reopenPeriod(c, ctx.enterpriseId, *code, *reason, ctx.userId);
        });
        return http::Response::json(json::object{{"msg", "反结账成功"}});
    });

    router.get("/api/v1/finance/accounting/periods/initByYear", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        std::optional<int64_t> year;
        try {
            year = kit::queryInt(req, "year");
        } catch (const HttpError&) {
        }
        if (!year || *year < 2000 || *year > 2100)
            throw HttpError(400, "请输入有效年份(2000-2100)");
        int made = 0;
        app.db.transaction([&](db::Connection& c) {
            const int64_t ent = ctx.enterpriseId;
            for (int m = 1; m <= 12; ++m) {
                PeriodCode pc{int(*year), m};
                if (!c.query("SELECT 1 FROM acc_periods WHERE enterprise_id = ? AND code = ?",
                             {ent, pc.text()})
                         .empty())
                    continue;
                PeriodInput in{pc, periodName(pc), pc.first(), pc.last()};
                checkPlacement(c, ent, 0, in);
                insertPeriod(c, ent, in);
                ++made;
            }
            if (made == 0)
                throw HttpError(409, std::to_string(*year) + " 年度的会计期间已全部存在");
            refreshCurrentPeriod(c, ent);
        });
        return http::Response::json(json::object{{"count", made}});
    });

    router.post("/api/v1/finance/accounting/periods/export", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        xlsx::Workbook wb({{"期间编码", xlsx::ColumnType::Text},
                           {"期间名称", xlsx::ColumnType::Text},
                           {"开始日期", xlsx::ColumnType::Date},
                           {"结束日期", xlsx::ColumnType::Date},
                           {"状态", xlsx::ColumnType::Text},
                           {"当前期间", xlsx::ColumnType::Text},
                           {"结账时间", xlsx::ColumnType::DateTime},
                           {"反结账原因", xlsx::ColumnType::Text}},
                          "会计期间");
        for (const auto& r : app.db
                                 .query(std::string("SELECT ") + kColumns +
                                            " FROM acc_periods WHERE enterprise_id = ? ORDER "
                                            "BY code",
                                        {ctx.enterpriseId})
                                 .rows) {
            std::vector<xlsx::Cell> cells{
                r.getString(1),
                r.getString(2),
                BusinessDate::parse(r.getString(3)).value_or(BusinessDate()),
                BusinessDate::parse(r.getString(4)).value_or(BusinessDate()),
                std::string(r.getString(5) == "closed" ? "已结账" : "开启"),
                std::string(r.getInt(6) ? "是" : "否"),
                r.isNull(7) ? xlsx::Cell() : xlsx::Cell(xlsx::DateTimeMillis{r.getInt(7)}),
                r.isNull(8) ? xlsx::Cell() : xlsx::Cell(r.getString(8)),
            };
            wb.addRow(cells);
        }
        return xlsx::fileResponse(wb.finish(), "fin-accounting-periods.xlsx");
    });

    router.get("/api/v1/finance/accounting/periods/{id}", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        int64_t id = kit::pathId(req, "id", kNoPeriod);
        auto r = app.db.query(std::string("SELECT ") + kColumns +
                                  " FROM acc_periods WHERE enterprise_id = ? AND id = ?",
                              {ctx.enterpriseId, id});
        if (r.empty()) throw HttpError(404, kNoPeriod);
        return http::Response::json(json::object{{"data", periodJson(r.rows[0])}});
    });

    router.post("/api/v1/finance/accounting/periods", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto in = readInput(bodyObject(req));
        int64_t id = 0;
        app.db.transaction([&](db::Connection& c) {
            checkPlacement(c, ctx.enterpriseId, 0, in);
            id = insertPeriod(c, ctx.enterpriseId, in);
            refreshCurrentPeriod(c, ctx.enterpriseId);
        });
        return http::Response::json(json::object{{"periodId", id}, {"id", id}});
    });

    router.put("/api/v1/finance/accounting/periods", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = bodyObject(req);
        auto id = kit::optId(body, "periodId", kNoPeriod);
        if (!id) throw HttpError(400, "periodId 不能为空");
        auto in = readInput(body);
        app.db.transaction([&](db::Connection& c) {
            const int64_t ent = ctx.enterpriseId;
            auto p = periodById(c, ent, *id);
            if (!p) throw HttpError(404, kNoPeriod);
            if (p->status == "closed") throw HttpError(409, "已结账的期间不能修改");
            checkPlacement(c, ent, *id, in);
            auto outside = c.query(
                "SELECT COUNT(*) FROM acc_vouchers WHERE enterprise_id = ? AND period_id = ? AND "
                "(voucher_date < ? OR voucher_date > ?)",
                {ent, *id, in.start.toString(), in.end.toString()});
            if (outside.rows[0].getInt(0) > 0)
                throw HttpError(409, "本期间已有凭证的日期不在新的起止日期之内，不能修改");
            try {
                c.exec(
                    "UPDATE acc_periods SET code = ?, name = ?, year = ?, month = ?, "
                    "start_date = ?, end_date = ? WHERE enterprise_id = ? AND id = ?",
                    {in.code.text(), in.name, int64_t(in.code.year), int64_t(in.code.month),
                     in.start.toString(), in.end.toString(), ent, *id});
            } catch (const db::DbError& e) {
                if (e.isUniqueViolation())
                    throw HttpError(409, "期间编码 " + in.code.text() + " 已存在");
                throw;
            }
            refreshCurrentPeriod(c, ent);
        });
        return http::Response::noContent();
    });

    router.del("/api/v1/finance/accounting/periods/{id}", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        int64_t id = kit::pathId(req, "id", kNoPeriod);
        app.db.transaction([&](db::Connection& c) {
            const int64_t ent = ctx.enterpriseId;
            auto p = periodById(c, ent, id);
            if (!p) throw HttpError(404, kNoPeriod);
            if (p->status == "closed") throw HttpError(409, "已结账的期间不能删除");
            if (!c.query("SELECT 1 FROM acc_vouchers WHERE enterprise_id = ? AND period_id = ? "
                         "LIMIT 1",
                         {ent, id})
                     .empty())
                throw HttpError(409, "会计期间 " + p->code + " 已有凭证，不能删除");
            // Opening balances (initial ones, or carried from a closed
            // period) would be lost with the period.
            if (!c.query("SELECT 1 FROM acc_subject_period_balances WHERE enterprise_id = ? AND "
                         "period_id = ? AND opening <> 0 LIMIT 1",
                         {ent, id})
                     .empty())
                throw HttpError(409, "会计期间 " + p->code + " 已有期初余额，不能删除");
            c.exec(
                "DELETE FROM acc_subject_period_balances WHERE enterprise_id = ? AND "
                "period_id = ?",
                {ent, id});
            c.exec("DELETE FROM acc_period_log WHERE enterprise_id = ? AND period_id = ?",
                   {ent, id});
            // Counts left at zero by vouchers deleted from the period.
            c.exec("DELETE FROM acc_voucher_counts WHERE enterprise_id = ? AND period_id = ?",
                   {ent, id});
            c.exec("DELETE FROM acc_periods WHERE enterprise_id = ? AND id = ?", {ent, id});
            refreshCurrentPeriod(c, ent);
        });
        return http::Response::noContent();
    });
}

}  // namespace korvex::accounting
