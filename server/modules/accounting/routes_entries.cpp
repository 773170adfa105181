// Entry lines on their own: list, detail, create, update, delete and the
// export. What a line change may do is the domain's (entries.hpp).
#include "common/local_time.hpp"
#include "common/text.hpp"
#include "common/time.hpp"
#include "export/xlsx.hpp"
#include "kit/answer.hpp"
#include "kit/money_json.hpp"
#include "kit/paging.hpp"
#include "kit/read.hpp"
#include "kit/rights.hpp"
#include "modules/accounting/entries.hpp"
#include "modules/accounting/internal.hpp"
#include "modules/accounting/store.hpp"

namespace korvex::accounting {

namespace {

// The literal "/list" and "/export" suffixes, and the "/{id}" routes, all hang off this base.
const std::string kBase = "/api/v1/finance/accounting/entries";

// Turns an empty optional into JSON null and otherwise wraps the value, so optional subject and
// auxiliary fields always appear in the answer.
template <class T>
json::value orNull(const std::optional<T>& v) {
    return v ? json::value(*v) : json::value(nullptr);
}

// Flattens the line with its voucher's type, number, status and date. lineNo goes out as
// "entryNo", and amounts go through kit::money.
json::object entryJson(const EntryView& e) {
    return json::object{
        {"entryId", e.id},
        {"id", e.id},
        {"voucherId", e.voucherId},
        {"entryNo", e.lineNo},
        {"subjectId", orNull(e.subjectId)},
        {"subjectCode", orNull(e.subjectCode)},
        {"subjectName", orNull(e.subjectName)},
        {"debitAmount", kit::money(e.debit)},
        {"creditAmount", kit::money(e.credit)},
        {"summary", e.summary},
        {"auxiliaryType", orNull(e.auxTypeId)},
        {"auxiliaryId", orNull(e.auxItemId)},
        {"auxiliaryName", orNull(e.auxItemName)},
        {"createdTime", localDateTime(e.createdAt)},
        {"voucherType", e.voucherType},
        {"voucherNo", e.voucherNo},
        {"voucherStatus", e.voucherStatus},
        {"voucherDate", e.voucherDate},
    };
}

// Filters from the query (list) or the body (export): the same names.
EntryFilter filterOf(const std::function<std::optional<std::string>(const char*)>& get) {
    // Both callers pass a getter that returns nullopt for an absent field, so only the fields
    // present set anything. Each parse failure becomes a 400 naming the field.
    EntryFilter f;
    if (auto v = get("voucherId")) f.voucherId = kit::idText(*v, "凭证不存在");
    // parseVoucherNo parses the line number; a value it rejects, such as "0" or "abc" if it takes
    // only positive integers, gives the 400 below.
    if (auto v = get("entryNo")) {
        f.lineNo = parseVoucherNo(*v);
        if (!f.lineNo) throw HttpError(400, "分录序号必须是正整数");
    }
    // Each pair binds a field name to a member pointer, so debit and credit parse the same way.
    // For example, debitAmount "abc" leaves f.debit empty and throws with "debitAmount" in the
    // message.
    for (auto [field, amount] : {std::pair{"debitAmount", &f.debit}, {"creditAmount", &f.credit}}) {
        if (auto v = get(field)) {
            *amount = Money::parse(*v);
            if (!*amount) throw HttpError(400, std::string(field) + " 必须是金额");
        }
    }
    // The summary is taken as given; the getters already trim, and a summary of any length is
    // accepted here.
    f.summary = get("summary");
    if (auto v = get("auxiliaryId")) f.auxItemId = kit::idText(*v, "辅助核算项目不存在");
    if (auto v = get("subjectId")) f.subjectId = kit::idText(*v, "会计科目不存在");
    return f;
}

// The export's filter fields: texts or integers.
std::optional<std::string> exportField(const json::object& body, const char* k) {
    // A string is trimmed and an int64 becomes its decimal text, so voucherId 12 and "12" both
    // give "12". Absent, null or blank values read as none, and other JSON kinds such as bool or
    // double throw a 400.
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
}

// Both create and update use this. voucherId and entryNo are required, and entryNo must lie in
// 1..9999. Absent amounts become zero Money, a summary over 500 bytes is refused, and subject and
// auxiliary ids stay optional.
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
    router.get(kBase + "/list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        // Without paging words the whole list, up to 1000 lines.
        auto paging = kit::readPaging(req, kListPaging);
        auto f = filterOf([&](const char* k) { return trimmedQuery(req, k); });
        // Only the list filters by creation day, read from "createdTime" in the query.
        f.createdOn = kit::dateQuery(req, "createdTime", "创建时间");
        // With paging.all, the read is capped at 1000 rows from offset 0; otherwise it uses the
        // page size and paging.offset().
        auto found = listEntries(app.db, ctx.enterpriseId, f, paging.all ? 1000 : paging.size,
                                 paging.all ? 0 : paging.offset());
        json::array rows;
        rows.reserve(found.entries.size());
        for (const auto& e : found.entries) rows.push_back(entryJson(e));
        return http::Response::json(
            kit::listAnswer(std::move(rows), found.total, kit::ListShape::RowsTotal));
    });

    router.post(kBase + "/export", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = bodyObject(req);
        // The export filters by voucher, line number, summary and subject.
        auto f = filterOf([&](const char* k) -> std::optional<std::string> {
            std::string_view key(k);
            if (key != "voucherId" && key != "entryNo" && key != "summary" && key != "subjectId")
                return std::nullopt;
            return exportField(body, k);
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
        // Labels indexed by voucherStatus 0..4; status 3 takes the fourth label, and any value
        // outside 0..4 gets the unknown-status text.
        static const char* kStatus[] = {"草稿", "待审核", "已审核", "已过账", "已作废"};
        auto text = [](const std::optional<std::string>& t) {
            return t ? xlsx::Cell(*t) : xlsx::Cell();
        };
        // The export reads at most 200000 lines, in voucher order rather than the list's order.
        for (const auto& e : entriesInVoucherOrder(app.db, ctx.enterpriseId, f, 200000)) {
            int64_t st = e.voucherStatus;
            // The voucher label joins type and number with "-", so type "T" and number 7 give
            // "T-7". A voucherDate that fails to parse becomes a default BusinessDate.
            wb.addRow({BusinessDate::parse(e.voucherDate).value_or(BusinessDate()),
                       e.voucherType + "-" + std::to_string(e.voucherNo),
                       std::string(st >= 0 && st <= 4 ? kStatus[st] : "未知状态"), e.lineNo,
                       e.summary, text(e.subjectCode), text(e.subjectName), e.debit, e.credit,
                       text(e.auxItemName), text(e.preparerName)});
        }
        return xlsx::fileResponse(wb.finish(), "entries_" + std::to_string(nowMillis()) + ".xlsx");
    });

    router.get(kBase + "/{id}", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto e = entryView(app.db, ctx.enterpriseId, kit::pathId(req, "id", kNoEntry));
        if (!e) throw HttpError(404, kNoEntry);
        return http::Response::json(json::object{{"data", entryJson(*e)}});
    });

    router.post(kBase, [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        // Create and update pass the user id as well as the enterprise. The answer carries the
        // voucher status that the domain call reports after the save.
        auto saved = kit::take(
            createEntry(app.db, {ctx.enterpriseId, ctx.userId}, readEntry(bodyObject(req))));
        return http::Response::json(json::object{
            {"entryId", saved.id}, {"id", saved.id}, {"voucherStatus", saved.voucherStatus}});
    });

    router.put(kBase, [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = bodyObject(req);
        // The id is read from the body and checked before readEntry validates the rest.
        auto id = kit::optId(body, "entryId", kNoEntry);
        if (!id) throw HttpError(400, "entryId 不能为空");
        auto saved =
            kit::take(updateEntry(app.db, {ctx.enterpriseId, ctx.userId}, *id, readEntry(body)));
        return http::Response::json(json::object{{"voucherStatus", saved.voucherStatus}});
    });

    router.del(kBase + "/{id}", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        // Deletion also passes the user id to the domain call, which decides whether the line may
        // go.
        kit::take(
            deleteEntry(app.db, {ctx.enterpriseId, ctx.userId}, kit::pathId(req, "id", kNoEntry)));
        return http::Response::noContent();
    });
}

}  // namespace korvex::accounting
