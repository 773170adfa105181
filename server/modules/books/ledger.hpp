// The arithmetic of the books, apart from storage: the chart of subjects as
// a tree, the periods in order, and the per-leaf period figures kept by
// posting (opening in the debit sense, period debit and credit). Everything a
// ledger, trial balance or statement shows is computed here from those
// figures: openings carried across periods, parents summing their leaves,
// balances read in a subject's direction.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/business_date.hpp"
#include "common/decimal.hpp"
#include "modules/accounting/reads.hpp"
#include "modules/books/formula.hpp"

namespace korvex::books {

// The chart and the periods as accounting offers them (its declared reads).
using Subject = accounting::reads::Subject;
using Period = accounting::reads::Period;

// One row of the per-period leaf balances (debit sense).
struct BalanceRow {
    int64_t periodId = 0;
    int64_t subjectId = 0;
    Money opening, debit, credit;
};

// Figures of a subject over a run of periods, in the debit sense: the
// opening of the first period and the debit and credit totals of them all.
struct Movement {
    Money opening, debit, credit;
    Money closing() const { return opening + debit - credit; }
    bool zero() const { return opening.units() == 0 && debit.units() == 0 && credit.units() == 0; }
};

// A debit-sense balance as the books show it: the amount and the side it
// stands on, whatever the subject's own direction ("平" when zero).
struct Shown {
    Money amount;           // never negative
    std::string direction;  // "借", "贷" or "平"
};
Shown shown(Money debitSense);
// The balance read in the subject's own direction (negative on the other side).
inline Money ownSense(Money debitSense, bool creditSide) {
    return creditSide ? -debitSense : debitSense;
}

class Books {
  public:
    // Periods are put in code order; subjects in code order.
    Books(std::vector<Subject> subjects, std::vector<Period> periods);

    const std::vector<Subject>& subjects() const { return subjects_; }
    const std::vector<Period>& periods() const { return periods_; }
    std::optional<size_t> subjectIndexById(int64_t id) const;
    std::optional<size_t> subjectIndexByCode(const std::string& code) const;
    std::optional<size_t> periodIndexById(int64_t id) const;
    std::optional<size_t> periodIndexByCode(const std::string& code) const;
    // The subject itself and every subject below it, in code order.
    std::vector<size_t> subtree(size_t subject) const;
    // Subjects whose code lies in [from, to] and whose parent does not (the
    // top of each branch in the range), in code order.
    std::vector<size_t> rangeTops(const std::string& from, const std::string& to) const;

    // The nearest period at or before p whose stored opening can be trusted:
    // the first period, or one whose predecessor is closed. Openings of later
    // periods are carried from it through the movements in between.
    size_t anchorOf(size_t p) const;
    // The first period of p's year.
    size_t yearStartOf(size_t p) const;
    // The periods whose rows figures(from, to) reads; with yearMeasures also
    // those the year measures of `to` read (its year's opening and totals).
    std::pair<size_t, size_t> rowsNeeded(size_t from, size_t to, bool yearMeasures = true) const;

    void addRow(const BalanceRow& row);

    // Every subject's figures (index as subjects()) over periods [from, to]:
    // opening of `from`, movements summed; parents hold the sum of their subtree.
    const std::vector<Movement>& figures(size_t from, size_t to) const;

  private:
    std::vector<Subject> subjects_;
    std::vector<Period> periods_;
    std::map<int64_t, size_t> subjectById_, periodById_;
    std::map<std::string, size_t> subjectByCode_, periodByCode_;
    std::vector<std::vector<size_t>> children_;
    std::vector<std::vector<size_t>> chain_;  // each subject and its ancestors
    // period index -> subject index -> row
    std::map<size_t, std::map<size_t, BalanceRow>> rows_;
    mutable std::map<std::pair<size_t, size_t>, std::vector<Movement>> cache_;
};

// The figures of report formulas for one period (and its year) of a Books.
// Throws std::invalid_argument for a subject code the chart does not hold.
class PeriodFigures : public formula::Figures {
  public:
    PeriodFigures(const Books& books, size_t period) : books_(books), period_(period) {}
    Money figure(formula::Measure measure, const formula::SubjectSet& subjects,
                 formula::Sense sense) override;

  private:
    const Books& books_;
    size_t period_;
};

// Whether a subject set names something in the chart: a single code must
// exist; a range is always acceptable (an empty one counts zero).
bool knownSubjects(const Books& books, const formula::SubjectSet& set);

}  // namespace korvex::books
