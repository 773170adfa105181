// The coding engine's routes under /api/v1/finance/code/: the six calls of
// each of the nine tables, the rollback of a rule version, and generation.
// Read the request with the kit, call the domain, write the answer.
#include <algorithm>

#include "common/business_date.hpp"
#include "common/local_time.hpp"
#include "common/text.hpp"
#include "common/time.hpp"
#include "export/xlsx.hpp"
#include "http/body.hpp"
#include "kit/answer.hpp"
#include "kit/paging.hpp"
#include "kit/read.hpp"
#include "kit/rights.hpp"
#include "modules/coding/admin.hpp"
#include "modules/coding/generate.hpp"
#include "modules/coding/module.hpp"
#include "modules/coding/store.hpp"

namespace korvex::coding {

namespace {

// Every route registered here hangs under this prefix; table routes append the table's name, so a
// table named "rule-version" lists at kBase + "rule-version/list".
const std::string kBase = "/api/v1/finance/code/";
// Row cap handed to allRecords for one spreadsheet export.
constexpr int64_t kExportLimit = 100'000;
// Cap on generation-log rows the history call reads; that answer's total is the number of rows
// returned, so it never exceeds this.
constexpr int64_t kHistoryLimit = 500;

// The caller as the domain functions record it: enterprise and user from the request context, plus
// the peer address and the User-Agent header, empty when the header is absent. Every changing
// route passes one.
Actor actorOf(const http::Request& req, const RequestContext& ctx) {
    return {ctx.enterpriseId, ctx.userId, req.remoteAddress, req.header("User-Agent").value_or("")};
}

// "12,13,14" from the path: every piece an id, at most 1000.
std::vector<int64_t> pathIds(const http::Request& req, const Table& t) {
    // Pieces are split on commas, trimmed and checked one by one; a piece that is not a positive
    // id answers 404 naming the table's entity, not 400. Repeats are dropped keeping first-seen
    // order, so "12,12,13" deletes 12 and 13, and the 1000 cap counts distinct ids only, after the
    // whole text has been read.
    std::string text = req.params.at("ids");
    std::vector<int64_t> ids;
    size_t start = 0;
    // The loop also runs when start equals the length, so the piece after the last comma is always
    // checked, including an empty one left by a trailing comma.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        auto id = kit::positiveId(trim(std::string_view(text).substr(start, comma - start)));
        if (!id) throw http::HttpError(404, std::string(t.entity) + "不存在");
        if (std::find(ids.begin(), ids.end(), *id) == ids.end()) ids.push_back(*id);
        start = comma + 1;
    }
    if (ids.size() > 1000) throw http::HttpError(400, "一次最多删除 1000 条");
    return ids;
}

// Column col of the row (one past the field's index, since column 0 holds the id) as a typed cell:
// SQL null becomes an empty cell, Moment integers become millisecond date-times, and Date text
// that BusinessDate cannot parse falls back to plain text instead of failing the export.
xlsx::Cell cellOf(const Field& f, const db::Row& r, size_t col) {
    if (r.isNull(col)) return std::monostate{};
    switch (f.kind) {
        case Kind::Integer:
            return r.getInt(col);
        case Kind::Moment:
            return xlsx::DateTimeMillis{r.getInt(col)};
        case Kind::Date:
            if (auto d = BusinessDate::parse(r.getString(col))) return *d;
            return r.getString(col);
        default:
            return r.getString(col);
    }
}

// Filters come from the JSON body here, not the query string as in the list route: strings pass as
// they are, integers and booleans as their JSON text (5 becomes "5", true becomes "true"), and
// nulls, doubles, arrays and objects count as absent. A refused filter ends the request through
// kit::take.
http::Response exportTable(App& app, const Table& t, int64_t ent, const json::object& body) {
    auto where = kit::take(filters(t, ent, [&](const char* key) -> std::optional<std::string> {
        const json::value* v = body.if_contains(key);
        if (!v || v->is_null()) return std::nullopt;
        if (v->is_string()) return std::string(v->as_string());
        if (v->is_int64() || v->is_uint64() || v->is_bool()) return json::serialize(*v);
        return std::nullopt;
    }));
    // Column order must match the cell order built below: ID first, then one column per field in
    // t.fields order, with the same kind-to-type mapping cellOf uses.
    std::vector<xlsx::Column> columns{{"ID", xlsx::ColumnType::Integer}};
    for (const auto& f : t.fields) {
        xlsx::ColumnType type = xlsx::ColumnType::Text;
        if (f.kind == Kind::Integer) type = xlsx::ColumnType::Integer;
        if (f.kind == Kind::Moment) type = xlsx::ColumnType::DateTime;
        if (f.kind == Kind::Date) type = xlsx::ColumnType::Date;
        columns.push_back({f.label, type});
    }
    xlsx::Workbook wb(columns, t.entity);
    for (const auto& r : allRecords(app.db, t, where, kExportLimit)) {
        std::vector<xlsx::Cell> cells{r.getInt(0)};
        for (size_t i = 0; i < t.fields.size(); ++i) cells.push_back(cellOf(t.fields[i], r, i + 1));
        wb.addRow(cells);
    }
    // The file name is the table's export prefix plus the current time in milliseconds.
    return xlsx::fileResponse(
        wb.finish(), std::string(t.exportPrefix) + "_" + std::to_string(nowMillis()) + ".xlsx");
}

// Registers list, export, detail, create, update and delete for one table, plus rollback for rule
// versions. The lambdas capture the Table by reference, so it must stay alive for as long as the
// router serves them.
void registerTable(http::Router& router, App& app, const Table& t) {
    const std::string base = kBase + t.name;

    router.get(base + "/list", [&app, &t](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        // Pages default to 10 rows and are capped at 1000.
        auto page = kit::readPaging(req, {.defaultSize = 10, .maxSize = 1000});
        auto where = kit::take(
            filters(t, ctx.enterpriseId, [&](const char* key) { return req.queryParam(key); }));
        auto found = listRecords(app.db, t, where, page);
        return http::Response::json(
            kit::listAnswer(std::move(found.items), found.total, kit::ListShape::RowsTotal));
    });

    router.post(base + "/export", [&app, &t](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        return exportTable(app, t, ctx.enterpriseId, http::bodyObject(req));
    });

    // Only the rule-version table gets a rollback route; like every changing call it needs the
    // Write right.
    if (std::string_view(t.name) == "rule-version") {
        router.post(base + "/rollback/{id}", [&app](http::Request& req) {
            auto ctx = kit::requireRight(req, app, kit::Right::Write);
            int64_t id = kit::pathId(req, "id", "规则版本不存在");
            return http::Response::json(
                kit::take(rollbackToVersion(app.db, actorOf(req, ctx), id)));
        });
    }

    router.get(base + "/{id}", [&app, &t](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        int64_t id = kit::pathId(req, "id", (std::string(t.entity) + "不存在").c_str());
        return http::Response::json(kit::take(recordDetail(app.db, t, ctx.enterpriseId, id)));
    });

    router.post(base, [&app, &t](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        // Create and update read the body with the same readRecord, differing only in its last
        // flag (true here, false in update); update also takes the record's id from the body's
        // "id" field instead of the path.
        auto record = kit::take(readRecord(t, http::bodyObject(req), true));
        return http::Response::json(
            kit::take(createRecord(app.db, t, actorOf(req, ctx), std::move(record), todayLocal())));
    });

    router.put(base, [&app, &t](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = http::bodyObject(req);
        int64_t id = kit::idField(body, "id", (std::string(t.entity) + "不存在").c_str());
        auto record = kit::take(readRecord(t, body, false));
        return http::Response::json(kit::take(
            updateRecord(app.db, t, actorOf(req, ctx), id, std::move(record), todayLocal())));
    });

    router.del(base + "/{ids}", [&app, &t](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto ids = pathIds(req, t);
        int64_t n = kit::take(deleteRecords(app.db, t, actorOf(req, ctx), ids));
        return http::Response::json(json::object{{"deleted", n}});
    });
}

// params: an object of key → text (numbers and booleans as their JSON text);
// else customParams, the same map as JSON text.
std::map<std::string, std::string> paramsOf(const json::object& body) {
    // "params" wins when it is an object; customParams text is parsed only otherwise, and with
    // neither the map is empty. Nulls are skipped and other non-strings become their JSON text, so
    // {"n":5,"s":"x"} gives n → "5" and s → "x" without quotes.
    std::map<std::string, std::string> out;
    const json::object* map = nullptr;
    // Declared outside the branches so that map can keep pointing into it after the else-if block
    // ends.
    json::value parsed;
    if (auto p = body.if_contains("params"); p && p->is_object()) {
        map = &p->as_object();
    } else if (auto t = body.if_contains("customParams"); t && t->is_string()) {
        boost::system::error_code ec;
        parsed = json::parse(t->as_string(), ec);
        if (ec || !parsed.is_object())
            throw http::HttpError(400, "customParams 必须是 JSON 对象文本");
        map = &parsed.as_object();
    }
    if (!map) return out;
    // The cap counts keys before null values are dropped.
    if (map->size() > 100) throw http::HttpError(400, "参数最多 100 个");
    for (const auto& [k, v] : *map) {
        if (v.is_null()) continue;
        out[std::string(k)] = v.is_string() ? std::string(v.as_string()) : json::serialize(v);
    }
    return out;
}

}  // namespace

void registerRoutes(http::Router& router, App& app) {
    // Lists the enterprise's active rules with no paging, so total is simply the number of rows.
    // Columns 0 to 4 of each row are id, code, name, rule type and the rule's own business type.
    router.get(kBase + "generate/rules", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        json::array rows;
        for (const auto& r : activeRules(app.db, ctx.enterpriseId)) {
            // The business type a rule offers: its own, else its rule type.
            std::string businessType = r.optString(4).value_or("");
            // Falls back both when the column is null and when it holds an empty string.
            if (businessType.empty()) businessType = r.getString(3);
            rows.push_back(json::object{{"id", r.getInt(0)},
                                        {"ruleCode", r.getString(1)},
                                        {"ruleName", r.getString(2)},
                                        {"ruleType", r.getString(3)},
                                        {"businessType", businessType}});
        }
        int64_t total = int64_t(rows.size());
        return http::Response::json(
            kit::listAnswer(std::move(rows), total, kit::ListShape::RowsTotal));
    });

    // Needs a rule code or a rule id (400 with neither); params come through paramsOf.
    // customParams, kept for the log, stays as the client sent it when present; otherwise it is
    // rebuilt from the map, so params {"n":5} is logged as {"n":"5"}.
    router.post(kBase + "generate/generate", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = http::bodyObject(req);
        GenerateRequest in;
        in.ruleCode = http::trimmedField(body, "ruleCode").value_or("");
        in.ruleId = kit::optId(body, "ruleId", "编码规则不存在");
        if (in.ruleCode.empty() && !in.ruleId) throw http::HttpError(400, "请先选择编码规则");
        in.businessType = http::trimmedField(body, "businessType").value_or("");
        in.businessName = http::trimmedField(body, "businessName").value_or("");
        in.parentCode = http::trimmedField(body, "parentCode").value_or("");
        in.params = paramsOf(body);
        in.customParams = http::optString(body, "customParams").value_or("");
        if (in.customParams.empty() && !in.params.empty()) {
            json::object map;
            for (const auto& [k, v] : in.params) map[k] = v;
            in.customParams = json::serialize(map);
        }
        // size() counts bytes, so the 4000 cap applies to the encoded text, whether sent or
        // rebuilt.
        if (in.customParams.size() > 4000) throw http::HttpError(400, "参数内容过长");
        auto made = kit::take(generateCode(app.db, actorOf(req, ctx), in, todayLocal()));
        // The issued code appears under both "generatedCode" and "code".
        return http::Response::json(json::object{{"generatedCode", made.code},
                                                 {"code", made.code},
                                                 {"ruleCode", made.ruleCode},
                                                 {"ruleName", made.ruleName},
                                                 {"serial", made.serial},
                                                 {"logId", made.logId}});
    });

    router.get(kBase + "generate/history", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        json::array rows;
        // Reads at most kHistoryLimit recent log rows, filtered by the ruleCode query parameter;
        // ruleName and parentCode may be null and pass through as JSON null, and the issue time,
        // stored as an integer, is formatted as local date-time text.
        for (const auto& r : recentLog(app.db, ctx.enterpriseId,
                                       http::trimmedQuery(req, "ruleCode"), kHistoryLimit))
            rows.push_back(json::object{
                {"id", r.getInt(0)},
                {"generatedCode", r.getString(1)},
                {"ruleCode", r.getString(2)},
                {"ruleName", r.isNull(3) ? json::value(nullptr) : json::value(r.getString(3))},
                {"businessType", r.getString(4)},
                {"businessName", r.getString(5)},
                {"parentCode", r.isNull(6) ? json::value(nullptr) : json::value(r.getString(6))},
                {"operator", r.getString(7)},
                {"generatedTime", localDateTime(r.getInt(8))}});
        int64_t total = int64_t(rows.size());
        return http::Response::json(
            kit::listAnswer(std::move(rows), total, kit::ListShape::RowsTotal));
    });

    // The table routes are registered after the generate routes.
    for (const auto& t : tables()) registerTable(router, app, t);
}

}  // namespace korvex::coding
