// The standard statements of a general enterprise (balance sheet, income
// statement for the month and for the year to date) over the standard chart
// of subjects. Every subject code of the chart falls in exactly one balance
// sheet line, so a sound set of books gives a balance sheet that balances.
#pragma once

#include <string>
#include <vector>

#include "modules/books/report.hpp"

namespace korvex::books {

struct StandardTemplate {
    std::string code;
    std::string name;
    std::string type;
    std::string description;
    std::vector<ReportItem> items;  // line numbers 1..n in order
};

const std::vector<StandardTemplate>& standardTemplates();

}  // namespace korvex::books
