// The chart of subjects: list (page and picker fields), detail, create, edit
// and re-parent, delete, and the standard chart for an empty enterprise.
#include <map>
#include <set>

#include "common/local_time.hpp"
#include "common/text.hpp"
#include "common/time.hpp"
#include "kit/columns.hpp"
#include "kit/money_json.hpp"
#include "kit/read.hpp"
#include "kit/rights.hpp"
#include "kit/sql.hpp"
#include "modules/accounting/internal.hpp"
#include "modules/accounting/standard_chart.hpp"
#include "modules/accounting/store.hpp"

namespace korvex::accounting {

namespace {

constexpr const char* kNoSubject = "会计科目不存在";

constexpr const char* kColumns =
    "s.id, s.code, s.name, s.level, p.code, s.subject_type, s.direction, s.is_leaf, s.enabled, "
    "s.sort_order, s.created_at, s.parent_id";

json::object subjectJson(const db::Row& r) {
    std::string parentCode = r.isNull(4) ? "0" : r.getString(4);
    int64_t id = r.getInt(0);
    json::object o{
        {"subjectId", id},
        {"id", id},
        {"subjectCode", r.getString(1)},
        {"subjectName", r.getString(2)},
        {"name", r.getString(2)},
        {"subjectLevel", r.getInt(3)},
        {"level", r.getInt(3)},
        {"parentCode", parentCode},
        {"parentId", r.isNull(11) ? json::value(nullptr) : json::value(r.getInt(11))},
        {"subjectType", subjectTypeNumber(r.getString(5))},
        {"subjectTypeName", subjectTypeLabel(r.getString(5))},
        {"direction", directionNumber(r.getString(6))},
        {"isLeaf", r.getInt(7)},
        {"status", r.getInt(8)},
        {"sortOrder", r.getInt(9)},
        {"createdTime", localDateTime(r.getInt(10))},
    };
    return o;
}

struct SubjectRow {
    int64_t id = 0;
    std::string code, name, type, direction;
    std::optional<int64_t> parentId;
    int level = 1;
    bool enabled = true;
};

std::optional<SubjectRow> findSubject(db::Connection& c, int64_t ent, const std::string& where,
                                      const db::Value& key) {
    auto r = c.query(
        "SELECT id, code, name, subject_type, direction, parent_id, level, enabled FROM "
        "acc_subjects WHERE enterprise_id = ? AND " +
            where,
        {ent, key});
    if (r.empty()) return std::nullopt;
    const auto& row = r.rows[0];
    return SubjectRow{row.getInt(0),    row.getString(1), row.getString(2),   row.getString(3),
                      row.getString(4), row.optInt(5),    int(row.getInt(6)), row.getInt(7) != 0};
}

bool hasLines(db::Connection& c, int64_t ent, int64_t subjectId) {
    return !c.query(
                 "SELECT 1 FROM acc_voucher_lines WHERE enterprise_id = ? AND subject_id = ? "
                 "LIMIT 1",
                 {ent, subjectId})
                .empty();
}

bool hasBalances(db::Connection& c, int64_t ent, int64_t subjectId) {
    return !c.query(
                 "SELECT 1 FROM acc_subject_period_balances WHERE enterprise_id = ? AND "
                 "subject_id = ? AND (opening <> 0 OR debit <> 0 OR credit <> 0) LIMIT 1",
                 {ent, subjectId})
                .empty();
}

void refreshLeaf(db::Connection& c, int64_t ent, int64_t subjectId) {
    c.exec(
        "UPDATE acc_subjects SET is_leaf = CASE WHEN EXISTS (SELECT 1 FROM acc_subjects ch WHERE "
        "ch.enterprise_id = acc_subjects.enterprise_id AND ch.parent_id = acc_subjects.id) THEN 0 "
        "ELSE 1 END WHERE enterprise_id = ? AND id = ?",
        {ent, subjectId});
}

// A subject that is to get children must not carry amounts itself: they would
// be stranded on a parent.
void requireCanHaveChildren(db::Connection& c, int64_t ent, const SubjectRow& parent) {
    if (hasLines(c, ent, parent.id))
        throw HttpError(
            409, "上级科目 " + parent.code + " " + parent.name + " 已有凭证分录，不能增加下级科目");
    if (hasBalances(c, ent, parent.id))
        throw HttpError(
            409, "上级科目 " + parent.code + " " + parent.name + " 已有余额，不能增加下级科目");
}

struct SubjectInput {
    std::optional<std::string> code;
    std::string name;
    std::optional<std::string> parentCode;  // nullopt: top level
    std::string type, direction;
    bool enabled = true;
};

SubjectInput readInput(const json::object& body) {
    SubjectInput in;
    in.code = trimmedField(body, "subjectCode");
    auto name = trimmedField(body, "subjectName");
    if (!name) throw HttpError(400, "科目名称不能为空");
    if (name->size() > 200) throw HttpError(400, "科目名称不能超过 200 个字符");
    in.name = *name;
    auto level = http::optInt(body, "subjectLevel");
    if (!level) throw HttpError(400, "科目级别不能为空");
    if (*level < 1 || *level > kMaxSubjectLevel) throw HttpError(400, "科目级次不能超过 5 级");
    auto parent = trimmedField(body, "parentCode");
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
    in.enabled = !status || *status == 1;
    return in;
}

std::vector<std::string> childCodes(db::Connection& c, int64_t ent, int64_t parentId) {
    std::vector<std::string> out;
    for (const auto& r :
         c.query("SELECT code FROM acc_subjects WHERE enterprise_id = ? AND parent_id = ?",
                 {ent, parentId})
             .rows)
        out.push_back(r.getString(0));
    return out;
}

void insertOrConflict(const std::function<void()>& fn, const std::string& code) {
    try {
        fn();
    } catch (const db::DbError& e) {
        if (e.isUniqueViolation()) throw HttpError(409, "科目编码 " + code + " 已存在");
        throw;
    }
}

}  // namespace

int writeStandardChart(db::Connection& c, int64_t ent) {
    if (!c.query("SELECT 1 FROM acc_subjects WHERE enterprise_id = ? LIMIT 1", {ent}).empty())
        throw HttpError(409, "当前企业已有会计科目，不能再初始化标准科目表");
    std::map<std::string, int64_t> ids;
    std::set<std::string> parents;
    for (const auto& s : standardChart()) {
        std::string code = s.code;
        if (code.size() > 4) parents.insert(code.substr(0, code.size() - 2));
    }
    int n = 0, order = 0;
    int64_t now = nowMillis();
    for (const auto& s : standardChart()) {
        std::string code = s.code;
        std::optional<int64_t> parent;
        if (code.size() > 4) parent = ids.at(code.substr(0, code.size() - 2));
        int level = 1 + int(code.size() - 4) / 2;
        ids[code] = c.insert(
            "INSERT INTO acc_subjects (enterprise_id, code, name, parent_id, level, subject_type, "
            "direction, is_leaf, enabled, sort_order, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
            "1, ?, ?)",
            {ent, code, std::string(s.name), parent ? db::Value(*parent) : db::null(),
             int64_t(level), std::string(s.type), std::string(s.direction),
             int64_t(parents.count(code) ? 0 : 1), int64_t(++order), now});
        ++n;
    }
    return n;
}

void registerSubjectRoutes(http::Router& router, App& app) {
    router.get("/api/v1/finance/accounting/subjects/list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        std::string sql = std::string("SELECT ") + kColumns +
                          " FROM acc_subjects s LEFT JOIN acc_subjects p ON p.id = s.parent_id "
                          "AND p.enterprise_id = s.enterprise_id WHERE s.enterprise_id = ?";
        std::vector<db::Value> params{ctx.enterpriseId};
        if (auto t = kit::queryInt(req, "subjectType")) {
            sql += " AND s.subject_type = ?";
            params.push_back(subjectTypeName(*t).value_or("-"));
        }
        if (auto st = kit::queryInt(req, "status")) {
            sql += " AND s.enabled = ?";
            params.push_back(*st == 1 ? int64_t(1) : int64_t(0));
        }
        if (auto code = trimmedQuery(req, "subjectCode")) {
            sql += " AND s.code LIKE ? ESCAPE '\\'";
            params.push_back(likeEscape(*code) + "%");
        }
        if (auto name = trimmedQuery(req, "subjectName")) {
            sql += " AND s.name LIKE ? ESCAPE '\\'";
            params.push_back("%" + likeEscape(*name) + "%");
        }
        if (auto pc = trimmedQuery(req, "parentCode")) {
            if (*pc == "0") {
                sql += " AND s.parent_id IS NULL";
            } else {
                sql += " AND p.code = ?";
                params.push_back(*pc);
            }
        }
        if (auto d = kit::queryInt(req, "direction")) {
            sql += " AND s.direction = ?";
            params.push_back(directionName(*d).value_or("-"));
        }
        sql += " ORDER BY s.code";
        json::array rows;
        for (const auto& r : app.db.query(sql, params).rows) rows.push_back(subjectJson(r));
        return http::Response::json(rows);
    });

    router.get("/api/v1/finance/accounting/subjects/init/current", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        int n = 0;
        app.db.transaction([&](db::Connection& c) { n = writeStandardChart(c, ctx.enterpriseId); });
        return http::Response::json(json::object{{"count", n}, {"msg", "初始化成功"}});
    });

    router.get("/api/v1/finance/accounting/subjects/{id}", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        int64_t id = kit::pathId(req, "id", kNoSubject);
        auto r = app.db.query(std::string("SELECT ") + kColumns +
                                  " FROM acc_subjects s LEFT JOIN acc_subjects p ON p.id = "
                                  "s.parent_id AND p.enterprise_id = s.enterprise_id WHERE "
                                  "s.enterprise_id = ? AND s.id = ?",
                              {ctx.enterpriseId, id});
        if (r.empty()) throw HttpError(404, kNoSubject);
        return http::Response::json(json::object{{"data", subjectJson(r.rows[0])}});
    });

    router.post("/api/v1/finance/accounting/subjects", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto in = readInput(bodyObject(req));
        int64_t newId = 0;
        app.db.transaction([&](db::Connection& c) {
            const int64_t ent = ctx.enterpriseId;
            std::optional<SubjectRow> parent;
            if (in.parentCode) {
                parent = findSubject(c, ent, "code = ?", *in.parentCode);
                if (!parent) throw HttpError(400, "上级科目 " + *in.parentCode + " 不存在");
                if (parent->level >= kMaxSubjectLevel)
                    throw HttpError(400, "科目级次不能超过 5 级");
                if (parent->type != in.type) throw HttpError(400, "科目类型必须与上级科目一致");
                requireCanHaveChildren(c, ent, *parent);
            }
            std::string code;
            if (in.code) {
                code = *in.code;
            } else if (parent) {
                auto next = nextChildCode(parent->code, childCodes(c, ent, parent->id));
                if (!next) throw HttpError(409, "上级科目下的编码已用完，请手工输入科目编码");
                code = *next;
            } else {
                throw HttpError(400, "一级科目的编码不能为空");
            }
            if (auto p = subjectCodeProblem(
                    code, parent ? std::optional<std::string>(parent->code) : std::nullopt))
                throw HttpError(400, *p);
            insertOrConflict(
                [&] {
                    newId = c.insert(
                        "INSERT INTO acc_subjects (enterprise_id, code, name, parent_id, level, "
                        "subject_type, direction, is_leaf, enabled, sort_order, created_at) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, 0, ?)",
                        {ent, code, in.name, parent ? db::Value(parent->id) : db::null(),
                         int64_t(parent ? parent->level + 1 : 1), in.type, in.direction,
                         int64_t(in.enabled ? 1 : 0), nowMillis()});
                },
                code);
            if (parent) refreshLeaf(c, ent, parent->id);
        });
        return http::Response::json(json::object{{"subjectId", newId}, {"id", newId}});
    });

    router.put("/api/v1/finance/accounting/subjects", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = bodyObject(req);
        auto id = kit::optId(body, "subjectId", kNoSubject);
        if (!id) throw HttpError(400, "subjectId 不能为空");
        auto in = readInput(body);
        app.db.transaction([&](db::Connection& c) {
            const int64_t ent = ctx.enterpriseId;
            auto self = findSubject(c, ent, "id = ?", *id);
            if (!self) throw HttpError(404, kNoSubject);
            std::optional<SubjectRow> parent;
            if (in.parentCode) {
                parent = findSubject(c, ent, "code = ?", *in.parentCode);
                if (!parent) throw HttpError(400, "上级科目 " + *in.parentCode + " 不存在");
                if (parent->type != in.type) throw HttpError(400, "科目类型必须与上级科目一致");
            }
            std::optional<int64_t> newParentId =
                parent ? std::optional<int64_t>(parent->id) : std::nullopt;
            bool moved = newParentId != self->parentId;

            std::map<int64_t, TreeNode> tree;
            for (const auto& r :
                 c.query("SELECT id, parent_id, level, code FROM acc_subjects WHERE "
                         "enterprise_id = ?",
                         {ent})
                     .rows)
                tree[r.getInt(0)] = TreeNode{r.getInt(0), r.optInt(1), int(r.getInt(2))};
            if (moved) {
                if (auto p = reparentProblem(tree, self->id, newParentId)) throw HttpError(400, *p);
                if (parent) requireCanHaveChildren(c, ent, *parent);
            }

            // The code: as sent when it fits the (new) parent; a moved subject
            // whose code does not fit gets the next free code under its parent.
            std::string code = in.code.value_or(self->code);
            auto parentCode = parent ? std::optional<std::string>(parent->code) : std::nullopt;
            if (subjectCodeProblem(code, parentCode) && moved && parent) {
                auto next = nextChildCode(parent->code, childCodes(c, ent, parent->id));
                if (!next) throw HttpError(409, "上级科目下的编码已用完");
                code = *next;
            }
            if (auto p = subjectCodeProblem(code, parentCode)) throw HttpError(400, *p);

            int newLevel = parent ? parent->level + 1 : 1;
            int levelDelta = newLevel - self->level;
            std::string oldCode = self->code;
            insertOrConflict(
                [&] {
                    c.exec(
                        "UPDATE acc_subjects SET code = ?, name = ?, parent_id = ?, level = ?, "
                        "subject_type = ?, direction = ?, enabled = ? WHERE enterprise_id = ? "
                        "AND id = ?",
                        {code, in.name, newParentId ? db::Value(*newParentId) : db::null(),
                         int64_t(newLevel), in.type, in.direction, int64_t(in.enabled ? 1 : 0), ent,
                         self->id});
                    // Descendants follow: their codes keep the subject's code
                    // as prefix, their levels shift with it, their type is the
                    // subject's.
                    std::vector<int64_t> stack{self->id};
                    std::map<int64_t, std::vector<int64_t>> children;
                    for (const auto& [k, n] : tree)
                        if (n.parentId) children[*n.parentId].push_back(k);
                    while (!stack.empty()) {
                        int64_t n = stack.back();
                        stack.pop_back();
                        for (int64_t ch : children[n]) {
                            stack.push_back(ch);
                            c.exec(
                                "UPDATE acc_subjects SET code = CASE WHEN code LIKE ? ESCAPE '\\' "
                                "THEN ? || SUBSTR(code, ?) ELSE code END, level = level + ?, "
                                "subject_type = ? WHERE enterprise_id = ? AND id = ?",
                                {likeEscape(oldCode) + "%", code, int64_t(oldCode.size() + 1),
                                 int64_t(levelDelta), in.type, ent, ch});
                        }
                    }
                },
                code);
            if (moved) {
                if (self->parentId) refreshLeaf(c, ent, *self->parentId);
                if (newParentId) refreshLeaf(c, ent, *newParentId);
            }
        });
        return http::Response::noContent();
    });

    router.del("/api/v1/finance/accounting/subjects/{id}", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        int64_t id = kit::pathId(req, "id", kNoSubject);
        app.db.transaction([&](db::Connection& c) {
            const int64_t ent = ctx.enterpriseId;
            auto self = findSubject(c, ent, "id = ?", id);
            if (!self) throw HttpError(404, kNoSubject);
            if (!c.query("SELECT 1 FROM acc_subjects WHERE enterprise_id = ? AND parent_id = ? "
                         "LIMIT 1",
                         {ent, id})
                     .empty())
                throw HttpError(409,
                                "科目 " + self->code + " " + self->name + " 有下级科目，不能删除");
            if (hasLines(c, ent, id))
                throw HttpError(
                    409, "科目 " + self->code + " " + self->name + " 已有凭证分录，不能删除");
            if (hasBalances(c, ent, id))
                throw HttpError(409,
                                "科目 " + self->code + " " + self->name + " 已有余额，不能删除");
            c.exec(
                "DELETE FROM acc_subject_period_balances WHERE enterprise_id = ? AND "
                "subject_id = ?",
                {ent, id});
            c.exec("DELETE FROM acc_subjects WHERE enterprise_id = ? AND id = ?", {ent, id});
            if (self->parentId) refreshLeaf(c, ent, *self->parentId);
        });
        return http::Response::noContent();
    });
}

}  // namespace korvex::accounting
