// Subject balances: one subject, many subjects, and the trial balance export.
#include "common/text.hpp"
#include "common/time.hpp"
#include "export/xlsx.hpp"
#include "http/body.hpp"
#include "kit/answer.hpp"
#include "kit/money_json.hpp"
#include "kit/read.hpp"
#include "kit/rights.hpp"
#include "modules/books/balances.hpp"
#include "modules/books/routes.hpp"

namespace korvex::books {

namespace json = boost::json;

namespace {

// subjectCodes: an array of codes (texts or numbers).
std::vector<std::string> subjectCodes(const json::object& body) {
    // A missing subjectCodes gives an empty list. A value that is not an array, or an element that
    // is neither text nor an int64, is refused with 400. Texts are trimmed and integers become
    // decimal text, so 1001 and " 1001 " both give "1001", while 1001.5 is refused.
    std::vector<std::string> codes;
    auto v = body.if_contains("subjectCodes");
    if (!v) return codes;
    if (!v->is_array()) throw http::HttpError(400, "subjectCodes 必须是科目编码的数组");
    for (const auto& e : v->as_array()) {
        if (e.is_string())
            codes.push_back(trim(e.as_string()));
        else if (e.is_int64())
            codes.push_back(std::to_string(e.as_int64()));
        else
            throw http::HttpError(400, "subjectCodes 必须是科目编码的数组");
    }
    return codes;
}

}  // namespace

void registerBalanceRoutes(http::Router& router, App& app) {
    // kBase is a const char*, so it is copied into a std::string here to let each route path be
    // built with +.
    const std::string base = kBase;

    // Reads period, subjectCode and amountType from the query string. The answer repeats the
    // trimmed code and period next to the balance.
    router.get(base + "subject-balance/balance", [&app](http::Request& req) {
        // The context's enterpriseId limits every domain call to the caller's enterprise, and this
        // route needs only the Read right.
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        BalanceQuery q{http::trimmedQuery(req, "period"), http::trimmedQuery(req, "subjectCode"),
                       http::trimmedQuery(req, "amountType")};
        Money v = kit::take(subjectBalance(app.db, ctx.enterpriseId, q));
        return http::Response::json(json::object{
            {"balance", kit::money(v)}, {"subjectCode", *q.subjectCode}, {"period", *q.period}});
    });

    router.post(base + "subject-balance/balances", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = http::bodyObject(req);
        // Unlike the single balance, this takes a period range from the JSON body and may name
        // many subjects at once.
        BalancesQuery q{http::trimmedField(body, "startPeriod"),
                        http::trimmedField(body, "endPeriod"),
                        http::trimmedField(body, "amountType"), subjectCodes(body)};
        json::object balances;
        // Each balance is keyed by its subject code. If the domain result repeated a code, the
        // later amount would replace the earlier one in the object.
        for (const auto& [code, amount] : kit::take(subjectBalances(app.db, ctx.enterpriseId, q)))
            balances[code] = kit::money(amount);
        return http::Response::json(json::object{{"balances", std::move(balances)}});
    });

    router.post(base + "subject-balance/export", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = http::bodyObject(req);
        // Both filters are optional. A present but unusable id is refused with the given message,
        // and the missing case passes along empty.
        auto subjectId = kit::optId(body, "subjectId", "科目不存在");
        auto periodId = kit::optId(body, "periodId", "会计期间不存在");
        auto sheet = kit::take(trialBalance(app.db, ctx.enterpriseId, subjectId, periodId));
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
        // With no sheet, the workbook still goes out, holding only the header row.
        if (sheet) {
            // Balances stand in the column of the subject's direction
            // (negative when on the other side), as on the screen.
            for (const auto& r : sheet->rows)
                wb.addRow({r.code, std::string(size_t(r.level - 1) * 2, ' ') + r.name,
                           sheet->period, r.openDebit, r.openCredit, r.debit, r.credit,
                           r.closeDebit, r.closeCredit});
            // The total row is added last and is the only row passed true as the second argument.
            const auto& t = sheet->total;
            wb.addRow({t.code, t.name, sheet->period, t.openDebit, t.openCredit, t.debit, t.credit,
                       t.closeDebit, t.closeCredit},
                      true);
        }
        // nowMillis gives each download its own timestamped file name.
        return xlsx::fileResponse(wb.finish(),
                                  "subject_balance_" + std::to_string(nowMillis()) + ".xlsx");
    });
}

}  // namespace korvex::books
