// The general ledger and the subsidiary ledger: their pages and exports.
#include <algorithm>

#include "common/local_time.hpp"
#include "common/time.hpp"
#include "export/xlsx.hpp"
#include "http/body.hpp"
#include "kit/answer.hpp"
#include "kit/money_json.hpp"
#include "kit/paging.hpp"
#include "kit/read.hpp"
#include "kit/rights.hpp"
#include "modules/books/ledgers.hpp"
#include "modules/books/routes.hpp"

namespace korvex::books {

namespace json = boost::json;

namespace {

// The list and the export share this reader, so both apply the same filters. All four are
// optional. Dates go through kit::dateField, whose label names the field in a refusal.
GeneralLedgerQuery generalQuery(const json::object& body) {
    GeneralLedgerQuery q;
    q.subjectId = kit::optId(body, "subjectId", "科目不存在");
    q.period = http::trimmedField(body, "period");
    q.createdOn = kit::dateField(body, "createdTime", "创建时间");
    q.updatedOn = kit::dateField(body, "updatedTime", "更新时间");
    return q;
}

json::object generalJson(const GeneralLine& l) {
    // shown splits each balance into the amount and direction that the page sends. The closing
    // balance is computed from the line's movement.
    auto open = shown(l.m.opening), close = shown(l.m.closing());
    json::object o{
        {"ledgerId", std::to_string(l.subjectId) + "-" + std::to_string(l.periodId)},
        {"subjectId", l.subjectId},
        {"subjectCode", l.subjectCode},
        {"subjectName", l.subjectCode + " " + l.subjectName},
        {"periodId", l.periodId},
        {"period", l.period},
        {"beginBalance", kit::money(open.amount)},
        {"beginDirection", open.direction},
        {"debitTotal", kit::money(l.m.debit)},
        {"creditTotal", kit::money(l.m.credit)},
        {"endBalance", kit::money(close.amount)},
        {"endDirection", close.direction},
    };
    // createdTime carries closedAt in local time, and is null when the line has none.
    o["createdTime"] = l.closedAt ? json::value(localDateTime(*l.closedAt)) : json::value(nullptr);
    return o;
}

// These are the detail filters, also shared by page and export. voucherNo and summary are trimmed
// text, and the two dates are parsed.
DetailLedgerQuery detailQuery(const json::object& body) {
    DetailLedgerQuery q;
    q.subjectId = kit::optId(body, "subjectId", "科目不存在");
    q.voucherDate = kit::dateField(body, "voucherDate", "凭证日期");
    q.voucherNo = http::trimmedField(body, "voucherNo");
    q.summary = http::trimmedField(body, "summary");
    q.createdOn = kit::dateField(body, "createdTime", "创建时间");
    return q;
}

json::object detailJson(const DetailLine& d) {
    const auto& l = d.line;
    // d.balance is the balance carried on this detail line, sent as amount and direction.
    auto bal = shown(d.balance);
    return json::object{
        {"detailId", std::to_string(l.lineId)},
        {"voucherId", l.voucherId},
        {"voucherDate", l.date.toString()},
        {"voucherType", l.type},
        {"voucherNo", l.no},
        {"summary", l.summary},
        {"debitAmount", kit::money(l.debit)},
        {"creditAmount", kit::money(l.credit)},
        {"balance", kit::money(bal.amount)},
        {"balanceDirection", bal.direction},
        {"createdTime", localDateTime(l.createdAt)},
    };
}

}  // namespace

void registerLedgerRoutes(http::Router& router, App& app) {
    const std::string base = kBase;

    router.post(base + "general-ledger/listInfo", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = http::bodyObject(req);
        // The general ledger is paged in memory. The whole filtered result is fetched and then
        // sliced here, so total is the full count.
        auto page = kit::readPaging(body);
        auto lines = kit::take(generalLedger(app.db, ctx.enterpriseId, generalQuery(body)));
        auto total = static_cast<int64_t>(lines.size());
        json::array rows;
        // Both bounds stop the slice. With offset 20, size 10 and 25 lines, rows 20 to 24 are
        // sent. An offset past the end gives an empty rows array with the real total.
        for (int64_t i = page.offset(); i < total && i < page.offset() + page.size; ++i)
            rows.push_back(generalJson(lines[size_t(i)]));
        return http::Response::json(json::object{{"rows", std::move(rows)}, {"total", total}});
    });

    router.post(base + "general-ledger/export", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = http::bodyObject(req);
        // The export ignores paging and writes every line that matches the filters.
        auto lines = kit::take(generalLedger(app.db, ctx.enterpriseId, generalQuery(body)));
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
        for (const auto& l : lines) {
            auto open = shown(l.m.opening), close = shown(l.m.closing());
            wb.addRow({l.period, l.subjectCode, l.subjectName, open.amount, open.direction,
                       l.m.debit, l.m.credit, close.amount, close.direction});
        }
        return xlsx::fileResponse(wb.finish(), "ledger_" + std::to_string(nowMillis()) + ".xlsx");
    });

    router.post(base + "detail-ledger/listInfo", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = http::bodyObject(req);
        auto page = kit::readPaging(body);
        // The detail ledger is paged by the domain itself, which receives size and offset and
        // returns the page together with its total.
        auto ledger = kit::take(detailLedgerPage(app.db, ctx.enterpriseId, detailQuery(body),
                                                 page.size, page.offset()));
        json::array rows;
        for (const auto& l : ledger.lines) rows.push_back(detailJson(l));
        return http::Response::json(
            json::object{{"rows", std::move(rows)}, {"total", ledger.total}});
    });

    router.post(base + "detail-ledger/export", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = http::bodyObject(req);
        // The export calls the unpaged detailLedger, so every matching line is written.
        auto lines = kit::take(detailLedger(app.db, ctx.enterpriseId, detailQuery(body)));
        xlsx::Workbook wb({{"凭证日期", xlsx::ColumnType::Date},
                           {"凭证编号"},
                           {"摘要", xlsx::ColumnType::Text, 30},
                           {"借方金额", xlsx::ColumnType::Money},
                           {"贷方金额", xlsx::ColumnType::Money},
                           {"当前余额", xlsx::ColumnType::Money},
                           {"余额方向"}},
                          "明细账");
        for (const auto& d : lines) {
            const auto& l = d.line;
            auto bal = shown(d.balance);
            // The date goes in as a Date cell rather than text. The voucher column joins type and
            // number, so type "PZ" with number 12 gives "PZ-12".
            wb.addRow({l.date, l.type + "-" + std::to_string(l.no), l.summary, l.debit, l.credit,
                       bal.amount, bal.direction});
        }
        return xlsx::fileResponse(wb.finish(),
                                  "ledger_detail_" + std::to_string(nowMillis()) + ".xlsx");
    });
}

}  // namespace korvex::books
