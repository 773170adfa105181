// Reading fields of a JSON request body. A missing required field or a value
// of the wrong type is a 400 whose message names the field.
#pragma once

#include <optional>
#include <string>

#include "common/decimal.hpp"
#include "http/request.hpp"

namespace korvex::http {

// Returns the object by value: callers often pass a temporary.
json::object requireObject(json::value body);
std::string requireString(const json::object& body, const char* field);
std::optional<std::string> optString(const json::object& body, const char* field);
// Integers also arrive as numeric texts ("12").
std::optional<int64_t> optInt(const json::object& body, const char* field);
int64_t requireInt(const json::object& body, const char* field);
std::optional<bool> optBool(const json::object& body, const char* field);

// Amounts arrive as numbers or numeric texts; both are read exactly as
// written (a JSON number by its shortest decimal form). 400 names the field.
std::optional<Money> optMoney(const json::object& body, const char* field);
Money requireMoney(const json::object& body, const char* field);
std::optional<Money> moneyOf(const json::value& v);

// A text field or query parameter without white space at either end;
// nullopt when it is missing or blank.
std::optional<std::string> trimmedField(const json::object& body, const char* field);
std::optional<std::string> trimmedQuery(const Request& req, const char* field);
// The request's JSON object; an empty (or blank) body is an empty object.
json::object bodyObject(const Request& req);

}  // namespace korvex::http
