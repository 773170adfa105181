// The settlement upload and the intake endpoints: read the request with the
// kit, call the importer or the intake, write the answer.
#include <sstream>

#include "common/local_time.hpp"
#include "http/body.hpp"
#include "http/multipart.hpp"
#include "kit/answer.hpp"
#include "kit/money_json.hpp"
#include "kit/read.hpp"
#include "kit/rights.hpp"
#include "modules/commerce/import.hpp"
#include "modules/commerce/intake.hpp"
#include "modules/commerce/module.hpp"
#include "modules/commerce/reports_routes.hpp"
#include "modules/commerce/rules.hpp"

namespace korvex::commerce {

namespace json = boost::json;
using http::HttpError;

namespace {

// Returns the trimmed field, or an empty string when it is absent. The limit counts bytes of the
// UTF-8 text, not characters, so with max 200 a value of 70 three-byte CJK characters (210 bytes)
// is refused with 400.
std::string text(const json::object& o, const char* field, size_t max = 200) {
    auto s = http::trimmedField(o, field).value_or("");
    if (s.size() > max) throw HttpError(400, std::string(field) + " 过长");
    return s;
}

// A missing amount becomes a default Money() rather than staying empty. Callers that must tell
// "absent" from "given" call kit::moneyField directly instead, as with netAmount, unitCost and
// adSales.
Money amount(const json::object& o, const char* field, const char* label) {
    return kit::moneyField(o, field, label).value_or(Money());
}

// Absent counts stay nullopt here; each caller picks its own default, usually 0 for quantity, and
// keeps optional counts empty.
std::optional<int64_t> count(const json::object& o, const char* field) {
    return http::optInt(o, field);
}

// An instant: epoch milliseconds, an ISO 8601 / settlement-file date-time with
// its zone, or a day (its local midnight on the server's clock).
std::optional<int64_t> instant(const json::object& o, const char* field) {
    // Absent and JSON null both mean "not given", the same as an empty string below.
    const auto* v = o.if_contains(field);
    if (!v || v->is_null()) return std::nullopt;
    if (v->is_int64()) return v->as_int64();
    if (v->is_uint64()) return int64_t(v->as_uint64());
    if (v->is_string()) {
        std::string s(v->as_string());
        // An empty string is treated like a missing field rather than as a parse error.
        if (s.empty()) return std::nullopt;
        // The full date-time is tried before the bare day, so a value with a time and zone is
        // never cut down to a midnight.
        if (auto t = parseFileInstant(s)) return t;
        if (auto d = BusinessDate::parse(s)) return localMidnight(*d);
    }
    // Every other case ends here: booleans, floating-point numbers, objects, arrays and strings
    // that neither parser accepts.
    throw HttpError(400, std::string(field) + " 应为时间（带时区的 ISO 8601）或日期 YYYY-MM-DD");
}

// Returns by reference, so the loops below can iterate it directly.
const json::array& arrayOf(const json::object& o, const char* field, bool required) {
    // The shared empty array lives for the whole program, which makes returning a reference to it
    // valid when the field is optional and missing.
    static const json::array none;
    const auto* v = o.if_contains(field);
    if (!v || v->is_null()) {
        // Only absence or null is refused when the field is required. An empty array [] passes and
        // yields no items.
        if (required) throw HttpError(400, std::string(field) + " 不能为空");
        return none;
    }
    if (!v->is_array()) throw HttpError(400, std::string(field) + " 必须是数组");
    return v->as_array();
}

const json::object& objectOf(const json::value& v, const char* field) {
    if (!v.is_object()) throw HttpError(400, std::string(field) + " 的元素必须是对象");
    return v.as_object();
}

// The id goes out as a string. The status is 200 for a duplicate and 201 for a new record, and
// "replaced" appears only when it is true.
http::Response intakeAnswer(const IntakeResult& r) {
    json::object o{{"id", std::to_string(r.id)}, {"duplicate", r.duplicate}};
    if (r.replaced) o["replaced"] = true;
    return http::Response::json(o, r.duplicate ? 200 : 201);
}

// One report per uploaded file, under the name it was uploaded with. The problems array is copied
// as given, next to the separate problemCount from the report.
json::object reportJson(const std::string& file, const ImportReport& r) {
    json::array problems;
    for (const auto& p : r.problems) problems.emplace_back(p);
    return json::object{{"file", file},
                        {"status", statusText(r.status)},
                        {"settlementId", r.settlementRef},
                        {"marketplace", r.marketplace},
                        {"currency", r.currency},
                        {"encoding", r.encoding},
                        {"rows", r.rows},
                        {"total", kit::money(r.total)},
                        {"otherLines", r.otherLines},
                        {"problems", std::move(problems)},
                        {"problemCount", r.problemCount}};
}

// Matches only these exact lowercase spellings, so "TRUE", "on" or an absent field (empty string)
// all mean false.
bool yes(const std::string& v) {
    return v == "1" || v == "true" || v == "yes";
}

}  // namespace

void registerRoutes(http::Router& router, App& app) {
    registerReportRoutes(router, app);  // the report pages: reports_routes.hpp
    // Every route below is this prefix plus its own suffix.
    const std::string base = "/api/v1/finance/commerce/";

    // Amazon settlement flat files: multipart (every part with a file name is
    // a file; fields replace, encoding, shop) or the file as the raw body
    // (query replace, encoding, shop, name). Each file is imported or not on
    // its own; 422 when any was refused, with every file's report.
    router.post(base + "settlements/import", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        // data points into either the parsed parts or req.body and is never copied. Both must
        // outlive the import loop.
        struct File {
            std::string name;
            const std::string* data;
        };
        std::vector<File> files;
        std::map<std::string, std::string> fields;
        // Declared at lambda scope, not inside the branch, so the part strings that File::data
        // points to stay alive until every file is imported.
        std::optional<std::vector<http::FormPart>> parts;
        auto type = req.header("Content-Type").value_or("");
        // A substring test, because the header carries a boundary parameter after the type. The
        // whole header is handed to parseMultipart.
        if (type.find("multipart/form-data") != std::string::npos) {
            parts = http::parseMultipart(type, req.body);
            if (!parts) throw HttpError(400, "上传内容不是有效的 multipart/form-data");
            for (const auto& p : *parts) {
                // A part with a file name is a file; any other part is a form field. A repeated
                // field name keeps its last value.
                if (!p.filename.empty())
                    files.push_back({p.filename, &p.data});
                else
                    fields[p.name] = p.data;
            }
        } else {
            for (const char* k : {"replace", "encoding", "shop", "name"})
                if (auto v = req.queryParam(k)) fields[k] = *v;
            // An empty raw body adds no file, so the request fails just below with 400.
            if (!req.body.empty())
                files.push_back(
                    {fields.count("name") ? fields["name"] : "settlement.txt", &req.body});
        }
        if (files.empty()) throw HttpError(400, "请选择要导入的结算文件");
        ImportOptions opt;
        // operator[] inserts an empty string for a missing field, which yes() reads as false.
        opt.replace = yes(fields["replace"]);
        auto enc = encodingNamed(fields["encoding"]);
        if (!enc) throw HttpError(400, "encoding 只能是 utf-8、windows-1252 或 shift_jis");
        opt.encoding = *enc;
        opt.shop = fields["shop"];
        opt.userId = ctx.userId;
        json::array reports;
        int refused = 0;
        std::string firstProblem;
        // One ImportOptions is reused and only sourceName changes per file. A refused file does
        // not stop the files after it.
        for (const auto& f : files) {
            std::istringstream in(*f.data);
            opt.sourceName = f.name;
            auto r = importSettlement(app.db, ctx.enterpriseId, in, opt);
            if (r.status == ImportStatus::Refused) {
                ++refused;
                // Only the first refused file that has problems supplies the message. For files a
                // (imported), b (refused with "x") and c (refused), the message is "b：x" and all
                // three reports are returned.
                if (firstProblem.empty() && !r.problems.empty())
                    firstProblem = f.name + "：" + r.problems.front();
            }
            reports.push_back(reportJson(f.name, r));
        }
        json::object answer{{"files", std::move(reports)}};
        if (refused == 0) return http::Response::json(answer);
        // The status is repeated in the body because the answer still carries every file's report,
        // not only an error.
        answer["statusCode"] = 422;
        answer["message"] = firstProblem.empty() ? "结算文件未能导入" : firstProblem;
        return http::Response::json(answer, 422);
    });

    router.post(base + "intake/channel-orders", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto b = http::bodyObject(req);
        ChannelOrderIn in;
        in.externalId = text(b, "externalId", 1000);
        in.channel = text(b, "channel");
        in.orderNo = text(b, "orderNo", 1000);
        in.shop = text(b, "shop");
        in.marketplaceName = text(b, "marketplaceName");
        in.orderDate = kit::dateField(b, "orderDate", "下单日期");
        in.amount = amount(b, "amount", "订单金额");
        // currency, status and settleStatus use trimmedField with defaults and no length limit,
        // unlike the text() fields.
        in.currency = http::trimmedField(b, "currency").value_or("USD");
        in.feeAmount = amount(b, "feeAmount", "费用");
        // netAmount stays optional, while amount and feeAmount fall back to a default Money().
        in.netAmount = kit::moneyField(b, "netAmount", "净额");
        in.status = http::trimmedField(b, "status").value_or("pending");
        in.settleStatus = http::trimmedField(b, "settleStatus").value_or("unsettled");
        in.remark = text(b, "remark", 500);
        // lines may be absent; when present, each element must be an object, and a line without
        // quantity counts 0.
        for (const auto& v : arrayOf(b, "lines", false)) {
            const auto& o = objectOf(v, "lines");
            in.lines.push_back({text(o, "sku"), count(o, "quantity").value_or(0),
                                amount(o, "amount", "订单行金额")});
        }
        // The intake's result is passed through kit::take before the shared 201/200 answer is
        // built.
        return intakeAnswer(kit::take(takeChannelOrder(app.db, ctx.enterpriseId, in)));
    });

    router.post(base + "intake/shipments", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto b = http::bodyObject(req);
        ShipmentIn in;
        in.externalId = text(b, "externalId", 1000);
        in.shipNo = text(b, "shipNo", 1000);
        in.channelName = text(b, "channelName");
        in.carrierName = text(b, "carrierName");
        in.warehouseCode = text(b, "warehouseCode");
        in.freightAmount = amount(b, "freightAmount", "运费");
        in.customsAmount = amount(b, "customsAmount", "报关费");
        in.freightCurrency = http::trimmedField(b, "freightCurrency").value_or("CNY");
        in.status = http::trimmedField(b, "status").value_or("shipped");
        // totalQuantity is left empty when not sent; it is not defaulted to 0.
        in.totalQuantity = count(b, "totalQuantity");
        // Both times accept epoch milliseconds, a zoned date-time or a bare day, as parsed by
        // instant().
        in.shippedAt = instant(b, "shippedAt");
        in.arrivedAt = instant(b, "arrivedAt");
        for (const auto& v : arrayOf(b, "items", false)) {
            const auto& o = objectOf(v, "items");
            in.items.push_back({text(o, "sku"), count(o, "quantity").value_or(0)});
        }
        return intakeAnswer(kit::take(takeShipment(app.db, ctx.enterpriseId, in)));
    });

    router.post(base + "intake/stock-snapshots", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto b = http::bodyObject(req);
        StockSnapshotIn in;
        in.externalId = text(b, "externalId", 1000);
        in.warehouseCode = text(b, "warehouseCode");
        // dateField yields an optional here, and this endpoint insists on it.
        auto day = kit::dateField(b, "day", "库存日期");
        if (!day) throw HttpError(400, "day 不能为空");
        in.day = *day;
        // items is required (missing or null gives 400), but an empty array is accepted.
        for (const auto& v : arrayOf(b, "items", true)) {
            const auto& o = objectOf(v, "items");
            // quantity defaults to 0, while fulfillable, reserved and inbound stay empty when
            // absent.
            in.items.push_back({text(o, "sku"), count(o, "quantity").value_or(0),
                                count(o, "fulfillable"), count(o, "reserved"),
                                count(o, "inbound")});
        }
        return intakeAnswer(kit::take(takeStockSnapshot(app.db, ctx.enterpriseId, in)));
    });

    router.post(base + "intake/inbound-batches", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto b = http::bodyObject(req);
        InboundBatchIn in;
        in.externalId = text(b, "externalId", 1000);
        in.batchNo = text(b, "batchNo");
        in.warehouseCode = text(b, "warehouseCode");
        in.sku = text(b, "sku");
        in.quantity = count(b, "quantity").value_or(0);
        in.unitCost = kit::moneyField(b, "unitCost", "单位成本");
        auto at = instant(b, "inboundAt");
        if (!at) throw HttpError(400, "inboundAt 不能为空");
        in.inboundAt = *at;
        // at() cannot throw here: instant() only returned a value because the field exists.
        const auto& given = b.at("inboundAt");
        // For a string, the first ten characters are parsed as a day. This keeps the date as the
        // sender wrote it, in their own zone. Epoch numbers, and strings whose start does not
        // parse, give nullopt.
        auto day = given.is_string()
                       ? BusinessDate::parse(std::string(given.as_string()).substr(0, 10))
                       : std::nullopt;
        // The fallback is the UTC day number: integer division of milliseconds by 86400000, so
        // 90000000 ms gives day 1 after the epoch.
        in.inboundDate = day ? *day : BusinessDate::fromDays(int(*at / 86400000));
        in.expiryDate = kit::dateField(b, "expiryDate", "到期日期");
        return intakeAnswer(kit::take(takeInboundBatch(app.db, ctx.enterpriseId, in)));
    });

    router.post(base + "intake/ad-spend", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto b = http::bodyObject(req);
        AdSpendIn in;
        in.externalId = text(b, "externalId", 1000);
        in.marketplace = text(b, "marketplace");
        auto day = kit::dateField(b, "day", "广告日期");
        // The ad day is mandatory, like the stock day.
        if (!day) throw HttpError(400, "day 不能为空");
        in.day = *day;
        in.campaignId = text(b, "campaignId");
        in.campaignName = text(b, "campaignName", 500);
        in.sku = text(b, "sku");
        in.asin = text(b, "asin");
        in.spend = amount(b, "spend", "广告花费");
        // Unlike the other intakes, currency has no default and comes back empty when it is not
        // sent.
        in.currency = text(b, "currency");
        in.impressions = count(b, "impressions");
        in.clicks = count(b, "clicks");
        // adSales stays optional, while spend defaults to Money().
        in.adSales = kit::moneyField(b, "adSales", "广告销售额");
        in.adUnits = count(b, "adUnits");
        return intakeAnswer(kit::take(takeAdSpend(app.db, ctx.enterpriseId, in)));
    });
}

}  // namespace korvex::commerce
