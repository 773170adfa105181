/*
 * Table test of noteProblem: each row pairs a title and a decimal amount text with the expected
 * refusal, covering zero, one cent, an empty title, a 201-byte title and a negative cent.
 */
#include "modules/_template/rules.hpp"

#include <gtest/gtest.h>

using namespace korvex;
using namespace korvex::example;

TEST(ExampleRules, notesNeedATitleAndNoNegativeAmount) {
    struct {
        std::string title;
        const char* amount;
        const char* problem;  // "" when fine
    } cases[] = {
        {"房租", "0", ""},
        {"房租", "0.01", ""},
        {"", "1", "标题不能为空"},
        {std::string(201, 'x'), "1", "标题过长"},
        {"房租", "-0.01", "金额不能小于 0"},
    };
    // value_or("") turns an accepted note's nullopt into the empty string, so accepted and refused
    // rows share one comparison; the title is streamed to name a failing row.
    for (const auto& c : cases)
        EXPECT_EQ(noteProblem(c.title, Money::of(c.amount)).value_or(""), c.problem) << c.title;
}
