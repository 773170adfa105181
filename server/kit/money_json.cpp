/*
 * Reads an amount from JSON, trying exact digit text first, then numeric text, then a plain
 * number.
 */
#include "kit/money_json.hpp"

#include "http/body.hpp"

namespace korvex::kit {

std::optional<Money> moneyIn(const boost::json::value& v) {
    if (auto digits = http::exactDigits(v); !digits.empty()) return Money::parse(digits);
    if (v.is_string()) return Money::parse(v.get_string());
    return http::moneyOf(v);
}

}  // namespace korvex::kit
