// Demo exchange rates: a fixed, dated table of CNY per 100 units of a
// foreign currency (the quotation of Chinese bank rate tables), one rate per
// quarter from 2023 on. It is demo data, not market data: the demo books its
// foreign-currency movements with it until real rate data exists.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/business_date.hpp"
#include "common/decimal.hpp"

namespace korvex::demo {

// CNY per 100 units of `currency` on `day`: the rate dated that day or the
// nearest earlier one (the last row holds after the table ends). CNY is 100.
// nullopt for a currency the table does not hold or a day before its first
// row: such an amount is not converted by guessing.
std::optional<Rate> demoRatePer100(std::string_view currency, const BusinessDate& day);

// The demo's published daily rate: the quarterly rows joined by a straight
// line day by day (four decimals); the last row holds after the table ends.
// nullopt as demoRatePer100.
std::optional<Rate> demoDailyRatePer100(std::string_view currency, const BusinessDate& day);

// amount × per100 / 100, rounded half away from zero to the fen.
Money toCny(Money amount, Rate per100);

// The rate per unit with four decimals, as summaries quote it ("7.1234").
std::string perUnitText(Rate per100);

// An amount with thousands separators ("53,541.28", "-1,000.00").
std::string groupedAmount(Money amount);

}  // namespace korvex::demo
