// Helpers shared by the funds routes: ids, request fields, rights, output of
// amounts and dates.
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
#include "common/text.hpp"
#include "http/body.hpp"
#include "modules/funds/rules.hpp"

namespace korvex::funds {

namespace json = boost::json;
using http::bodyObject;
using http::HttpError;
using http::trimmedField;
using http::trimmedQuery;

// Rights: reading, booking and editing, reviewing.
inline constexpr const char* kRead = "finance:read";
inline constexpr const char* kWrite = "finance:write";
inline constexpr const char* kReview = "finance:review";

RequestContext reader(const http::Request& req, App& app);
RequestContext writer(const http::Request& req, App& app);
RequestContext reviewer(const http::Request& req, App& app);

// A positive id from a JSON value (number or numeric text); 404 with
// `notFound` otherwise, since an id that cannot exist names nothing.
int64_t idOf(const json::value& v, const char* notFound);
int64_t idField(const json::object& body, const char* field, const char* notFound);
std::optional<int64_t> optIdField(const json::object& body, const char* field,
                                  const char* notFound);
int64_t idQuery(const http::Request& req, const char* field, const char* notFound);
// A JSON array of ids (the batch calls); 400 when empty or not an array.
std::vector<int64_t> idArray(const json::value& v, const char* notFound);

// An amount field read by the user-typing rules (400 with the reason).
Money amountField(const json::object& body, const char* field, const char* label);

// A date filter field ("YYYY-MM-DD", also the date of a date-time); 400 if unreadable.
std::optional<BusinessDate> dateField(const json::object& body, const char* field);

// Money as a numeric text with two decimals ("1234.50"): exact on the wire.
inline json::value moneyText(Money m) {
    return json::value(m.toString());
}
inline json::value moneyNumber(Money m) {
    return json::value(m.toDouble());
}
inline Money cents(int64_t units) {
    return Money::fromUnits(units);
}

// Paging of the "finance/erp/" lists: page/limit, also currentpage/pagesize
// and page/pageSize. The page counts from 1; the size is capped at 1000.
struct Paging {
    int64_t page = 1;
    int64_t size = 20;
    int64_t offset() const { return (page - 1) * size; }
};
Paging readPaging(const json::object& body, int64_t defaultSize = 20);

json::object listResult(json::array records, int64_t total);

}  // namespace korvex::funds
