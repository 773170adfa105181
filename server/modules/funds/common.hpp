// What the funds routes share beyond the server kit: the rights' scope
// names for the calls that accept either of two rights, the paging of the
// "finance/erp/" lists, the batch id list rules, and the reading of an amount
// as a user typed it.
#pragma once

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/context.hpp"
#include "common/business_date.hpp"
#include "common/decimal.hpp"
#include "common/local_time.hpp"
#include "common/refusal.hpp"
#include "common/text.hpp"
#include "http/body.hpp"
#include "kit/answer.hpp"
#include "kit/money_json.hpp"
#include "kit/paging.hpp"
#include "kit/read.hpp"
#include "kit/rights.hpp"
#include "modules/funds/rules.hpp"

namespace korvex::funds {

namespace json = boost::json;
using http::bodyObject;
using http::HttpError;
using http::trimmedField;
using http::trimmedQuery;

// Scope names, for the calls that take one of two rights (reject or void a
// payment form; its remark).
inline constexpr const char* kWrite = "finance:write";
inline constexpr const char* kReview = "finance:review";

// The funds lists: 20 rows a page unless asked, at most 1000; a page or
// size below 1 is refused.
inline constexpr kit::PagingRules kPaging{20, 1000, false, true};

inline json::value listAnswer(json::array records, int64_t total) {
    return kit::listAnswer(std::move(records), total, kit::ListShape::RecordsTotal);
}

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

// An amount field read by the user-typing rules: "," grouping allowed, at
// most two decimals, never negative (400 with the reason).
Money amountField(const json::object& body, const char* field, const char* label);

inline Money cents(int64_t units) {
    return Money::fromUnits(units);
}

}  // namespace korvex::funds
