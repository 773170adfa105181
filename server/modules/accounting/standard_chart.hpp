// The standard chart of subjects of the Accounting Standards for Business
// Enterprises: the common first-level subjects and the usual second- and
// third-level ones. A parent's code is the child's code without its last two
// digits.
#pragma once

#include <vector>

namespace korvex::accounting {

struct StandardSubject {
    const char* code;
    const char* name;
    const char* type;       // asset, liability, equity, cost, profit_loss
    const char* direction;  // debit, credit
};

const std::vector<StandardSubject>& standardChart();

}  // namespace korvex::accounting
