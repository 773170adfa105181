// Auxiliary accounting: categories (department, employee, customer, ...) and
// the items under them, with filters, paging and exports.
#include "common/local_time.hpp"
#include "common/time.hpp"
#include "export/xlsx.hpp"
#include "kit/answer.hpp"
#include "kit/paging.hpp"
#include "kit/read.hpp"
#include "kit/rights.hpp"
#include "modules/accounting/auxiliary.hpp"
#include "modules/accounting/internal.hpp"
#include "modules/accounting/store.hpp"

namespace korvex::accounting {

namespace {

// GET "/list" is registered before GET "/{id}" on the same base, so "list" is never read as an id;
// "/export" is a POST, while "/{id}" answers GET and DELETE.
const std::string kTypes = "/api/v1/finance/accounting/auxiliary-types";
const std::string kItems = "/api/v1/finance/accounting/auxiliary-items";

// Each id and name goes out twice, under a typed key ("typeId", "typeName") and a plain one ("id",
// "name"). createdAt is epoch milliseconds, formatted here by localDateTime.
json::object typeJson(const AuxTypeView& t) {
    return json::object{{"typeId", t.id},     {"id", t.id},
                        {"typeName", t.name}, {"name", t.name},
                        {"typeCode", t.code}, {"createdTime", localDateTime(t.createdAt)}};
}

// Unlike typeJson, the creation value is createdDay and passes through as it is, with no
// formatting. "itemCode" has no plain alias, but id and name do.
json::object itemJson(const AuxItemView& i) {
    return json::object{
        {"itemId", i.id},         {"id", i.id},         {"typeId", i.typeId},
        {"typeName", i.typeName}, {"itemCode", i.code}, {"itemName", i.name},
        {"name", i.name},         {"status", i.status}, {"createdTime", i.createdDay}};
}

// Both fields are trimmed and required, name before code, so a body missing both gets the name
// error. size() counts bytes, so names in multibyte text reach the 100 and 50 limits sooner than
// their character count suggests.
AuxTypeInput readType(const json::object& body) {
    auto name = trimmedField(body, "typeName");
    if (!name) throw HttpError(400, "类型名称不能为空：部门、员工、客户等");
    auto code = trimmedField(body, "typeCode");
    if (!code) throw HttpError(400, "类型编码不能为空：DEPT、EMP、CUST 等");
    if (name->size() > 100 || code->size() > 50) throw HttpError(400, "类型名称或编码过长");
    return {*name, *code};
}

// Builds the input for both create and update. typeId, code and name are required in that order,
// and a missing one stops at the first error.
AuxItemInput readItem(const json::object& body) {
    AuxItemInput in;
    auto type = kit::optId(body, "typeId", kNoAuxType);
    if (!type) throw HttpError(400, "辅助核算类型不能为空");
    in.typeId = *type;
    auto code = trimmedField(body, "itemCode");
    if (!code) throw HttpError(400, "项目编码不能为空");
    auto name = trimmedField(body, "itemName");
    if (!name) throw HttpError(400, "项目名称不能为空");
    if (code->size() > 50 || name->size() > 200) throw HttpError(400, "项目编码或名称过长");
    in.code = *code;
    in.name = *name;
    // status is optional, and only 0 or 1 is accepted. When it is absent, in.status keeps whatever
    // default AuxItemInput gives it.
    if (auto st = http::optInt(body, "status")) {
        if (*st != 0 && *st != 1) throw HttpError(400, "状态只能是启用或停用");
        in.status = *st;
    }
    // The creation day comes from "createdTime", read through kit::dateField with the given field
    // label for its error.
    in.createdDate = kit::dateField(body, "createdTime", "创建时间");
    return in;
}

// Appends the current epoch milliseconds to keep export names distinct; for example, if
// nowMillis() gave 123, stamped("x") would be "x_123.xlsx".
std::string stamped(const char* name) {
    return std::string(name) + "_" + std::to_string(nowMillis()) + ".xlsx";
}

}  // namespace

// Every handler first demands Read or Write through kit::requireRight, then passes
// ctx.enterpriseId to each store call, so all work stays within the caller's enterprise.
void registerAuxiliaryRoutes(http::Router& router, App& app) {
    // ---- Categories ----
    router.get(kTypes + "/list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        // Types page with kWholeByDefault, while items use kListPaging, so the two lists can
        // behave differently when no paging words are sent.
        auto paging = kit::readPaging(req, kWholeByDefault);
        AuxTypeFilter f{trimmedQuery(req, "typeName"), trimmedQuery(req, "typeCode")};
        // listAuxTypes fills total as an out parameter alongside the page it returns.
        int64_t total = 0;
        json::array rows;
        for (const auto& t : listAuxTypes(app.db, ctx.enterpriseId, f, paging, total))
            rows.push_back(typeJson(t));
        return http::Response::json(
            kit::listAnswer(std::move(rows), total, kit::ListShape::RowsTotal));
    });

    router.post(kTypes + "/export", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = bodyObject(req);
        // The export takes the same filter names as the list, but from the JSON body instead of
        // the query string.
        AuxTypeFilter f{trimmedField(body, "typeName"), trimmedField(body, "typeCode")};
        xlsx::Workbook wb({{"类型名称", xlsx::ColumnType::Text},
                           {"类型编码", xlsx::ColumnType::Text},
                           {"创建时间", xlsx::ColumnType::DateTime}},
                          "辅助核算类别");
        int64_t total = 0;
        // {.all = true} reads every matching type regardless of paging. total is required by the
        // call's signature but is not used afterwards.
        for (const auto& t : listAuxTypes(app.db, ctx.enterpriseId, f, {.all = true}, total))
            wb.addRow({t.name, t.code, xlsx::DateTimeMillis{t.createdAt}});
        return xlsx::fileResponse(wb.finish(), stamped("辅助核算类别"));
    });

    router.get(kTypes + "/{id}", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        // A malformed id and an absent type both end with the kNoAuxType message, the first via
        // pathId and the second as a 404.
        auto t = auxTypeView(app.db, ctx.enterpriseId, kit::pathId(req, "id", kNoAuxType));
        if (!t) throw HttpError(404, kNoAuxType);
        return http::Response::json(json::object{{"data", typeJson(*t)}});
    });

    router.post(kTypes, [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        // The new id is what kit::take yields from createAuxType, answered under both "typeId" and
        // "id".
        int64_t id = kit::take(createAuxType(app.db, ctx.enterpriseId, readType(bodyObject(req))));
        return http::Response::json(json::object{{"typeId", id}, {"id", id}});
    });

    router.put(kTypes, [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = bodyObject(req);
        // PUT takes the id from the body, not the path. It is checked before readType, so a
        // missing id is reported ahead of any field error.
        auto id = kit::optId(body, "typeId", kNoAuxType);
        if (!id) throw HttpError(400, "typeId 不能为空");
        kit::take(updateAuxType(app.db, ctx.enterpriseId, *id, readType(body)));
        return http::Response::noContent();
    });

    router.del(kTypes + "/{id}", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        kit::take(deleteAuxType(app.db, ctx.enterpriseId, kit::pathId(req, "id", kNoAuxType)));
        return http::Response::noContent();
    });

    // ---- Items ----
    router.get(kItems + "/list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto paging = kit::readPaging(req, kListPaging);
        AuxItemFilter f;
        // The list reads typeId and status with queryInt, while the export below uses optId and
        // optInt on the body.
        f.typeId = kit::queryInt(req, "typeId");
        f.codeContains = trimmedQuery(req, "itemCode");
        f.nameContains = trimmedQuery(req, "itemName");
        f.status = kit::queryInt(req, "status");
        int64_t total = 0;
        json::array rows;
        for (const auto& i : listAuxItems(app.db, ctx.enterpriseId, f, paging, total))
            rows.push_back(itemJson(i));
        return http::Response::json(
            kit::listAnswer(std::move(rows), total, kit::ListShape::RowsTotal));
    });

    router.post(kItems + "/export", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = bodyObject(req);
        AuxItemFilter f;
        // For a typeId the export reads with kit::optId and the message kNoAuxType, as readItem
        // does.
        f.typeId = kit::optId(body, "typeId", kNoAuxType);
        f.codeContains = trimmedField(body, "itemCode");
        f.nameContains = trimmedField(body, "itemName");
        f.status = http::optInt(body, "status");
        xlsx::Workbook wb({{"辅助核算类别", xlsx::ColumnType::Text},
                           {"项目编码", xlsx::ColumnType::Text},
                           {"项目名称", xlsx::ColumnType::Text},
                           {"状态", xlsx::ColumnType::Text},
                           {"创建时间", xlsx::ColumnType::Date}},
                          "辅助核算项目");
        int64_t total = 0;
        for (const auto& i : listAuxItems(app.db, ctx.enterpriseId, f, {.all = true}, total))
            wb.addRow({i.typeName, i.code, i.name, std::string(i.status == 1 ? "启用" : "停用"),
                       BusinessDate::parse(i.createdDay).value_or(BusinessDate())});
        return xlsx::fileResponse(wb.finish(), stamped("辅助核算项目"));
    });

    router.get(kItems + "/{id}", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        // This is the item counterpart of the type detail route: both a bad id and a missing item
        // give kNoAuxItem.
        auto i = auxItemView(app.db, ctx.enterpriseId, kit::pathId(req, "id", kNoAuxItem));
        if (!i) throw HttpError(404, kNoAuxItem);
        return http::Response::json(json::object{{"data", itemJson(*i)}});
    });

    router.post(kItems, [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        int64_t id = kit::take(createAuxItem(app.db, ctx.enterpriseId, readItem(bodyObject(req))));
        return http::Response::json(json::object{{"itemId", id}, {"id", id}});
    });

    router.put(kItems, [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = bodyObject(req);
        // As with types, the id comes from the body and is checked before readItem validates the
        // fields.
        auto id = kit::optId(body, "itemId", kNoAuxItem);
        if (!id) throw HttpError(400, "itemId 不能为空");
        kit::take(updateAuxItem(app.db, ctx.enterpriseId, *id, readItem(body)));
        return http::Response::noContent();
    });

    router.del(kItems + "/{id}", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        kit::take(deleteAuxItem(app.db, ctx.enterpriseId, kit::pathId(req, "id", kNoAuxItem)));
        return http::Response::noContent();
    });
}

}  // namespace korvex::accounting
