// Entry lines on their own: list, detail, create, update, delete and the
// export. A line belongs to a voucher and follows its rules: only lines of
// draft or pending vouchers in open periods change, the voucher's totals are
// recomputed in the same transaction, and a pending voucher that no longer
// balances goes back to draft (recorded in its audit trail).
#include <ctime>

#include "common/local_time.hpp"
#include "common/text.hpp"
#include "common/time.hpp"
#include "export/xlsx.hpp"
#include "kit/answer.hpp"
#include "kit/columns.hpp"
#include "kit/money_json.hpp"
#include "kit/read.hpp"
#include "kit/rights.hpp"
#include "kit/sql.hpp"
#include "modules/accounting/entries.hpp"
#include "modules/accounting/internal.hpp"
#include "modules/accounting/store.hpp"

namespace korvex::accounting {

namespace {

constexpr const char* kSelect =
    "SELECT l.id, l.voucher_id, l.line_no, l.subject_id, s.code, s.name, l.debit, l.credit, "
    "l.summary, ai.type_id, l.aux_item_id, ai.item_name, v.created_at, v.voucher_type, "
    "v.voucher_no, v.status, v.voucher_date, pu.display_name FROM acc_voucher_lines l JOIN "
    "acc_vouchers v ON v.id = l.voucher_id AND v.enterprise_id = l.enterprise_id LEFT JOIN "
    "acc_subjects s ON s.id = l.subject_id AND s.enterprise_id = l.enterprise_id LEFT JOIN "
    "acc_aux_items ai ON ai.id = l.aux_item_id AND ai.enterprise_id = l.enterprise_id LEFT JOIN "
    "users pu ON pu.id = v.preparer_id";

json::object entryJson(const db::Row& r) {
    return json::object{
        {"entryId", r.getInt(0)},
        {"id", r.getInt(0)},
        {"voucherId", r.getInt(1)},
        {"entryNo", r.getInt(2)},
        {"subjectId", kit::nullableInt(r, 3)},
        {"subjectCode", kit::nullableText(r, 4)},
        {"subjectName", kit::nullableText(r, 5)},
        {"debitAmount", kit::money(moneyAt(r, 6))},
        {"creditAmount", kit::money(moneyAt(r, 7))},
        {"summary", r.getString(8)},
        {"auxiliaryType", kit::nullableInt(r, 9)},
        {"auxiliaryId", kit::nullableInt(r, 10)},
        {"auxiliaryName", kit::nullableText(r, 11)},
        {"createdTime", localDateTime(r.getInt(12))},
        {"voucherType", r.getString(13)},
        {"voucherNo", r.getInt(14)},
        {"voucherStatus", r.getInt(15)},
        {"voucherDate", r.getString(16)},
    };
}

struct Filter {
    std::string where = " WHERE l.enterprise_id = ?";
    std::vector<db::Value> params;
};

// Filters from the query (list) or the body (export): the same names.
Filter filterOf(int64_t ent, const std::function<std::optional<std::string>(const char*)>& get) {
    Filter f;
    f.params.push_back(ent);
    if (auto v = get("voucherId")) {
        f.where += " AND l.voucher_id = ?";
        f.params.push_back(kit::idText(*v, "凭证不存在"));
    }
    if (auto v = get("entryNo")) {
        auto n = parseVoucherNo(*v);
        if (!n) throw HttpError(400, "分录序号必须是正整数");
        f.where += " AND l.line_no = ?";
        f.params.push_back(*n);
    }
    for (auto [field, column] :
         {std::pair{"debitAmount", "l.debit"}, std::pair{"creditAmount", "l.credit"}}) {
        if (auto v = get(field)) {
            auto m = Money::parse(*v);
            if (!m) throw HttpError(400, std::string(field) + " 必须是金额");
            f.where += std::string(" AND ") + column + " = ?";
            f.params.push_back(cents(*m));
        }
    }
    if (auto v = get("summary")) {
        f.where += " AND l.summary LIKE ? ESCAPE '\\'";
        f.params.push_back(likeContains(*v));
    }
    if (auto v = get("auxiliaryId")) {
        f.where += " AND l.aux_item_id = ?";
        f.params.push_back(kit::idText(*v, "辅助核算项目不存在"));
    }
    if (auto v = get("subjectId")) {
        f.where +=
            " AND l.subject_id IN (SELECT d.id FROM acc_subjects d JOIN acc_subjects a ON "
            "a.enterprise_id = d.enterprise_id AND d.code LIKE a.code || '%' WHERE "
            "a.enterprise_id = ? AND a.id = ?)";
        f.params.push_back(ent);
        f.params.push_back(kit::idText(*v, "会计科目不存在"));
    }
    if (auto v = get("createdTime")) {
        auto d = BusinessDate::parse(v->substr(0, 10));
        if (!d) throw HttpError(400, "创建时间格式无效，应为 YYYY-MM-DD");
        f.where +=
            " AND l.voucher_id IN (SELECT id FROM acc_vouchers WHERE enterprise_id = ? AND "
            "created_at >= ? AND created_at < ?)";
        f.params.push_back(ent);
        f.params.push_back(localMidnight(*d));
        f.params.push_back(localMidnight(d->plusDays(1)));
    }
    return f;
}

EntryInput readEntry(const json::object& body) {
    EntryInput in;
    auto vid = kit::optId(body, "voucherId", "凭证不存在");
    if (!vid) throw HttpError(400, "关联的凭证ID不能为空");
    in.voucherId = *vid;
    auto no = http::optInt(body, "entryNo");
    if (!no) throw HttpError(400, "分录序号不能为空");
    if (*no < 1 || *no > 9999) throw HttpError(400, "分录序号必须是 1 至 9999 的整数");
    in.entryNo = *no;
    in.subjectId = kit::optId(body, "subjectId", "会计科目不存在");
    in.debit = kit::moneyField(body, "debitAmount", "借方金额").value_or(Money());
    in.credit = kit::moneyField(body, "creditAmount", "贷方金额").value_or(Money());
    in.summary = trim(http::optString(body, "summary").value_or(""));
    if (in.summary.size() > 500) throw HttpError(400, "摘要过长");
    in.auxTypeId = kit::optId(body, "auxiliaryType", "辅助核算类别不存在");
    in.auxItemId = kit::optId(body, "auxiliaryId", "辅助核算项目不存在");
    return in;
}

}  // namespace

void registerEntryRoutes(http::Router& router, App& app) {
    router.get("/api/v1/finance/accounting/entries/list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto paging = kit::readPaging(req, kListPaging);
        auto f = filterOf(ctx.enterpriseId, [&](const char* k) { return trimmedQuery(req, k); });
        json::array rows;
        int64_t total = 0;
        app.db.withConnection([&](db::Connection& c) {
            // Unfiltered, the total is kept with the vouchers.
            total = c.query(f.params.size() == 1
                                ? std::string("SELECT COALESCE(SUM(lines), 0) FROM "
                                              "acc_voucher_counts WHERE enterprise_id = ?")
                                : "SELECT COUNT(*) FROM acc_voucher_lines l" + f.where,
                            f.params)
                        .rows[0]
                        .getInt(0);
            std::string sql = std::string(kSelect) + f.where + " ORDER BY l.id DESC";
            auto params = f.params;
            sql += " LIMIT ? OFFSET ?";
            params.push_back(paging.all ? 1000 : paging.size);
            params.push_back(paging.all ? 0 : paging.offset());
            for (const auto& r : c.query(sql, params).rows) rows.push_back(entryJson(r));
        });
        return http::Response::json(
            kit::listAnswer(std::move(rows), total, kit::ListShape::RowsTotal));
    });

    router.post("/api/v1/finance/accounting/entries/export", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = bodyObject(req);
        auto f = filterOf(ctx.enterpriseId, [&](const char* k) -> std::optional<std::string> {
            if (std::string(k) != "voucherId" && std::string(k) != "entryNo" &&
                std::string(k) != "summary" && std::string(k) != "subjectId")
                return std::nullopt;
            auto v = body.if_contains(k);
            if (!v || v->is_null()) return std::nullopt;
            std::string s;
            if (v->is_string())
                s = trim(v->as_string());
            else if (v->is_int64())
                s = std::to_string(v->as_int64());
            else
                throw HttpError(400, std::string(k) + " 格式无效");
            if (s.empty()) return std::nullopt;
            return s;
        });
        xlsx::Workbook wb({{"凭证日期", xlsx::ColumnType::Date},
                           {"凭证字号", xlsx::ColumnType::Text},
                           {"凭证状态", xlsx::ColumnType::Text},
                           {"分录序号", xlsx::ColumnType::Integer},
                           {"摘要", xlsx::ColumnType::Text, 30},
                           {"科目编码", xlsx::ColumnType::Text},
                           {"会计科目", xlsx::ColumnType::Text, 20},
                           {"借方金额", xlsx::ColumnType::Money},
                           {"贷方金额", xlsx::ColumnType::Money},
                           {"辅助核算", xlsx::ColumnType::Text},
                           {"制单人", xlsx::ColumnType::Text}},
                          "凭证分录");
        static const char* kStatus[] = {"草稿", "待审核", "已审核", "已过账", "已作废"};
        app.db.withConnection([&](db::Connection& c) {
            auto r = c.query(std::string(kSelect) + f.where +
                                 " ORDER BY v.voucher_date, v.voucher_type, v.voucher_no, "
                                 "l.line_no LIMIT 200000",
                             f.params);
            for (const auto& row : r.rows) {
                int64_t st = row.getInt(15);
                wb.addRow(
                    {BusinessDate::parse(row.getString(16)).value_or(BusinessDate()),
                     row.getString(13) + "-" + std::to_string(row.getInt(14)),
                     std::string(st >= 0 && st <= 4 ? kStatus[st] : "未知状态"), row.getInt(2),
                     row.getString(8), row.isNull(4) ? xlsx::Cell() : xlsx::Cell(row.getString(4)),
                     row.isNull(5) ? xlsx::Cell() : xlsx::Cell(row.getString(5)), moneyAt(row, 6),
                     moneyAt(row, 7), row.isNull(11) ? xlsx::Cell() : xlsx::Cell(row.getString(11)),
                     row.isNull(17) ? xlsx::Cell() : xlsx::Cell(row.getString(17))});
            }
        });
        return xlsx::fileResponse(wb.finish(), "entries_" + std::to_string(nowMillis()) + ".xlsx");
    });

    router.get("/api/v1/finance/accounting/entries/{id}", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        int64_t id = kit::pathId(req, "id", kNoEntry);
        auto r = app.db.query(std::string(kSelect) + " WHERE l.enterprise_id = ? AND l.id = ?",
                              {ctx.enterpriseId, id});
        if (r.empty()) throw HttpError(404, kNoEntry);
        return http::Response::json(json::object{{"data", entryJson(r.rows[0])}});
    });

    router.post("/api/v1/finance/accounting/entries", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto saved = kit::take(
            createEntry(app.db, {ctx.enterpriseId, ctx.userId}, readEntry(bodyObject(req))));
        return http::Response::json(json::object{
            {"entryId", saved.id}, {"id", saved.id}, {"voucherStatus", saved.voucherStatus}});
    });

    router.put("/api/v1/finance/accounting/entries", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = bodyObject(req);
        auto id = kit::optId(body, "entryId", kNoEntry);
        if (!id) throw HttpError(400, "entryId 不能为空");
        auto saved =
            kit::take(updateEntry(app.db, {ctx.enterpriseId, ctx.userId}, *id, readEntry(body)));
        return http::Response::json(json::object{{"voucherStatus", saved.voucherStatus}});
    });

    router.del("/api/v1/finance/accounting/entries/{id}", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        kit::take(
            deleteEntry(app.db, {ctx.enterpriseId, ctx.userId}, kit::pathId(req, "id", kNoEntry)));
        return http::Response::noContent();
    });
}

}  // namespace korvex::accounting
