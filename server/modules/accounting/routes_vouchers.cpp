// Voucher routes that change vouchers: create, update, the next number, the
// batch status changes, the red-ink reversal and delete.
#include "common/text.hpp"
#include "http/body.hpp"
#include "kit/answer.hpp"
#include "kit/read.hpp"
#include "kit/rights.hpp"
#include "modules/accounting/internal.hpp"
#include "modules/accounting/vouchers.hpp"

namespace korvex::accounting {

namespace {

namespace json = boost::json;
using http::HttpError;

// The same prefix as the read routes; these handlers add create, edit, numbering, batch status
// changes, reversal and delete.
const std::string kBase = "/api/v1/finance/accounting/vouchers";

// An absent or blank field defaults to 记. Any text outside the four types accepted by
// validVoucherType gets 400.
std::string voucherType(const json::object& body) {
    std::string type = http::trimmedField(body, "voucherType").value_or("记");
    if (!validVoucherType(type)) throw HttpError(400, "凭证字无效，只能是 记、收、付、转");
    return type;
}

// Only the first ten characters are parsed, so a full timestamp still works. An absent field
// yields nullopt and the caller picks the default: today for numbering and reversal, an error for
// saving.
std::optional<BusinessDate> voucherDate(const json::object& body) {
    auto d = http::trimmedField(body, "voucherDate");
    if (!d) return std::nullopt;
    auto parsed = BusinessDate::parse(d->substr(0, 10));
    if (!parsed) throw HttpError(400, "凭证日期格式无效，应为 YYYY-MM-DD");
    return parsed;
}

// Fields are checked in order and the first failure throws 400. The voucher number is optional
// here; the store receives none when it is absent.
VoucherInput readVoucher(const json::object& body) {
    VoucherInput in;
    in.type = voucherType(body);
    if (auto no = http::trimmedField(body, "voucherNo")) {
        in.no = parseVoucherNo(*no);
        if (!in.no) throw HttpError(400, "凭证号必须是 1 至 999999 的整数");
    }
    auto date = voucherDate(body);
    if (!date) throw HttpError(400, "凭证日期不能为空");
    in.date = *date;
    auto status = http::optInt(body, "voucherStatus");
    // Saving may only leave a voucher as a draft or pending; the later states come only through
    // the batch actions. An absent status means draft.
    if (status && *status != kDraft && *status != kPending)
        throw HttpError(400, "保存时凭证状态只能是草稿或待审核");
    in.status = status ? int(*status) : kDraft;
    if (auto a = http::optInt(body, "attachmentCount")) {
        if (*a < 0 || *a > 9999) throw HttpError(400, "附件数量无效");
        in.attachments = *a;
    }
    in.remark = http::trimmedField(body, "remark").value_or("");
    in.originalDocNo = http::trimmedField(body, "originalDocNo").value_or("");
    in.summary = http::trimmedField(body, "summary").value_or("");
    // All three lengths are checked together and counted in bytes, so any one that is too long
    // gives the same combined message.
    if (in.remark.size() > 1000 || in.originalDocNo.size() > 100 || in.summary.size() > 500)
        throw HttpError(400, "备注、摘要或原单据编号过长");
    auto entries = body.if_contains("entries");
    // An absent or null entries field leaves lines empty; this function does not enforce a minimum
    // line count.
    if (entries && !entries->is_null()) {
        if (!entries->is_array()) throw HttpError(400, "entries 必须是数组");
        // The count is checked before any item is read, so an oversized array is refused without
        // parsing its lines.
        if (entries->as_array().size() > kMaxVoucherLines)
            throw HttpError(400, "一张凭证最多 500 条分录");
        size_t i = 0;
        for (const auto& e : entries->as_array()) {
            ++i;
            if (!e.is_object()) throw HttpError(400, "entries 的每一项必须是对象");
            const auto& o = e.as_object();
            // Labels count from 1, so the third item's errors read "第 3 行".
            std::string label = "第 " + std::to_string(i) + " 行";
            LineInput l;
            l.entryId = kit::optId(o, "entryId", "分录不存在");
            l.summary = trim(http::optString(o, "summary").value_or(""));
            if (l.summary.size() > 500) throw HttpError(400, label + "的摘要过长");
            l.subjectId = kit::optId(o, "subjectId", "会计科目不存在");
            // A missing amount becomes a zero Money. Sign and balance rules are not applied here.
            l.debit =
                kit::moneyField(o, "debitAmount", (label + "的借方金额").c_str()).value_or(Money());
            l.credit = kit::moneyField(o, "creditAmount", (label + "的贷方金额").c_str())
                           .value_or(Money());
            l.auxItemId = kit::optId(o, "auxiliaryId", "辅助核算项目不存在");
            in.lines.push_back(l);
        }
    }
    // If no voucher summary was given, the first non-empty line summary is used. For example, line
    // summaries "", "A", "B" give "A".
    if (in.summary.empty())
        for (const auto& l : in.lines)
            if (!l.summary.empty()) {
                in.summary = l.summary;
                break;
            }
    return in;
}

// Create, update and reverse all answer in this same shape, so the client reads the number and
// period the same way each time.
http::Response savedAnswer(const SavedVoucher& s) {
    return http::Response::json(json::object{{"voucherId", s.id},
                                             {"id", s.id},
                                             {"voucherNo", s.no},
                                             {"voucherType", s.type},
                                             {"periodCode", s.periodCode}});
}

Actor actorOf(const RequestContext& ctx) {
    return {ctx.enterpriseId, ctx.userId};
}

}  // namespace

// nextVoucherNumber is a POST that only needs the Read right. Its date defaults to today when none
// is sent.
void registerVoucherRoutes(http::Router& router, App& app) {
    router.post(kBase + "/nextVoucherNo", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Read);
        auto body = http::bodyObject(req);
        std::string type = voucherType(body);
        BusinessDate date = voucherDate(body).value_or(todayLocal());
        auto next = kit::take(nextVoucherNumber(app.db, ctx.enterpriseId, type, date));
        return http::Response::json(json::object{{"voucherNo", std::to_string(next.no)},
                                                 {"voucherType", type},
                                                 {"periodCode", next.periodCode}});
    });

    router.post(kBase, [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto in = readVoucher(http::bodyObject(req));
        // std::nullopt as the id makes saveVoucher create a new voucher; the PUT route passes the
        // body's voucherId instead.
        return savedAnswer(kit::take(saveVoucher(app.db, actorOf(ctx), in, std::nullopt)));
    });

    router.put(kBase, [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = http::bodyObject(req);
        auto id = kit::optId(body, "voucherId", kNoVoucher);
        if (!id) throw HttpError(400, "voucherId 不能为空");
        auto in = readVoucher(body);
        return savedAnswer(kit::take(saveVoucher(app.db, actorOf(ctx), in, id)));
    });

    // Each entry links a path to a status action and the right it needs. All five routes share one
    // handler body.
    struct Batch {
        const char* path;
        VoucherAction action;
        kit::Right right;
    };
    const kit::IdListRules ids{.max = 5000,
                               .notArray = "请求体必须是凭证 ID 的数组",
                               .empty = "请选择凭证",
                               .tooMany = "一次最多处理 5000 张凭证",
                               .badId = "凭证 ID 无效"};
    // Review, unreview, post and unpost need the Review right, while void needs only Write.
    for (const auto& b : {Batch{"approve", VoucherAction::Review, kit::Right::Review},
                          Batch{"unapprove", VoucherAction::Unreview, kit::Right::Review},
                          Batch{"passVouchers", VoucherAction::Post, kit::Right::Review},
                          Batch{"unpassVouchers", VoucherAction::Unpost, kit::Right::Review},
                          Batch{"void", VoucherAction::Void, kit::Right::Write}}) {
        // b and ids are captured by value because the initializer list and the local ids rules are
        // gone once registration returns.
        router.post(kBase + "/" + b.path, [&app, b, ids](http::Request& req) {
            auto ctx = kit::requireRight(req, app, b.right);
            auto chosen = kit::idList(req.jsonBody(), ids);
            kit::take(changeVoucherStatus(app.db, actorOf(ctx), chosen, b.action));
            // The count is the number of ids sent, not a figure returned by changeVoucherStatus.
            return http::Response::json(json::object{{"count", int64_t(chosen.size())}});
        });
    }

    router.post(kBase + "/{id}/reverse", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        int64_t id = kit::pathId(req, "id", kNoVoucher);
        // The reversal date defaults to today when the body carries no voucherDate.
        BusinessDate date = voucherDate(http::bodyObject(req)).value_or(todayLocal());
        return savedAnswer(kit::take(reverseVoucher(app.db, actorOf(ctx), id, date)));
    });

    router.del(kBase + "/{id}", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        int64_t id = kit::pathId(req, "id", kNoVoucher);
        kit::take(deleteVoucher(app.db, actorOf(ctx), id));
        return http::Response::noContent();
    });
}

}  // namespace korvex::accounting
