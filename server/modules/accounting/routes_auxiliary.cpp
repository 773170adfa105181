// Auxiliary accounting: categories (department, employee, customer, ...) and
// the items under them, with filters, paging and exports. Nothing that entry
// lines use can be deleted.
#include "common/local_time.hpp"
#include "common/text.hpp"
#include "common/time.hpp"
#include "export/xlsx.hpp"
#include "kit/columns.hpp"
#include "kit/money_json.hpp"
#include "kit/read.hpp"
#include "kit/rights.hpp"
#include "kit/sql.hpp"
#include "modules/accounting/internal.hpp"
#include "modules/accounting/store.hpp"

namespace korvex::accounting {

namespace {

constexpr const char* kNoType = "辅助核算类别不存在";
constexpr const char* kNoItem = "辅助核算项目不存在";

json::object typeJson(const db::Row& r) {
    int64_t id = r.getInt(0);
    return json::object{{"typeId", id},
                        {"id", id},
                        {"typeName", r.getString(1)},
                        {"name", r.getString(1)},
                        {"typeCode", r.getString(2)},
                        {"createdTime", localDateTime(r.getInt(3))}};
}

json::object itemJson(const db::Row& r) {
    int64_t id = r.getInt(0);
    std::string created = r.isNull(6) ? localDateTime(r.getInt(7)).substr(0, 10) : r.getString(6);
    return json::object{{"itemId", id},
                        {"id", id},
                        {"typeId", r.getInt(1)},
                        {"typeName", r.getString(2)},
                        {"itemCode", r.getString(3)},
                        {"itemName", r.getString(4)},
                        {"name", r.getString(4)},
                        {"status", r.getInt(5)},
                        {"createdTime", created}};
}

struct TypeFilter {
    std::string where = " WHERE enterprise_id = ?";
    std::vector<db::Value> params;
};

TypeFilter typeFilter(int64_t ent, const std::optional<std::string>& name,
                      const std::optional<std::string>& code) {
    TypeFilter f;
    f.params.push_back(ent);
    if (name) {
        f.where += " AND type_name LIKE ? ESCAPE '\\'";
        f.params.push_back(likeContains(*name));
    }
    if (code) {
        f.where += " AND type_code LIKE ? ESCAPE '\\'";
        f.params.push_back(likeContains(*code));
    }
    return f;
}

struct ItemFilter {
    std::string where = " WHERE i.enterprise_id = ?";
    std::vector<db::Value> params;
};

ItemFilter itemFilter(int64_t ent, std::optional<int64_t> typeId,
                      const std::optional<std::string>& code,
                      const std::optional<std::string>& name, std::optional<int64_t> status) {
    ItemFilter f;
    f.params.push_back(ent);
    if (typeId) {
        f.where += " AND i.type_id = ?";
        f.params.push_back(*typeId);
    }
    if (code) {
        f.where += " AND i.item_code LIKE ? ESCAPE '\\'";
        f.params.push_back(likeContains(*code));
    }
    if (name) {
        f.where += " AND i.item_name LIKE ? ESCAPE '\\'";
        f.params.push_back(likeContains(*name));
    }
    if (status) {
        f.where += " AND i.status = ?";
        f.params.push_back(*status);
    }
    return f;
}

constexpr const char* kItemSelectColumns =
    "SELECT i.id, i.type_id, t.type_name, i.item_code, i.item_name, i.status, i.created_date, "
    "i.created_at";
constexpr const char* kItemFrom =
    " FROM acc_aux_items i JOIN acc_aux_types t ON t.id = i.type_id AND t.enterprise_id = "
    "i.enterprise_id";
const std::string kItemSelect = std::string(kItemSelectColumns) + kItemFrom;

struct TypeInput {
    std::string name, code;
};

TypeInput readType(const json::object& body) {
    auto name = trimmedField(body, "typeName");
    if (!name) throw HttpError(400, "类型名称不能为空：部门、员工、客户等");
    auto code = trimmedField(body, "typeCode");
    if (!code) throw HttpError(400, "类型编码不能为空：DEPT、EMP、CUST 等");
    if (name->size() > 100 || code->size() > 50) throw HttpError(400, "类型名称或编码过长");
    return {*name, *code};
}

struct ItemInput {
    int64_t typeId = 0;
    std::string code, name;
    int64_t status = 1;
    std::optional<std::string> createdDate;
};

ItemInput readItem(const json::object& body) {
    ItemInput in;
    auto type = kit::optId(body, "typeId", kNoType);
    if (!type) throw HttpError(400, "辅助核算类型不能为空");
    in.typeId = *type;
    auto code = trimmedField(body, "itemCode");
    if (!code) throw HttpError(400, "项目编码不能为空");
    auto name = trimmedField(body, "itemName");
    if (!name) throw HttpError(400, "项目名称不能为空");
    if (code->size() > 50 || name->size() > 200) throw HttpError(400, "项目编码或名称过长");
    in.code = *code;
    in.name = *name;
    if (auto st = http::optInt(body, "status")) {
        if (*st != 0 && *st != 1) throw HttpError(400, "状态只能是启用或停用");
        in.status = *st;
    }
    if (auto created = trimmedField(body, "createdTime")) {
        auto d = BusinessDate::parse(created->substr(0, 10));
        if (!d) throw HttpError(400, "创建时间格式无效，应为 YYYY-MM-DD");
        in.createdDate = d->toString();
    }
    return in;
}

void requireType(db::Connection& c, int64_t ent, int64_t typeId) {
    if (c.query("SELECT 1 FROM acc_aux_types WHERE enterprise_id = ? AND id = ?", {ent, typeId})
            .empty())
        throw HttpError(400, kNoType);
}

template <class Fn>
void uniqueOr409(Fn fn, const std::string& message) {
    try {
        fn();
    } catch (const db::DbError& e) {
        if (e.isUniqueViolation()) throw HttpError(409, message);
        throw;
    }
}

}  // namespace

void registerAuxiliaryRoutes(http::Router& router, App& app) {
    // ---- Categories ----
    router.get("/api/v1/finance/accounting/auxiliary-types/list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto paging = kit::readPaging(req, kWholeByDefault);
        auto f = typeFilter(ctx.enterpriseId, trimmedQuery(req, "typeName"),
                            trimmedQuery(req, "typeCode"));
        auto found = kit::queryPage(app.db, "SELECT id, type_name, type_code, created_at",
                                    " FROM acc_aux_types", f.where, " ORDER BY type_code, id",
                                    f.params, paging, typeJson);
        return http::Response::json(
            kit::listAnswer(std::move(found.items), found.total, kit::ListShape::RowsTotal));
    });

    router.post("/api/v1/finance/accounting/auxiliary-types/export", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = bodyObject(req);
        auto f = typeFilter(ctx.enterpriseId, trimmedField(body, "typeName"),
                            trimmedField(body, "typeCode"));
        xlsx::Workbook wb({{"类型名称", xlsx::ColumnType::Text},
                           {"类型编码", xlsx::ColumnType::Text},
                           {"创建时间", xlsx::ColumnType::DateTime}},
                          "辅助核算类别");
        for (const auto& r :
             app.db
                 .query("SELECT id, type_name, type_code, created_at FROM acc_aux_types" + f.where +
                            " ORDER BY type_code, id",
                        f.params)
                 .rows)
            wb.addRow({r.getString(1), r.getString(2), xlsx::DateTimeMillis{r.getInt(3)}});
        return xlsx::fileResponse(wb.finish(),
                                  "辅助核算类别_" + std::to_string(nowMillis()) + ".xlsx");
    });

    router.get("/api/v1/finance/accounting/auxiliary-types/{id}", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        int64_t id = kit::pathId(req, "id", kNoType);
        auto r = app.db.query(
            "SELECT id, type_name, type_code, created_at FROM acc_aux_types WHERE enterprise_id "
            "= ? AND id = ?",
            {ctx.enterpriseId, id});
        if (r.empty()) throw HttpError(404, kNoType);
        return http::Response::json(json::object{{"data", typeJson(r.rows[0])}});
    });

    router.post("/api/v1/finance/accounting/auxiliary-types", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto in = readType(bodyObject(req));
        int64_t id = 0;
        uniqueOr409(
            [&] {
                app.db.withConnection([&](db::Connection& c) {
                    id = c.insert(
                        "INSERT INTO acc_aux_types (enterprise_id, type_code, type_name, "
                        "created_at) VALUES (?, ?, ?, ?)",
                        {ctx.enterpriseId, in.code, in.name, nowMillis()});
                });
            },
            "类型编码 " + in.code + " 已存在");
        return http::Response::json(json::object{{"typeId", id}, {"id", id}});
    });

    router.put("/api/v1/finance/accounting/auxiliary-types", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = bodyObject(req);
        auto id = kit::optId(body, "typeId", kNoType);
        if (!id) throw HttpError(400, "typeId 不能为空");
        auto in = readType(body);
        int64_t changed = 0;
        uniqueOr409(
            [&] {
                changed = app.db.exec(
                    "UPDATE acc_aux_types SET type_code = ?, type_name = ? WHERE enterprise_id = "
                    "? AND id = ?",
                    {in.code, in.name, ctx.enterpriseId, *id});
            },
            "类型编码 " + in.code + " 已存在");
        if (changed == 0) throw HttpError(404, kNoType);
        return http::Response::noContent();
    });

    router.del("/api/v1/finance/accounting/auxiliary-types/{id}", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        int64_t id = kit::pathId(req, "id", kNoType);
        app.db.transaction([&](db::Connection& c) {
            const int64_t ent = ctx.enterpriseId;
            if (c.query("SELECT 1 FROM acc_aux_types WHERE enterprise_id = ? AND id = ?", {ent, id})
                    .empty())
                throw HttpError(404, kNoType);
            if (!c.query("SELECT 1 FROM acc_aux_items WHERE enterprise_id = ? AND type_id = ? "
                         "LIMIT 1",
                         {ent, id})
                     .empty())
                throw HttpError(409, "该类别下还有核算项目，不能删除");
            c.exec("DELETE FROM acc_aux_types WHERE enterprise_id = ? AND id = ?", {ent, id});
        });
        return http::Response::noContent();
    });

    // ---- Items ----
    router.get("/api/v1/finance/accounting/auxiliary-items/list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto paging = kit::readPaging(req, kListPaging);
        auto f = itemFilter(ctx.enterpriseId, kit::queryInt(req, "typeId"),
                            trimmedQuery(req, "itemCode"), trimmedQuery(req, "itemName"),
                            kit::queryInt(req, "status"));
        auto found = kit::queryPage(app.db, kItemSelectColumns, kItemFrom, f.where,
                                    " ORDER BY i.item_code, i.id", f.params, paging, itemJson);
        return http::Response::json(
            kit::listAnswer(std::move(found.items), found.total, kit::ListShape::RowsTotal));
    });

    router.post("/api/v1/finance/accounting/auxiliary-items/export", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = bodyObject(req);
        auto f = itemFilter(ctx.enterpriseId, kit::optId(body, "typeId", kNoType),
                            trimmedField(body, "itemCode"), trimmedField(body, "itemName"),
                            http::optInt(body, "status"));
        xlsx::Workbook wb({{"辅助核算类别", xlsx::ColumnType::Text},
                           {"项目编码", xlsx::ColumnType::Text},
                           {"项目名称", xlsx::ColumnType::Text},
                           {"状态", xlsx::ColumnType::Text},
                           {"创建时间", xlsx::ColumnType::Date}},
                          "辅助核算项目");
        for (const auto& r :
             app.db.query(kItemSelect + f.where + " ORDER BY i.item_code, i.id", f.params).rows) {
            std::string created =
                r.isNull(6) ? localDateTime(r.getInt(7)).substr(0, 10) : r.getString(6);
            wb.addRow({r.getString(2), r.getString(3), r.getString(4),
                       std::string(r.getInt(5) == 1 ? "启用" : "停用"),
                       BusinessDate::parse(created).value_or(BusinessDate())});
        }
        return xlsx::fileResponse(wb.finish(),
                                  "辅助核算项目_" + std::to_string(nowMillis()) + ".xlsx");
    });

    router.get("/api/v1/finance/accounting/auxiliary-items/{id}", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        int64_t id = kit::pathId(req, "id", kNoItem);
        auto r = app.db.query(kItemSelect + " WHERE i.enterprise_id = ? AND i.id = ?",
                              {ctx.enterpriseId, id});
        if (r.empty()) throw HttpError(404, kNoItem);
        return http::Response::json(json::object{{"data", itemJson(r.rows[0])}});
    });

    router.post("/api/v1/finance/accounting/auxiliary-items", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto in = readItem(bodyObject(req));
        int64_t id = 0;
        uniqueOr409(
            [&] {
                app.db.transaction([&](db::Connection& c) {
                    requireType(c, ctx.enterpriseId, in.typeId);
                    id = c.insert(
                        "INSERT INTO acc_aux_items (enterprise_id, type_id, item_code, "
                        "item_name, status, created_date, created_at) VALUES (?, ?, ?, ?, ?, ?, "
                        "?)",
                        {ctx.enterpriseId, in.typeId, in.code, in.name, in.status,
                         in.createdDate ? db::Value(*in.createdDate) : db::null(), nowMillis()});
                });
            },
            "项目编码 " + in.code + " 在该类别下已存在");
        return http::Response::json(json::object{{"itemId", id}, {"id", id}});
    });

    router.put("/api/v1/finance/accounting/auxiliary-items", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = bodyObject(req);
        auto id = kit::optId(body, "itemId", kNoItem);
        if (!id) throw HttpError(400, "itemId 不能为空");
        auto in = readItem(body);
        uniqueOr409(
            [&] {
                app.db.transaction([&](db::Connection& c) {
                    requireType(c, ctx.enterpriseId, in.typeId);
                    std::string sql =
                        "UPDATE acc_aux_items SET type_id = ?, item_code = ?, item_name = ?, "
                        "status = ?";
                    std::vector<db::Value> params{in.typeId, in.code, in.name, in.status};
                    if (in.createdDate) {
                        sql += ", created_date = ?";
                        params.push_back(*in.createdDate);
                    }
                    sql += " WHERE enterprise_id = ? AND id = ?";
                    params.push_back(ctx.enterpriseId);
                    params.push_back(*id);
                    if (c.exec(sql, params) == 0) throw HttpError(404, kNoItem);
                });
            },
            "项目编码 " + in.code + " 在该类别下已存在");
        return http::Response::noContent();
    });

    router.del("/api/v1/finance/accounting/auxiliary-items/{id}", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        int64_t id = kit::pathId(req, "id", kNoItem);
        app.db.transaction([&](db::Connection& c) {
            const int64_t ent = ctx.enterpriseId;
            auto r = c.query(
                "SELECT item_code, item_name FROM acc_aux_items WHERE enterprise_id = ? AND id = ?",
                {ent, id});
            if (r.empty()) throw HttpError(404, kNoItem);
            if (!c.query("SELECT 1 FROM acc_voucher_lines WHERE enterprise_id = ? AND "
                         "aux_item_id = ? LIMIT 1",
                         {ent, id})
                     .empty())
                throw HttpError(409, "核算项目 " + r.rows[0].getString(0) + " " +
                                         r.rows[0].getString(1) + " 已被凭证分录使用，不能删除");
            c.exec("DELETE FROM acc_aux_items WHERE enterprise_id = ? AND id = ?", {ent, id});
        });
        return http::Response::noContent();
    });
}

}  // namespace korvex::accounting
