/*
 * Eliminates each new equation against the rows accepted so far, then finds the variables' values
 * by back substitution. add() works in a dense scratch row and stores what is left as a sparse row
 * with one pivot; solve() takes variables without a pivot from the defaults and computes the
 * pivots from them. Both depend on m_rows staying in acceptance order.
 */
#include "LinearSystem.h"

#include <algorithm>
#include <cmath>

namespace Layout {

namespace {
constexpr double coefficientEpsilon = 1e-9;
constexpr double residualEpsilon = 1e-6;
} // namespace

LinearSystem::LinearSystem(std::size_t variableCount)
    : m_variableCount(variableCount)
    , m_isPivot(variableCount, false)
    , m_work(variableCount, 0)
    , m_touched(variableCount, false)
{
}

LinearSystem::AddResult LinearSystem::add(std::span<const Term> terms, double rhs)
{
    std::vector<double>& row = m_work;
    // Lists a slot once however often it is hit, so sorting and clearing cost what the row
    // touches, not the number of variables.
    auto touch = [&](std::size_t variable) {
        if (!m_touched[variable]) {
            m_touched[variable] = true;
            m_touchedList.push_back(variable);
        }
    };
    for (const Term& term : terms) {
        if (term.variable >= m_variableCount)
            continue;
        row[term.variable] += term.coefficient;
        touch(term.variable);
    }

    // Each accepted row is free of the pivots of the rows before it, so eliminating the pivots
    // in acceptance order never brings an eliminated one back.
    for (const Row& accepted : m_rows) {
        double factor = row[accepted.pivot];
        if (factor == 0)
            continue;
        factor /= accepted.pivotCoefficient;
        for (const Term& term : accepted.terms) {
            double& value = row[term.variable];
            value -= factor * term.coefficient;
            // Rounding leftovers become an exact zero; otherwise the factor test above would go on
            // to eliminate with noise.
            if (std::fabs(value) < coefficientEpsilon)
                value = 0;
            touch(term.variable);
        }
        row[accepted.pivot] = 0;
        rhs -= factor * accepted.rhs;
    }

    // Variables in increasing order, so that ties pick the same pivot on every run.
    std::sort(m_touchedList.begin(), m_touchedList.end());
    Row reduced { {}, rhs, m_variableCount, 0 };
    double largest = coefficientEpsilon;
    for (std::size_t i : m_touchedList) {
        if (std::fabs(row[i]) >= coefficientEpsilon) {
            reduced.terms.push_back(Term { i, row[i] });
            // Strictly greater, so among equal magnitudes the lowest variable wins: x1 - x0 = 5
            // pivots on x0.
            if (std::fabs(row[i]) > largest) {
                largest = std::fabs(row[i]);
                reduced.pivot = i;
            }
        }
        // Cleared before the returns below, so a rejected row also leaves the scratch at zero for
        // the next call.
        row[i] = 0;
        m_touched[i] = false;
    }
    m_touchedList.clear();

    // No coefficient survived. After x0 = 5, adding x0 = 5 again leaves 0 and is redundant; adding
    // x0 = 7 leaves 2 and conflicts.
    if (reduced.pivot == m_variableCount)
        return std::fabs(rhs) < residualEpsilon ? AddResult::redundant : AddResult::conflicting;

    for (const Term& term : reduced.terms) {
        if (term.variable == reduced.pivot)
            reduced.pivotCoefficient = term.coefficient;
    }
    m_isPivot[reduced.pivot] = true;
    m_rows.push_back(std::move(reduced));
    return AddResult::accepted;
}

std::vector<double> LinearSystem::solve(std::span<const double> defaults, std::vector<bool>* determined) const
{
    std::vector<double> values(m_variableCount, 0);
    std::vector<bool> known(m_variableCount, false);
    for (std::size_t i = 0; i < m_variableCount; ++i) {
        if (!m_isPivot[i])
            values[i] = i < defaults.size() ? defaults[i] : 0;
    }
    // A row may mention the pivots of later rows only, so the rows resolve back to front.
    for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it) {
        double sum = it->rhs;
        bool fixed = true;
        for (const Term& term : it->terms) {
            if (term.variable == it->pivot)
                continue;
            sum -= term.coefficient * values[term.variable];
            // One undetermined variable makes the pivot undetermined too, and that carries on to
            // earlier rows. With x0 + x1 = 10 and x1 = 4, both are known and x0 is 6; without the
            // second row, x0 is 10 minus the default of x1.
            if (!m_isPivot[term.variable] || !known[term.variable])
                fixed = false;
        }
        values[it->pivot] = sum / it->pivotCoefficient;
        known[it->pivot] = fixed;
    }
    if (determined)
        *determined = std::move(known);
    return values;
}

} // namespace Layout
