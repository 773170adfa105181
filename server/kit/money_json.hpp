// Amounts into JSON: a JSON number written from the exact value, with all
// the decimals of its scale (Money 1234.5 is written 1234.50, 0.1 as 0.10),
// never through a double. Works with http::Response::json, which writes
// answers through http::writeJson.
#pragma once

#include <optional>

#include "common/decimal.hpp"
#include "http/json_write.hpp"

namespace korvex::kit {

template <int Scale>
boost::json::value number(Fixed<Scale> v) {
    return http::exactNumber(v.toString());
}
inline boost::json::value money(Money m) {
    return number(m);
}
inline boost::json::value money(const std::optional<Money>& m) {
    return m ? money(*m) : boost::json::value(nullptr);
}

// An amount read back from a tree built with money() (exports that reuse
// the JSON of a list); also reads plain JSON numbers and numeric texts.
std::optional<Money> moneyIn(const boost::json::value& v);

}  // namespace korvex::kit
