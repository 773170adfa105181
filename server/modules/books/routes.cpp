// Books and financial reports over the accounting module's posted figures:
// the ledgers, the subject balances, report templates and report generation.
#include "modules/books/routes.hpp"

#include "common/text.hpp"
#include "http/request.hpp"
#include "modules/books/module.hpp"

namespace korvex::books {

void registerRoutes(http::Router& router, App& app) {
    registerLedgerRoutes(router, app);
    registerBalanceRoutes(router, app);
    registerTemplateRoutes(router, app);
    registerReportRoutes(router, app);
}

std::optional<bool> flagField(const boost::json::object& body, const char* field) {
    auto v = body.if_contains(field);
    if (!v || v->is_null()) return std::nullopt;
    if (v->is_bool()) return v->as_bool();
    if (v->is_int64()) return v->as_int64() != 0;
    if (v->is_string()) {
        auto s = trim(v->as_string());
        if (s.empty()) return std::nullopt;
        if (s == "1" || s == "true") return true;
        if (s == "0" || s == "false") return false;
    }
    throw http::HttpError(400, std::string(field) + " 只能是 1 或 0");
}

}  // namespace korvex::books
