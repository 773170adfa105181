// The exchange-rate page: the rates of a day, the own rate's save, and the
// day's rates as a workbook.
#include <charconv>

#include "common/text.hpp"
#include "export/xlsx.hpp"
#include "http/body.hpp"
#include "kit/answer.hpp"
#include "kit/money_json.hpp"
#include "kit/read.hpp"
#include "kit/rights.hpp"
#include "modules/commerce/reports.hpp"
#include "modules/commerce/reports_routes.hpp"

namespace korvex::commerce {

namespace json = boost::json;

namespace {

// Milliseconds in one day (24 × 60 × 60 × 1000). It scales `BusinessDate::days()` into
// milliseconds for the `utctime` field. For example, a `days()` of 3 gives 259,200,000.
constexpr int64_t kDayMillis = 86'400'000;

// Both the JSON list and the workbook export read the day here, so both reject a request without a
// usable `byday` date with the same 400 error.
BusinessDate byday(const http::Request& req) {
    auto d = kit::dateQuery(req, "byday", "汇率日期");
    if (!d) throw http::HttpError(400, "汇率日期不能为空");
    return *d;
}

// A rate as a JSON number or numeric text, read exactly as written.
std::optional<Rate> rateField(const json::object& body, const char* field) {
    // Three cases count as no rate rather than an error: a missing field, JSON null, and a string
    // that is empty after trimming. The empty optional then goes to `saveOwnRate` unchanged.
    auto v = body.if_contains(field);
    if (!v || v->is_null() || (v->is_string() && trim(v->as_string()).empty())) return std::nullopt;
    std::optional<Rate> r;
    // Integers below one billion become a whole rate. Larger integers, and integers the JSON
    // library stores as unsigned, match no branch, so they reach the 400 error below.
    if (v->is_int64() && v->as_int64() < 1'000'000'000)
        r = Rate::whole(v->as_int64());
    else if (v->is_double()) {
        // A double is printed in fixed notation and then parsed as text, so numbers and strings
        // share `Rate::parse`. Without a precision, `to_chars` writes the shortest text that reads
        // back to the same double, so 0.1 becomes "0.1" and not its long binary expansion. A value
        // too long for 64 characters (e.g. 1e100) makes `to_chars` fail and leaves `r` empty.
        char buf[64];
        auto [end, ec] =
            std::to_chars(buf, buf + sizeof buf, v->as_double(), std::chars_format::fixed);
        if (ec == std::errc()) r = Rate::parse(std::string_view(buf, size_t(end - buf)));
    } else if (v->is_string())
        r = Rate::parse(trim(v->as_string()));
    // Any value that was present but gave no rate ends here with a 400: unparseable text, a
    // boolean, an array, an object, or an out-of-range integer.
    if (!r) throw http::HttpError(400, "请输入有效的汇率");
    return r;
}

}  // namespace

// Registers the three exchange-rate routes. Each handler captures `app` by reference, so `app`
// must outlive the router. Both GET routes build their rows from `ratesOfDay` for the requested
// day.
void registerRateRoutes(http::Router& router, App& app) {
    router.get(kErpBase + "exchangeRate/getMyCurrencyRate", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        json::array rows;
        // A row without an own rate sends an empty-string id and a null `myprice`. A row without a
        // published rate sends null for `price`, `utctime` and `rateDate`.
        for (const auto& r : ratesOfDay(app.db, ctx.enterpriseId, byday(req)))
            rows.push_back(json::object{
                {"id", r.own ? std::to_string(r.own->id) : std::string()},
                {"symbol", currencySymbol(r.currency)},
                {"name", r.currency},
                {"price", r.published ? kit::number(*r.published) : json::value(nullptr)},
                {"myprice", r.own ? kit::number(r.own->per100) : json::value(nullptr)},
                {"utctime", r.publishedDay
                                ? json::value(int64_t(r.publishedDay->days()) * kDayMillis)
                                : json::value(nullptr)},
                {"rateDate",
                 r.publishedDay ? json::value(r.publishedDay->toString()) : json::value(nullptr)}});
        return http::Response::json(rows);
    });

    // Requires the write right. The id is optional and the currency name defaults to an empty
    // string. `kit::take` applies `saveOwnRate`'s outcome, and success answers with no content.
    router.post(kErpBase + "exchangeRate/saveMyCurrencyRate", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = http::bodyObject(req);
        auto id = kit::optId(body, "id", "自定义汇率不存在");
        auto currency = http::trimmedField(body, "name").value_or("");
        // `rateField` runs as an argument, before `saveOwnRate` is called. An invalid `myprice`
        // therefore throws its 400 before anything is saved.
        kit::take(saveOwnRate(app.db, ctx.enterpriseId, ctx.userId, id, currency,
                              rateField(body, "myprice")));
        return http::Response::noContent();
    });

    router.get(kErpBase + "exchangeRate/downFinRate", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto day = byday(req);
        // The six column headers and types must stay in the same order as the cells pushed for
        // each row below. The last argument names the sheet.
        xlsx::Workbook book({{"货币", xlsx::ColumnType::Text},
                             {"货币代码", xlsx::ColumnType::Text},
                             {"兑换币", xlsx::ColumnType::Text},
                             {"官方汇率", xlsx::ColumnType::Decimal},
                             {"我的当前汇率", xlsx::ColumnType::Decimal},
                             {"汇率日期", xlsx::ColumnType::Date}},
                            "汇率");
        for (const auto& r : ratesOfDay(app.db, ctx.enterpriseId, day)) {
            // The third column is the same fixed text on every row. It names the base that the
            // per-100 own rate refers to.
            std::vector<xlsx::Cell> cells{currencySymbol(r.currency), r.currency,
                                          std::string("CNY(100元)")};
            // A missing value becomes an empty cell, not a skipped one, so the later cells stay
            // under their headers.
            cells.push_back(r.published ? xlsx::Cell(*r.published) : xlsx::Cell());
            cells.push_back(r.own ? xlsx::Cell(r.own->per100) : xlsx::Cell());
            cells.push_back(r.publishedDay ? xlsx::Cell(*r.publishedDay) : xlsx::Cell());
            book.addRow(cells);
        }
        // The download's file name carries the requested day in `BusinessDate::toString` form.
        return xlsx::fileResponse(book.finish(), "汇率报表_" + day.toString() + ".xlsx");
    });
}

}  // namespace korvex::commerce
