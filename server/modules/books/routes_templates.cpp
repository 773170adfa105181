// Report templates and their items.
#include "http/body.hpp"
#include "kit/answer.hpp"
#include "kit/paging.hpp"
#include "kit/read.hpp"
#include "kit/rights.hpp"
#include "modules/books/routes.hpp"
#include "modules/books/templates.hpp"

namespace korvex::books {

namespace json = boost::json;

namespace {

json::object templateJson(const store::Template& t) {
    // The template id is sent twice, as templateId and as id.
    return json::object{{"templateId", t.id},
                        {"templateCode", t.code},
                        {"templateName", t.name},
                        {"templateType", t.type},
                        {"description", t.description},
                        {"status", t.status},
                        {"id", t.id}};
}

// The template id is passed in by the caller rather than read from the item.
json::object itemJson(const ReportItem& it, int64_t templateId) {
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

TemplateInput templateInput(const json::object& body, bool update) {
    TemplateInput in;
    // The id is read only when updating, so on create any templateId in the body is ignored.
    if (update) in.templateId = kit::optId(body, "templateId", "报表模板不存在");
    in.name = http::trimmedField(body, "templateName");
    in.code = http::trimmedField(body, "templateCode");
    in.type = http::trimmedField(body, "templateType");
    in.description = http::optString(body, "description");
    // The status goes through flagField, so true/false, 1/0 and their text forms are accepted, and
    // a missing or blank status stays empty.
    in.enabled = flagField(body, "status");
    return in;
}

ItemInput itemInput(const json::object& body, bool update) {
    ItemInput in;
    // As with templates, the item's own id is read only on update. The owning templateId is read
    // in both cases.
    if (update) in.itemId = kit::optId(body, "itemId", "报表项目不存在");
    in.templateId = kit::optId(body, "templateId", "报表模板不存在");
    in.code = http::trimmedField(body, "itemCode");
    in.name = http::trimmedField(body, "itemName");
    in.parentCode = http::trimmedField(body, "parentCode");
    in.level = http::trimmedField(body, "itemLevel");
    in.dataType = http::trimmedField(body, "dataType");
    in.formulaType = http::trimmedField(body, "formulaType");
    in.rule = http::optString(body, "calculationRule");
    in.enabled = flagField(body, "status");
    in.leaf = flagField(body, "isLeaf");
    in.showZero = flagField(body, "isShowZero");
    return in;
}

}  // namespace

void registerTemplateRoutes(http::Router& router, App& app) {
    const std::string base = kBase;

    // ---- Templates ----
    router.get(base + "report-templates/list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        // With no size given, a page holds up to 1000 templates, enough to list them all at once.
        auto paging = kit::readPaging(req, {.defaultSize = 1000});
        auto page = kit::take(listTemplates(app.db, ctx.enterpriseId,
                                            http::trimmedQuery(req, "templateName"), paging.size,
                                            paging.offset()));
        json::array rows;
        for (const auto& t : page.rows) rows.push_back(templateJson(t));
        return http::Response::json(json::object{{"rows", std::move(rows)}, {"total", page.total}});
    });

    // This handler is shared by create (POST) and update (PUT) and needs the Write right. Every
    // lambda holds app by reference, so app must outlive the router.
    auto save = [&app](http::Request& req, bool update) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto in = templateInput(http::bodyObject(req), update);
        int64_t id = kit::take(saveTemplate(app.db, ctx.enterpriseId, in, update));
        return http::Response::json(json::object{{"templateId", id}});
    };
    // save is copied into each route lambda, and each copy keeps the same reference to app.
    router.post(base + "report-templates", [save](http::Request& req) { return save(req, false); });
    router.put(base + "report-templates", [save](http::Request& req) { return save(req, true); });

    router.del(base + "report-templates/{id}", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        kit::take(
            deleteTemplate(app.db, ctx.enterpriseId, kit::pathId(req, "id", "报表模板不存在")));
        // A successful delete answers with no content. A refusal from the domain becomes its
        // status through take.
        return http::Response::noContent();
    });

    // ---- Items ----
    router.get(base + "report-items/list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        std::optional<int64_t> tid;
        // A template id is read only when the query has a non-blank templateId. A present but bad
        // value is refused with the given message.
        if (http::trimmedQuery(req, "templateId"))
            tid = kit::idQuery(req, "templateId", "报表模板不存在");
        json::array rows;
        for (const auto& it : kit::take(listItems(app.db, ctx.enterpriseId, tid)))
            rows.push_back(itemJson(it, *tid));
        // Items are not paged, so total is just the number of rows returned.
        auto n = static_cast<int64_t>(rows.size());
        return http::Response::json(json::object{{"rows", std::move(rows)}, {"total", n}});
    });

    router.get(base + "report-items/{id}", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        // The domain returns the item with the id of its template, which itemJson needs to build
        // the reply.
        auto [item, tid] = kit::take(
            itemDetail(app.db, ctx.enterpriseId, kit::pathId(req, "id", "报表项目不存在")));
        return http::Response::json(itemJson(item, tid));
    });

    // This is the item counterpart of save: POST creates, PUT updates, the Write right is
    // required, and the answer holds the saved item's id.
    auto saveOne = [&app](http::Request& req, bool update) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto in = itemInput(http::bodyObject(req), update);
        int64_t id = kit::take(saveItem(app.db, ctx.enterpriseId, in, update));
        return http::Response::json(json::object{{"itemId", id}});
    };
    router.post(base + "report-items",
                [saveOne](http::Request& req) { return saveOne(req, false); });
    router.put(base + "report-items", [saveOne](http::Request& req) { return saveOne(req, true); });

    router.del(base + "report-items/{id}", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        // Deleting an item needs the Write right. The path id is refused as an unknown item if it
        // cannot be read.
        kit::take(deleteItem(app.db, ctx.enterpriseId, kit::pathId(req, "id", "报表项目不存在")));
        return http::Response::noContent();
    });
}

}  // namespace korvex::books
