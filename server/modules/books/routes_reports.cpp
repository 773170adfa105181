// Report validation and generation.
#include "http/body.hpp"
#include "kit/answer.hpp"
#include "kit/money_json.hpp"
#include "kit/rights.hpp"
#include "modules/books/reports.hpp"
#include "modules/books/routes.hpp"

namespace korvex::books {

namespace json = boost::json;

namespace {

// A heading line gets null amounts and an empty changeRate and stops there, so it never carries
// the InUnit fields. Other lines always carry amount and amountInUnit. Their comparison fields are
// filled only when the report was compared, and are otherwise null, with "" for the rate.
json::object lineJson(const ReportLine& l, bool compared) {
    json::object o{{"itemId", l.itemId},   {"itemCode", l.code},         {"itemName", l.name},
                   {"itemLevel", l.level}, {"lineNumber", l.lineNumber}, {"isGroup", l.heading}};
    if (l.heading) {
        o["amount"] = nullptr;
        o["comparisonAmount"] = nullptr;
        o["changeAmount"] = nullptr;
        o["changeRate"] = "";
        return o;
    }
    o["amount"] = kit::money(l.amount);
    o["amountInUnit"] = l.amountInUnit;
    if (compared) {
        o["comparisonAmount"] = kit::money(l.comparison);
        o["comparisonAmountInUnit"] = l.comparisonInUnit;
        o["changeAmount"] = kit::money(l.change);
        o["changeRate"] = l.changeRate;
    } else {
        o["comparisonAmount"] = nullptr;
        o["changeAmount"] = nullptr;
        o["changeRate"] = "";
    }
    return o;
}

}  // namespace

void registerReportRoutes(http::Router& router, App& app) {
    const std::string base = kBase;

    router.post(base + "report/validate", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        // The inputs come from the query string even on POST. Success is simply that take did not
        // throw, and any refusal becomes its status instead of the message below.
        kit::take(validateTemplate(app.db, ctx.enterpriseId,
                                   http::trimmedQuery(req, "templateCode"),
                                   http::trimmedQuery(req, "period")));
        return http::Response::json(json::object{{"valid", true}, {"message", "模板验证通过"}});
    });

    router.post(base + "report/generate", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = http::bodyObject(req);
        ReportRequest r{
            http::trimmedField(body, "templateCode"), http::trimmedField(body, "period"),
            http::trimmedField(body, "comparePeriod"), http::trimmedField(body, "amountUnit")};
        // Clearing the comparison month sends includeComparison false.
        if (auto inc = http::optBool(body, "includeComparison"); inc && !*inc)
            r.comparePeriod.reset();
        // Whether the lines are compared follows the generated report's comparePeriod, not the
        // request, so the domain decides the final comparison month.
        auto report = kit::take(generateReport(app.db, ctx.enterpriseId, r));
        bool compared = report.comparePeriod.has_value();
        json::array items;
        for (const auto& l : report.lines) items.push_back(lineJson(l, compared));
        json::object out{{"templateCode", report.tpl.code}, {"templateName", report.tpl.name},
                         {"templateType", report.tpl.type}, {"period", report.period},
                         {"amountUnit", report.amountUnit}, {"items", std::move(items)}};
        // comparePeriod is null whenever there is no comparison.
        out["comparePeriod"] = compared ? json::value(*report.comparePeriod) : json::value(nullptr);
        return http::Response::json(out);
    });
}

}  // namespace korvex::books
