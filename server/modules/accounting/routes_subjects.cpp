// The chart of subjects: list (page and picker fields), detail, create, edit
// and re-parent, delete, and the standard chart for an empty enterprise.
#include "common/local_time.hpp"
#include "kit/answer.hpp"
#include "kit/paging.hpp"
#include "kit/read.hpp"
#include "kit/rights.hpp"
#include "modules/accounting/internal.hpp"
#include "modules/accounting/store.hpp"
#include "modules/accounting/subjects.hpp"

namespace korvex::accounting {

namespace {

// Every route below hangs off this prefix; create and edit use the bare prefix with POST and PUT,
// while detail and delete append /{id}.
const std::string kBase = "/api/v1/finance/accounting/subjects";

// Turns an empty optional into an explicit JSON null, so the key is still present in the answer
// rather than left out.
template <class T>
json::value orNull(const std::optional<T>& v) {
    return v ? json::value(*v) : json::value(nullptr);
}

// Several values go out under two keys each (subjectId/id, subjectName/name, subjectLevel/level).
// Booleans go out as 0 or 1. A top-level subject has no parentCode and is sent as "0", which
// readInput reads back as no parent, so a fetched subject can be posted back unchanged.
json::object subjectJson(const SubjectView& s) {
    return json::object{
        {"subjectId", s.id},
        {"id", s.id},
        {"subjectCode", s.code},
        {"subjectName", s.name},
        {"name", s.name},
        {"subjectLevel", s.level},
        {"level", s.level},
        {"parentCode", s.parentCode.value_or("0")},
        {"parentId", orNull(s.parentId)},
        {"subjectType", subjectTypeNumber(s.type)},
        {"subjectTypeName", subjectTypeLabel(s.type)},
        {"direction", directionNumber(s.direction)},
        {"isLeaf", int64_t(s.leaf)},
        {"status", int64_t(s.enabled)},
        {"sortOrder", s.sortOrder},
        {"createdTime", localDateTime(s.createdAt)},
    };
}

SubjectFilter filterOf(const http::Request& req) {
    SubjectFilter f;
    // An unknown type or direction number matches nothing.
    if (auto t = kit::queryInt(req, "subjectType")) f.type = subjectTypeName(*t).value_or("-");
    // Only 1 selects enabled subjects; any other number, such as 0 or 7, filters for disabled
    // ones.
    if (auto st = kit::queryInt(req, "status")) f.enabled = *st == 1;
    f.codePrefix = trimmedQuery(req, "subjectCode");
    f.nameContains = trimmedQuery(req, "subjectName");
    f.parentCode = trimmedQuery(req, "parentCode");
    if (auto d = kit::queryInt(req, "direction")) f.direction = directionName(*d).value_or("-");
    return f;
}

// Checks run in field order, so the first missing or invalid field decides the 400 answer. The
// code is only trimmed and copied here; this function applies no rule to it.
SubjectInput readInput(const json::object& body) {
    SubjectInput in;
    in.code = trimmedField(body, "subjectCode");
    auto name = trimmedField(body, "subjectName");
    if (!name) throw HttpError(400, "科目名称不能为空");
    // size() counts bytes, so a character that takes several bytes uses that many units of the 200
    // limit.
    if (name->size() > 200) throw HttpError(400, "科目名称不能超过 200 个字符");
    in.name = *name;
    auto level = http::optInt(body, "subjectLevel");
    if (!level) throw HttpError(400, "科目级别不能为空");
    // The level must lie between 1 and kMaxSubjectLevel inclusive; 0 and negative values are
    // refused too.
    if (*level < 1 || *level > kMaxSubjectLevel) throw HttpError(400, "科目级次不能超过 5 级");
    auto parent = trimmedField(body, "parentCode");
    // "0" is the marker subjectJson sends for a top-level subject, so it behaves like an absent
    // field and leaves parentCode empty.
    if (parent && *parent != "0") in.parentCode = *parent;
    auto type = http::optInt(body, "subjectType");
    if (!type) throw HttpError(400, "科目类型不能为空");
    auto typeName = subjectTypeName(*type);
    if (!typeName) throw HttpError(400, "科目类型无效");
    in.type = *typeName;
    auto dir = http::optInt(body, "direction");
    if (!dir) throw HttpError(400, "余额方向不能为空");
    auto dirName = directionName(*dir);
    if (!dirName) throw HttpError(400, "余额方向无效");
    in.direction = *dirName;
    auto status = http::optInt(body, "status");
    if (status && *status != 0 && *status != 1) throw HttpError(400, "状态只能是启用或停用");
    // A missing status means enabled. For example, no status gives true, 1 gives true and 0 gives
    // false, while 2 was already refused above.
    in.enabled = !status || *status == 1;
    return in;
}

}  // namespace

// Each lambda captures app by reference, so app must outlive the router. Each handler first calls
// requireRight: Read for the views and Write for anything that changes the chart.
void registerSubjectRoutes(http::Router& router, App& app) {
    // The whole chart, a bare array (pages and pickers filter it themselves).
    router.get(kBase + "/list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto subjects = listSubjects(app.db, ctx.enterpriseId, filterOf(req));
        json::array rows;
        rows.reserve(subjects.size());
        for (const auto& s : subjects) rows.push_back(subjectJson(s));
        // Nothing is paged here, so the total reported is just the number of rows returned.
        auto n = int64_t(rows.size());
        return http::Response::json(kit::listAnswer(std::move(rows), n, kit::ListShape::Bare));
    });

    // Although this is a GET, it changes the chart, so it asks for the Write right. The count in
    // the answer is whatever initStandardChart reports through kit::take.
    router.get(kBase + "/init/current", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        int n = kit::take(initStandardChart(app.db, ctx.enterpriseId));
        return http::Response::json(json::object{{"count", n}, {"msg", "初始化成功"}});
    });

    router.get(kBase + "/{id}", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        // kNoSubject is passed to pathId for a bad id and is also the 404 text when no subject is
        // found.
        auto s = subjectView(app.db, ctx.enterpriseId, kit::pathId(req, "id", kNoSubject));
        if (!s) throw HttpError(404, kNoSubject);
        // The detail is wrapped under "data", unlike the list, which is a bare array.
        return http::Response::json(json::object{{"data", subjectJson(*s)}});
    });

    router.post(kBase, [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        int64_t id = kit::take(createSubject(app.db, ctx.enterpriseId, readInput(bodyObject(req))));
        return http::Response::json(json::object{{"subjectId", id}, {"id", id}});
    });

    // The id comes from the body's subjectId, not from the path. Because readInput runs in full,
    // every required field (name, level, type, direction) must be sent again, not only the changed
    // ones.
    router.put(kBase, [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = bodyObject(req);
        auto id = kit::optId(body, "subjectId", kNoSubject);
        if (!id) throw HttpError(400, "subjectId 不能为空");
        kit::take(updateSubject(app.db, ctx.enterpriseId, *id, readInput(body)));
        return http::Response::noContent();
    });

    router.del(kBase + "/{id}", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        kit::take(deleteSubject(app.db, ctx.enterpriseId, kit::pathId(req, "id", kNoSubject)));
        return http::Response::noContent();
    });
}

}  // namespace korvex::accounting
