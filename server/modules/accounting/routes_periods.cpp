// Accounting periods: list, detail, create, edit, delete, the twelve months of
// a year, closing, reopening and the export.
#include "common/local_time.hpp"
#include "export/xlsx.hpp"
#include "kit/answer.hpp"
#include "kit/read.hpp"
#include "kit/rights.hpp"
#include "modules/accounting/internal.hpp"
#include "modules/accounting/periods.hpp"
#include "modules/accounting/store.hpp"

namespace korvex::accounting {

namespace {

// Literal routes ("/list", "/closing", "/unclosing", "/initByYear") are registered before GET
// "/{id}".
const std::string kBase = "/api/v1/finance/accounting/periods";

// Status goes out twice: as a number, 3 for closed and 1 for open, and as the text "closed" or
// "open". isCurrent becomes 0 or 1, and closedTime and reopenReason are null when unset.
json::object periodJson(const PeriodView& p) {
    return json::object{
        {"periodId", p.id},
        {"id", p.id},
        {"periodCode", p.code},
        {"periodName", p.name},
        {"name", p.name},
        {"startDate", p.start.toString()},
        {"endDate", p.end.toString()},
        {"periodStatus", p.closed ? 3 : 1},
        {"status", p.closed ? "closed" : "open"},
        {"isCurrent", int64_t(p.current)},
        {"closedTime", p.closedAt ? json::value(localDateTime(*p.closedAt)) : json::value(nullptr)},
        {"reopenReason", p.reopenReason ? json::value(*p.reopenReason) : json::value(nullptr)},
        {"year", p.year},
        {"month", p.month},
    };
}

// Fields are checked in order (code, name, start, end) and the first failure answers. The code
// must pass parsePeriodCode, and the parsed value is what gets stored.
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
    // Only the first ten characters are parsed, so a value like "YYYY-MM-DD hh:mm:ss" is read by
    // its day part.
    auto s = BusinessDate::parse(start->substr(0, 10));
    if (!s) throw HttpError(400, "期间开始日期格式无效，应为 YYYY-MM-DD");
    auto e = BusinessDate::parse(end->substr(0, 10));
    if (!e) throw HttpError(400, "期间结束日期格式无效，应为 YYYY-MM-DD");
    if (*s > *e) throw HttpError(400, "期间开始日期不能晚于结束日期");
    // The limit is on the day difference: a start at day 0 with an end at day 366 passes, while an
    // end at day 367 is refused.
    if (e->days() - s->days() > 366) throw HttpError(400, "一个会计期间不能超过一年");
    in.start = *s;
    in.end = *e;
    return in;
}

// The code is only checked for presence here; closePeriod and reopenPeriod receive it unparsed.
std::string requiredPeriodCode(const http::Request& req) {
    auto code = trimmedQuery(req, "period");
    if (!code) throw HttpError(400, "period 不能为空");
    return *code;
}

}  // namespace

void registerPeriodRoutes(http::Router& router, App& app) {
    router.get(kBase + "/list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        int64_t total = 0;
        json::array rows;
        for (const auto& p :
             listPeriods(app.db, ctx.enterpriseId, kit::readPaging(req, kWholeByDefault), total))
            rows.push_back(periodJson(p));
        return http::Response::json(
            kit::listAnswer(std::move(rows), total, kit::ListShape::RowsTotal));
    });

    // Closing and reopening are GET routes that still demand the Write right.
    router.get(kBase + "/closing", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        kit::take(closePeriod(app.db, ctx.enterpriseId, requiredPeriodCode(req), ctx.userId));
        return http::Response::json(json::object{{"msg", "结账成功"}});
    });

    router.get(kBase + "/unclosing", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto code = requiredPeriodCode(req);
        // A reopen needs a reason of at most 500 bytes after trimming, and it is passed to
        // reopenPeriod along with the user id.
        auto reason = trimmedQuery(req, "reason");
        if (!reason) throw HttpError(400, "反结账原因不能为空");
        if (reason->size() > 500) throw HttpError(400, "反结账原因不能超过 500 个字符");
        kit::take(reopenPeriod(app.db, ctx.enterpriseId, code, *reason, ctx.userId));
        return http::Response::json(json::object{{"msg", "反结账成功"}});
    });

    router.get(kBase + "/initByYear", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        std::optional<int64_t> year;
        // A non-numeric year makes queryInt throw, and that error is swallowed here, so it gets
        // the same range message as a missing year. The accepted range is 2000 to 2100 inclusive.
        try {
            year = kit::queryInt(req, "year");
        } catch (const HttpError&) {
        }
        if (!year || *year < 2000 || *year > 2100)
            throw HttpError(400, "请输入有效年份(2000-2100)");
        // The count returned is however many periods createYear reports as made.
        int made = kit::take(createYear(app.db, ctx.enterpriseId, int(*year)));
        return http::Response::json(json::object{{"count", made}});
    });

    router.post(kBase + "/export", [&app](http::Request& req) {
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
        int64_t total = 0;
        // The export ignores paging and reads every period; closedAt goes out as raw milliseconds
        // in a DateTime cell, or as an empty cell.
        for (const auto& p : listPeriods(app.db, ctx.enterpriseId, kit::Page{.all = true}, total))
            wb.addRow({p.code, p.name, p.start, p.end, std::string(p.closed ? "已结账" : "开启"),
                       std::string(p.current ? "是" : "否"),
                       p.closedAt ? xlsx::Cell(xlsx::DateTimeMillis{*p.closedAt}) : xlsx::Cell(),
                       p.reopenReason ? xlsx::Cell(*p.reopenReason) : xlsx::Cell()});
        // Unlike the auxiliary exports, this file name carries no timestamp.
        return xlsx::fileResponse(wb.finish(), "fin-accounting-periods.xlsx");
    });

    router.get(kBase + "/{id}", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        // Both a malformed id and a missing period end with kNoPeriod.
        auto p = periodView(app.db, ctx.enterpriseId, kit::pathId(req, "id", kNoPeriod));
        if (!p) throw HttpError(404, kNoPeriod);
        return http::Response::json(json::object{{"data", periodJson(*p)}});
    });

    router.post(kBase, [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        int64_t id = kit::take(createPeriod(app.db, ctx.enterpriseId, readInput(bodyObject(req))));
        return http::Response::json(json::object{{"periodId", id}, {"id", id}});
    });

    router.put(kBase, [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = bodyObject(req);
        // As in the other modules, the PUT id comes from the body and is checked before readInput.
        auto id = kit::optId(body, "periodId", kNoPeriod);
        if (!id) throw HttpError(400, "periodId 不能为空");
        kit::take(updatePeriod(app.db, ctx.enterpriseId, *id, readInput(body)));
        return http::Response::noContent();
    });

    router.del(kBase + "/{id}", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        // Whether a period may be deleted is up to deletePeriod; the route only answers 204 on
        // success.
        kit::take(deletePeriod(app.db, ctx.enterpriseId, kit::pathId(req, "id", kNoPeriod)));
        return http::Response::noContent();
    });
}

}  // namespace korvex::accounting
