#pragma once
// A system of linear equalities built one row at a time, kept in row-echelon form.
//
// add() reduces the new row by every accepted row, in the order they were accepted; what is
// left either has a usable pivot (the row is accepted), or is all zero: then it is redundant
// when its right-hand side is zero too, and contradicts the accepted rows otherwise (it is not
// kept). Pivots are chosen by the largest remaining coefficient, which keeps the arithmetic
// well conditioned for the small multipliers layouts use (1, 0.5, aspect ratios).
//
// Tolerances: a coefficient below 1e-9 counts as zero; a residual right-hand side below 1e-6
// points counts as zero.
#include <cstddef>
#include <span>
#include <vector>

namespace Layout {

class LinearSystem {
public:
    enum class AddResult { accepted, redundant, conflicting };

    struct Term {
        std::size_t variable;
        double coefficient;
    };

    explicit LinearSystem(std::size_t variableCount);

    // Σ coefficient × variable = rhs. A variable may appear in several terms (they add up);
    // terms naming a variable outside the system are ignored.
    AddResult add(std::span<const Term> terms, double rhs);

    std::size_t variableCount() const { return m_variableCount; }
    std::size_t rowCount() const { return m_rows.size(); }

    // Values of all variables. A variable that no row decides (and every variable whose row
    // depends on one) takes its default; `determined` (optional) tells which values did not
    // depend on any default.
    std::vector<double> solve(std::span<const double> defaults, std::vector<bool>* determined = nullptr) const;

private:
    // Rows are kept sparse: a layout row names a handful of variables.
    struct Row {
        std::vector<Term> terms;
        double rhs;
        std::size_t pivot;
        double pivotCoefficient;
    };
    std::size_t m_variableCount;
    std::vector<Row> m_rows;
    std::vector<bool> m_isPivot;
    // Scratch for add(): a dense row that is all zero between calls, and the slots it touched.
    std::vector<double> m_work;
    std::vector<bool> m_touched;
    std::vector<std::size_t> m_touchedList;
};

} // namespace Layout
