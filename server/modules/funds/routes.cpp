/*
 * Registers the funds module's route groups and holds helpers that several groups share. These
 * check a user's write or review scope and turn a JSON money field into Money.
 */
#include <charconv>

#include "http/body.hpp"
#include "modules/funds/module.hpp"
#include "modules/funds/routes_internal.hpp"
#include "modules/funds/rules.hpp"

namespace korvex::funds {

void registerRoutes(http::Router& router, App& app) {
    registerAccountRoutes(router, app);
    registerJournalRoutes(router, app);
    registerJournalExportRoutes(router, app);
    registerStatisticsRoutes(router, app);
    registerPaymentFormRoutes(router, app);
    registerIntakeRoutes(router, app);
    registerReceiptRoutes(router, app);
}

RequestContext requireWriteOrReview(const http::Request& req, App& app) {
    auto ctx = requireUser(req, app);
    // Either scope is enough. The user is resolved before any scope is checked.
    ctx.requireAnyScope({"finance:review", "finance:write"});
    return ctx;
}

bool mayReview(const RequestContext& ctx) {
    // A platform admin counts as a reviewer without the finance review scope.
    return ctx.hasScope("platform:admin") || ctx.hasScope("finance:review");
}

// The field may be a string, an integer or a double; anything else, such as a boolean or an
// object, is a 400. A missing field and a null are answered with the same 400.
Money amountField(const boost::json::object& body, const char* field, const char* label) {
    using http::HttpError;
    auto v = body.if_contains(field);
    if (!v || v->is_null()) throw HttpError(400, std::string("请输入") + label);
    std::string text;
    if (v->is_string()) {
        text = std::string(v->as_string());
    } else if (v->is_int64()) {
        text = std::to_string(v->as_int64());
    } else if (v->is_uint64()) {
        text = std::to_string(v->as_uint64());
    } else if (v->is_double()) {
        char buf[64];
        // Fixed format with no precision gives the shortest text that reads back to the same
        // double, so 0.1 becomes "0.1", not a long expansion.
        auto [end, ec] =
            std::to_chars(buf, buf + sizeof buf, v->as_double(), std::chars_format::fixed);
        if (ec != std::errc()) throw HttpError(400, std::string(label) + "格式不正确");
        text.assign(buf, end);
    } else {
        throw HttpError(400, std::string(label) + "格式不正确");
    }
    // readAmountText decides what counts as a valid amount, and its error text becomes the 400
    // message.
    auto r = readAmountText(text, label);
    if (!r.amount) throw HttpError(400, r.error);
    return *r.amount;
}

}  // namespace korvex::funds
