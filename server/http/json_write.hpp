// Writing JSON answers with exact numbers. Boost.JSON holds a number as an
// integer or a double, and writes a double in its own shortest form (0.1
// becomes "1E-1"); an amount must instead reach the client as the digits of
// its exact decimal value. exactNumber() puts such digits into a JSON tree,
// writeJson() writes the tree with those digits as a bare JSON number and
// everything else as json::serialize would.
#pragma once

#include <boost/json.hpp>
#include <string>
#include <string_view>

namespace korvex::http {

namespace json = boost::json;

// A JSON number written exactly as `digits` ("-?[0-9]+(.[0-9]+)?"); throws
// std::invalid_argument for any other text. In the tree it is a string with a
// prefix no valid UTF-8 text holds, so it is only meant for writeJson.
json::value exactNumber(std::string_view digits);

// The digits of an exact number made by exactNumber, or empty for any other
// value (for code that reads a tree back, such as exports and tests).
std::string_view exactDigits(const json::value& v);

std::string writeJson(const json::value& v);

}  // namespace korvex::http
