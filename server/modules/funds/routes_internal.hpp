// What the funds route files share beyond the server kit: the paging rules
// of the funds lists, the batch id rules of payment forms, the one call that
// takes either of two rights, and the reading of an amount as a user typed it.
// Not for other modules.
#pragma once

#include <boost/json.hpp>

#include "app/app.hpp"
#include "app/context.hpp"
#include "common/decimal.hpp"
#include "kit/paging.hpp"
#include "kit/read.hpp"
#include "modules/funds/journal.hpp"

namespace korvex::funds {

void registerAccountRoutes(http::Router& router, App& app);
void registerJournalRoutes(http::Router& router, App& app);
void registerJournalExportRoutes(http::Router& router, App& app);
void registerStatisticsRoutes(http::Router& router, App& app);
void registerPaymentFormRoutes(http::Router& router, App& app);
void registerIntakeRoutes(http::Router& router, App& app);
void registerReceiptRoutes(http::Router& router, App& app);

// The funds lists: 20 rows a page unless asked, at most 1000; a page or
// size below 1 is refused.
inline constexpr kit::PagingRules kPaging{20, 1000, false, true};

// The batch calls of payment forms: an array of form ids, 404 `notFound` for
// one that cannot exist.
inline kit::IdListRules formIds(const char* notFound) {
    kit::IdListRules r;
    r.notArray = "请求体必须是单据 id 的数组";
    r.empty = "请至少选择一张单据";
    r.tooMany = "一次最多处理 1000 张单据";
    r.badId = notFound;
    r.badIdStatus = 404;
    return r;
}

// Rejecting or voiding a payment form and its remark take the write or the
// review right (403 otherwise).
RequestContext requireWriteOrReview(const http::Request& req, App& app);
// Whether the caller holds the review right.
bool mayReview(const RequestContext& ctx);

// The journal filter of a request body: acc, currency, project, search,
// fromDate, toDate (400 for a currency not on the list or from after to; 404
// for an id that cannot exist).
JournalQuery journalQuery(const boost::json::object& body);

// An amount field read by the user-typing rules: "," grouping allowed, at
// most two decimals, never negative (400 with the reason). Stricter than
// kit::moneyField, which rounds extra decimals and takes negatives.
Money amountField(const boost::json::object& body, const char* field, const char* label);

}  // namespace korvex::funds
