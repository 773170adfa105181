// Reading ids, integers, dates and amounts out of a request. Each reader
// refuses with a status and a message that names the field or the thing:
// an id that cannot exist names nothing (404 with the caller's message), a
// field of the wrong form is a 400.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/business_date.hpp"
#include "common/decimal.hpp"
#include "http/request.hpp"

namespace korvex::kit {

namespace json = boost::json;

// ---- Ids -------------------------------------------------------------------

// A positive integer written in plain digits, or nullopt.
std::optional<int64_t> positiveId(std::string_view text);

// A text (a query parameter, a filter field) as an id; 404 otherwise.
int64_t idText(std::string_view text, const char* notFound);
// The path parameter `name` of the matched route as an id; 404 otherwise.
int64_t pathId(const http::Request& req, const char* name, const char* notFound);
// A JSON number or numeric text (blanks trimmed) as an id; 404 otherwise.
int64_t idOf(const json::value& v, const char* notFound);
// Missing, null or blank: nullopt; present but no id: 404.
std::optional<int64_t> optId(const json::object& body, const char* field, const char* notFound);
// As optId, but 400 "<field> 不能为空" when missing.
int64_t idField(const json::object& body, const char* field, const char* notFound);
// A query parameter as an id: 400 when missing, 404 when no id.
int64_t idQuery(const http::Request& req, const char* field, const char* notFound);

// The batch calls' list of ids: a bare JSON array, or {"ids": [...]}.
// Duplicates are dropped, the order kept.
struct IdListRules {
    size_t max = 1000;
    const char* notArray = "请求体必须是 ID 的数组";  // 400
    const char* empty = "请至少选择一条";             // 400
    const char* tooMany = "一次最多处理 1000 条";     // 400
    const char* badId = "ID 无效";                    // an element that is no id
    unsigned badIdStatus = 400;
};
std::vector<int64_t> idList(const json::value& v, const IdListRules& rules);

// ---- Integers --------------------------------------------------------------

// A query parameter as an integer; nullopt when missing or blank, 400
// "<field> 必须是整数" otherwise. (Body fields: http::optInt.)
std::optional<int64_t> queryInt(const http::Request& req, const char* field);

// ---- Dates -----------------------------------------------------------------

// "YYYY-MM-DD", also the date of a date-time ("YYYY-MM-DD HH:MM:SS",
// "YYYY-MM-DDTHH:MM..."); leading blanks are ignored.
std::optional<BusinessDate> dateOf(std::string_view text);
// Missing or blank: nullopt; unreadable: 400 "<label>格式应为 YYYY-MM-DD".
std::optional<BusinessDate> dateField(const json::object& body, const char* field,
                                      const char* label);
std::optional<BusinessDate> dateQuery(const http::Request& req, const char* field,
                                      const char* label);

// ---- Amounts ---------------------------------------------------------------

// An amount as a JSON number or numeric text, read exactly as written
// (extra decimals round half away from zero). Missing, null or blank:
// nullopt; anything else unreadable: 400 "<label>必须是金额".
std::optional<Money> moneyField(const json::object& body, const char* field, const char* label);

}  // namespace korvex::kit
