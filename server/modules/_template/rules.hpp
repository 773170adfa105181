// Pure rules of the module: no database, no HTTP; table tests in
// rules_test.cpp.
#pragma once

#include <optional>
#include <string>

#include "common/decimal.hpp"

namespace korvex::example {

// The refusal text for a note that may not be saved, or nullopt.
std::optional<std::string> noteProblem(const std::string& title, Money amount);

}  // namespace korvex::example
