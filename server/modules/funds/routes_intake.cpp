// Purchasing (another application) submits its payment requests here
// (payment/intake): read the request with the kit, call the domain, write the
// answer.
#include "common/text.hpp"
#include "http/body.hpp"
#include "kit/answer.hpp"
#include "kit/read.hpp"
#include "kit/rights.hpp"
#include "modules/funds/accounts.hpp"
#include "modules/funds/payments.hpp"
#include "modules/funds/routes_internal.hpp"

namespace korvex::funds {

namespace json = boost::json;
using http::HttpError;

namespace {

// Takes payment requests that purchasing posts to payment/intake and turns them into payment forms
// through intakeForm. A request carrying an externalId that intakeSeen already knows is answered
// at once with that form. Otherwise the header fields and 1 to 200 lines are validated, with
// limitedText, imageAddress and intakeLines throwing 400 on the first bad field. The answer is
// {id, number}, plus duplicate: true when the form already existed. The status is 201 for a new
// form and 200 for a replay.
std::optional<std::string> limitedText(const json::object& o, const char* field, size_t max,
                                       const char* label) {
    auto s = http::trimmedField(o, field);
    if (s && utf8Length(*s) > max)
        throw HttpError(400, std::string(label) + "不能超过 " + std::to_string(max) + " 个字符");
    return s;
}

// Only the absolute http or https form of the address is accepted.
std::optional<std::string> imageAddress(const json::object& o) {
    auto s = http::trimmedField(o, "image");
    if (!s) return std::nullopt;
    if (s->rfind("https://", 0) != 0 && s->rfind("http://", 0) != 0)
        throw HttpError(400, "图片地址必须以 http:// 或 https:// 开头");
    // This limit counts bytes through size(), unlike the character counts used for the text
    // fields.
    if (s->size() > 1000) throw HttpError(400, "图片地址过长");
    return s;
}

std::vector<IntakeLine> intakeLines(const json::object& body) {
    auto linesV = body.if_contains("lines");
    // A missing, non-array or empty lines field is refused, and so is a list of 201 or more lines.
    if (!linesV || !linesV->is_array() || linesV->as_array().empty())
        throw HttpError(400, "请款明细 lines 不能为空");
    if (linesV->as_array().size() > 200) throw HttpError(400, "请款明细最多 200 行");
    std::vector<IntakeLine> lines;
    lines.reserve(linesV->as_array().size());
    for (const auto& v : linesV->as_array()) {
        if (!v.is_object()) throw HttpError(400, "请款明细必须是对象");
        const auto& o = v.as_object();
        IntakeLine l;
        // A line without project gets a fixed default fee-item name. The sku, mname and image
        // fields stay empty when absent. The amount is read by amountField: no negatives and at
        // most two decimals.
        l.project = limitedText(o, "project", 30, "费用项").value_or("采购货款");
        l.sku = limitedText(o, "sku", 64, "SKU");
        l.mname = limitedText(o, "mname", 200, "品名");
        l.image = imageAddress(o);
        l.amount = amountField(o, "amount", "请款金额");
        lines.push_back(std::move(l));
    }
    return lines;
}

json::object intakeJson(const IntakeResult& r) {
    json::object o{{"id", std::to_string(r.id)}, {"number", r.number}};
    // The duplicate key is written only when it is true; a new form carries just id and number.
    if (r.duplicate) o["duplicate"] = true;
    return o;
}

}  // namespace

void registerIntakeRoutes(http::Router& router, App& app) {
    router.post("/api/v1/finance/erp/payment/intake", [&app](http::Request& req) {
        auto ctx = kit::requireRight(req, app, kit::Right::Write);
        auto body = http::bodyObject(req);
        IntakeInput in;
        // externalId is length-checked before the replay lookup. Because a replay returns before
        // purnumber and the lines are read, a repeated post with a broken body still gets the
        // original form.
        in.externalId = limitedText(body, "externalId", 64, "外部单据标识");
        // A request seen before is answered with its form, whatever else it says.
        if (in.externalId)
            if (auto seen = intakeSeen(app.db, ctx.enterpriseId, *in.externalId))
                return http::Response::json(intakeJson(*seen), 200);
        auto purnumber = limitedText(body, "purnumber", 64, "采购单号");
        if (!purnumber) throw HttpError(400, "purnumber 不能为空");
        in.purnumber = *purnumber;
        in.supplierId = limitedText(body, "supplierId", 64, "供应商编号");
        in.supplierName = limitedText(body, "supplierName", 100, "供应商名称");
        in.remark = limitedText(body, "remark", 50, "备注");
        in.currency = http::trimmedField(body, "currency").value_or("CNY");
        // Intake accepts only CNY, which is stricter than the isCurrency check used for accounts
        // and receipts.
        if (in.currency != "CNY") throw HttpError(400, "请款单目前只支持人民币（CNY）");
        in.estimatedPayDate = kit::dateField(body, "estimatedPayDate", "预计付款日期");
        in.methodId = kit::optId(body, "paymethod", kNoMethod);
        in.payAccountId = kit::optId(body, "payacc", kNoPayAccount);
        in.lines = intakeLines(body);
        auto made = kit::take(intakeForm(app.db, ctx.enterpriseId, ctx.userId, in));
        // intakeForm can also report a duplicate that intakeSeen did not catch; that case is
        // answered with 200 instead of 201.
        return http::Response::json(intakeJson(made), made.duplicate ? 200 : 201);
    });
}

}  // namespace korvex::funds
