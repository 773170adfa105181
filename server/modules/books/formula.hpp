// The formula language of report items: subject figures (closing, opening,
// movements, year to date), references to other items of the same report,
// numbers, + - * / and parentheses. FORMULAS.md beside this file describes it
// for users. Pure code: the figures come through the Figures interface.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/decimal.hpp"

namespace korvex::books::formula {

// Intermediate precision: six decimals; an item's result is rounded to the fen.
using Value = Fixed<6>;

enum class Measure {
    Closing,      // QM  期末余额
    Opening,      // QC  期初余额 (of the period)
    YearOpening,  // NC  年初余额
    Debit,        // JF  本期借方发生额
    Credit,       // DF  本期贷方发生额
    Net,          // JE  本期净发生额, in the balance sense
    YearNet,      // LJ  本年累计净发生额
    YearDebit,    // LJF 本年累计借方发生额
    YearCredit,   // LDF 本年累计贷方发生额
};

// In which sense a balance or net movement is read: the subject's own
// direction, or forced to debit minus credit / credit minus debit.
enum class Sense { Own, Debit, Credit };

// One subject with its descendants (to empty), or every subject whose code
// lies in [from, to], compared on the bounds' lengths.
struct SubjectSet {
    std::string from;
    std::string to;
    bool isRange() const { return !to.empty(); }
    std::string text() const { return isRange() ? from + ":" + to : from; }
};

struct Node {
    enum class Kind { Number, Item, Figure, Negate, Add, Sub, Mul, Div };
    Kind kind = Kind::Number;
    size_t position = 0;  // 1-based character position in the formula text
    Value number;
    std::string item;  // Item: the referenced item's code
    Measure measure = Measure::Closing;
    SubjectSet subjects;
    Sense sense = Sense::Own;
    std::unique_ptr<Node> left, right;
};

struct SyntaxError {
    size_t position = 0;  // 1-based character position
    std::string message;
};

struct Parsed {
    std::unique_ptr<Node> root;  // null for an empty formula
    std::optional<SyntaxError> error;
};

// Never throws: a bad formula gives an error with its position.
Parsed parse(std::string_view text);

// The subject sets and item codes a formula uses, in order of appearance.
void collectFigures(const Node& node, std::vector<const Node*>& out);
void collectItems(const Node& node, std::vector<std::string>& out);

// Where the figures come from (one period of one enterprise's books).
class Figures {
  public:
    virtual ~Figures() = default;
    virtual Money figure(Measure measure, const SubjectSet& subjects, Sense sense) = 0;
};

// The value of another item, by code (already rounded to the fen).
using ItemValue = std::function<Money(const std::string& code)>;

// Evaluates; a division by zero gives zero (a ratio line of an empty period).
// Throws std::overflow_error past the range of the fixed-point type.
Value evaluate(const Node& node, Figures& figures, const ItemValue& item);

// An evaluated value rounded half away from zero to the fen.
Money toMoney(Value v);

// The canonical name of a measure ("QM", ...).
const char* measureName(Measure m);

}  // namespace korvex::books::formula
