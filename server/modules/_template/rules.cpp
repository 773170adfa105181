/*
 * Checks a note's title, then its amount, and returns the first refusal text found, or nullopt
 * when the note may be saved.
 */
#include "modules/_template/rules.hpp"

namespace korvex::example {

std::optional<std::string> noteProblem(const std::string& title, Money amount) {
    if (title.empty()) return "标题不能为空";
    if (title.size() > 200) return "标题过长";
    if (amount < Money()) return "金额不能小于 0";
    return std::nullopt;
}

}  // namespace korvex::example
