// Voucher routes that read: the list (vouchers paged, with their lines), the
// detail and the audit trail.
#include "common/local_time.hpp"
#include "http/body.hpp"
#include "kit/money_json.hpp"
#include "kit/paging.hpp"
#include "kit/read.hpp"
#include "kit/rights.hpp"
#include "modules/accounting/internal.hpp"
#include "modules/accounting/store.hpp"
#include "modules/accounting/vouchers.hpp"

namespace korvex::accounting {

namespace {

namespace json = boost::json;
using http::HttpError;

// List, audit and detail routes share this prefix; the audit route is /{id}/audit and the detail
// route is /{id}.
const std::string kBase = "/api/v1/finance/accounting/vouchers";

// Absent optional fields become JSON null, so every key is always present.
template <class T>
json::value orNull(const std::optional<T>& v) {
    return v ? json::value(*v) : json::value(nullptr);
}

// Reviewed and posted times are optional; when absent they become null, otherwise local date-time
// text.
json::value timeOrNull(const std::optional<int64_t>& millis) {
    return millis ? json::value(localDateTime(*millis)) : json::value(nullptr);
}

// Amounts go through kit::money. Subject and auxiliary fields are null when a line has none, for
// example a line without a chosen subject.
json::object lineJson(const LineView& l) {
    return json::object{
        {"entryId", l.entryId},
        {"entryNo", l.entryNo},
        {"summary", l.summary},
        {"subjectId", orNull(l.subjectId)},
        {"subjectCode", orNull(l.subjectCode)},
        {"subjectName", orNull(l.subjectName)},
        {"debitAmount", kit::money(l.debit)},
        {"creditAmount", kit::money(l.credit)},
        {"auxiliaryId", orNull(l.auxItemId)},
        {"auxiliaryType", orNull(l.auxTypeId)},
        {"auxiliaryName", orNull(l.auxItemName)},
    };
}

// Lines are emitted in the order held in v.lines. totalAmount repeats debitTotal, and for a
// balanced voucher it also equals creditTotal.
json::object voucherJson(const VoucherView& v) {
    json::array lines;
    for (const auto& l : v.lines) lines.push_back(lineJson(l));
    return json::object{
        {"voucherId", v.id},
        {"id", v.id},
        {"voucherType", v.type},
        {"voucherNo", v.no},
        {"voucherDate", v.date},
        {"voucherStatus", v.status},
        {"attachmentCount", v.attachments},
        {"originalDocNo", v.originalDocNo},
        {"preparerBy", orNull(v.preparerName)},
        {"auditorBy", orNull(v.reviewerName)},
        {"remark", v.remark},
        {"createdTime", localDateTime(v.createdAt)},
        {"periodId", v.periodId},
        {"periodCode", v.periodCode},
        {"debitTotal", kit::money(v.debitTotal)},
        {"creditTotal", kit::money(v.creditTotal)},
        {"totalAmount", kit::money(v.debitTotal)},
        {"summary", v.summary},
        {"posterBy", orNull(v.posterName)},
        {"reviewedTime", timeOrNull(v.reviewedAt)},
        {"postedTime", timeOrNull(v.postedAt)},
        {"reversalOfId", orNull(v.reversalOfId)},
        {"preparerId", v.preparerId},
        {"entries", std::move(lines)},
    };
}

// "YYYY-MM" (or a full date) -> the first day; end=true: the day after the
// month (exclusive bound) for a month, the day after for a date.
std::optional<std::string> monthBound(const http::Request& req, const char* field, bool end) {
    // A missing or blank parameter returns nullopt, which leaves that side of the date filter
    // open.
    auto text = http::trimmedQuery(req, field);
    if (!text) return std::nullopt;
    // Only a seven-character text is taken as a month. Any other length goes to the date path
    // below, which parses the first ten characters, so a trailing time part is ignored.
    if (text->size() == 7) {
        auto d = BusinessDate::parse(*text + "-01");
        if (!d) throw HttpError(400, std::string(field) + " 格式应为 YYYY-MM");
        if (!end) return d->toString();
        // For example, a 31-day month as the end bound: day 1 plus 31 days lands on day 1 of the
        // following month, giving an exclusive upper bound.
        return d->plusDays(daysInMonth(d->year(), d->month())).toString();
    }
    auto d = BusinessDate::parse(text->substr(0, 10));
    if (!d) throw HttpError(400, std::string(field) + " 格式应为 YYYY-MM");
    return end ? d->plusDays(1).toString() : d->toString();
}

// Every field is optional. A voucher number must pass parseVoucherNo (1 to 999999) or the request
// fails with 400.
VoucherFilter filterOf(const http::Request& req) {
    VoucherFilter f;
    if (auto no = http::trimmedQuery(req, "voucherNo")) {
        f.number = parseVoucherNo(*no);
        if (!f.number) throw HttpError(400, "凭证号必须是整数");
    }
    f.type = http::trimmedQuery(req, "voucherType");
    // The status number is passed on as given; this function does not check its range.
    f.status = kit::queryInt(req, "voucherStatus");
    // The start is an inclusive first day and the end an exclusive next day, so a start and end of
    // the same month covers exactly that month.
    f.from = monthBound(req, "voucherDateStart", false);
    f.to = monthBound(req, "voucherDateEnd", true);
    f.preparer = http::trimmedQuery(req, "preparerBy");
    f.summary = http::trimmedQuery(req, "summary");
    // When kit::positiveId yields nothing, the answer is 404, the same as for an unknown subject,
    // not 400.
    if (auto s = http::trimmedQuery(req, "subjectId")) {
        f.subjectId = kit::positiveId(*s);
        if (!f.subjectId) throw HttpError(404, "会计科目不存在");
    }
    return f;
}

}  // namespace

void registerVoucherListRoutes(http::Router& router, App& app) {
    // The paged answer carries found.total, which can be larger than the number of rows on one
    // page.
    router.get(kBase + "/list", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        // Without paging words the whole list, up to 1000 vouchers.
        auto page = kit::readPaging(req, {.defaultSize = 10, .wholeListWhenAbsent = true});
        // In whole-list mode the limit is 1000 and the offset is 0, so vouchers beyond the first
        // 1000 are not returned.
        auto found = listVouchers(app.db, ctx.enterpriseId, filterOf(req),
                                  page.all ? 1000 : page.size, page.all ? 0 : page.offset());
        json::array rows;
        for (const auto& v : found.vouchers) rows.push_back(voucherJson(v));
        return http::Response::json(
            kit::listAnswer(std::move(rows), found.total, kit::ListShape::RowsTotal));
    });

    router.get(kBase + "/{id}/audit", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        int64_t id = kit::pathId(req, "id", kNoVoucher);
        auto trail = voucherAudit(app.db, ctx.enterpriseId, id);
        // An empty trail is treated as an unknown voucher, so a voucher with no audit rows also
        // answers 404.
        if (trail.empty()) throw HttpError(404, kNoVoucher);
        json::array rows;
        for (const auto& a : trail)
            rows.push_back(json::object{
                {"action", a.action},
                {"fromStatus", orNull(a.fromStatus)},
                {"toStatus", orNull(a.toStatus)},
                {"userName", orNull(a.userName)},
                {"time", localDateTime(a.at)},
                {"note", a.note},
            });
        // Audit rows are emitted in the order voucherAudit returns them.
        return http::Response::json(json::object{{"rows", std::move(rows)}});
    });

    router.get(kBase + "/{id}", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        int64_t id = kit::pathId(req, "id", kNoVoucher);
        auto v = voucherView(app.db, ctx.enterpriseId, id);
        if (!v) throw HttpError(404, kNoVoucher);
        // The detail is returned unwrapped, as the bare voucher object.
        return http::Response::json(voucherJson(*v));
    });
}

}  // namespace korvex::accounting
