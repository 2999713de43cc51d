/*
 * Turns items and constraints into one frame per item by solving linear equations over each item's
 * x, y, width and height. The setters and addConstraint only record input; solve reads it afresh
 * on each call and leaves the engine unchanged. It builds one list of rows from fixed frames,
 * constraints and intrinsic sizes, orders them by priority and feeds them to a LinearSystem,
 * repeating with more inequalities switched on until no further one has to be. Ids are plain
 * indexes into the vectors, so entries are never erased.
 */
#include "LayoutEngine.h"

#include "LinearSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Layout {

namespace {

// Variable slots of an item.
enum Slot : std::size_t { slotX = 0, slotY = 1, slotWidth = 2, slotHeight = 3 };
// A variable's index is item id × 4 + slot, so the width of item 2 is variable 10.
constexpr std::size_t slotsPerItem = 4;
// Rounding can leave a satisfied inequality off by a tiny amount; a miss up to this size does not
// activate it.
constexpr double violationTolerance = 1e-6;

bool finite(double value) { return std::isfinite(value); }

std::string formatNumber(double value)
{
    // %g drops trailing zeros, so 8.0 reads "8" and 0.5 reads "0.5" in reports.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// One row handed to the linear system: Σ terms (relation) rhs.
struct Row {
    std::vector<LinearSystem::Term> terms;
    double rhs = 0;
    Relation relation = Relation::equal;
    float priority = Priority::required;
    // Where the row comes from, for its description: a constraint, or an item's fixed frame or
    // intrinsic size (described only when reported).
    std::optional<ConstraintId> constraint;
    ItemId item = 0;
    const char* what = "";

    bool required() const { return priority >= Priority::required; }
    // How far the values miss this row; 0 when it holds.
    double violation(const std::vector<double>& values) const
    {
        // For width >= 80 and a solved width of 60, the difference is -20 and the violation 20; at
        // 90 the difference is 10 and the violation 0.
        double lhs = 0;
        for (const auto& term : terms)
            lhs += term.coefficient * values[term.variable];
        double difference = lhs - rhs;
        switch (relation) {
        case Relation::equal: return std::fabs(difference);
        case Relation::lessThanOrEqual: return std::max(0.0, difference);
        case Relation::greaterThanOrEqual: return std::max(0.0, -difference);
        }
        return 0;
    }
};

} // namespace

bool Solution::hasDiagnostic(Diagnostic::Kind kind) const
{
    return std::any_of(diagnostics.begin(), diagnostics.end(), [&](const Diagnostic& d) { return d.kind == kind; });
}

ItemId Engine::addItem(std::string name, Frame current)
{
    Item item;
    item.name = std::move(name);
    item.current = current;
    m_items.push_back(std::move(item));
    return m_items.size() - 1;
}

const std::string& Engine::itemName(ItemId id) const
{
    static const std::string unknown = "?";
    // The result is a reference, so an unknown id needs a string that outlives the call.
    return id < m_items.size() ? m_items[id].name : unknown;
}

Engine::Item* Engine::find(ItemId id)
{
    return id < m_items.size() ? &m_items[id] : nullptr;
}

void Engine::setCurrentFrame(ItemId id, Frame frame)
{
    if (Item* it = find(id))
        it->current = frame;
}

void Engine::setFixedFrame(ItemId id, std::optional<Frame> frame)
{
    if (Item* it = find(id))
        it->fixed = frame;
}

void Engine::setIntrinsicContentSize(ItemId id, std::optional<double> width, std::optional<double> height)
{
    auto usable = [](std::optional<double> v) -> std::optional<double> {
        // Sizes that are not finite also count as absent, which keeps them out of the rows that
        // solve builds without checking them again.
        if (!v || !finite(*v) || *v < 0)
            return std::nullopt;
        return v;
    };
    if (Item* it = find(id)) {
        it->intrinsicWidth = usable(width);
        it->intrinsicHeight = usable(height);
    }
}

void Engine::setContentHuggingPriority(ItemId id, Axis axis, float priority)
{
    // Index 0 is horizontal and 1 vertical, the same order in which solve walks the axes for the
    // intrinsic rows.
    if (Item* it = find(id))
        it->hugging[axis == Axis::horizontal ? 0 : 1] = priority;
}

void Engine::setCompressionResistancePriority(ItemId id, Axis axis, float priority)
{
    if (Item* it = find(id))
        it->compression[axis == Axis::horizontal ? 0 : 1] = priority;
}

void Engine::setLayoutDirection(ItemId id, LayoutDirection direction)
{
    if (Item* it = find(id))
        it->direction = direction;
}

ConstraintId Engine::addConstraint(Constraint constraint)
{
    m_constraints.push_back(std::move(constraint));
    return m_constraints.size() - 1;
}

bool Engine::removeConstraint(ConstraintId id)
{
    if (id >= m_constraints.size() || !m_constraints[id])
        return false;
    // Emptying the slot instead of erasing it keeps the ids of later constraints valid. The id is
    // not handed out again, and removing it twice returns false.
    m_constraints[id].reset();
    return true;
}

bool Engine::setConstant(ConstraintId id, double constant)
{
    if (id >= m_constraints.size() || !m_constraints[id])
        return false;
    m_constraints[id]->constant = constant;
    return true;
}

bool Engine::setPriority(ConstraintId id, float priority)
{
    if (id >= m_constraints.size() || !m_constraints[id])
        return false;
    m_constraints[id]->priority = priority;
    return true;
}

std::optional<Constraint> Engine::constraint(ConstraintId id) const
{
    if (id >= m_constraints.size())
        return std::nullopt;
    return m_constraints[id];
}

std::size_t Engine::constraintCount() const
{
    return std::count_if(m_constraints.begin(), m_constraints.end(), [](const auto& c) { return c.has_value(); });
}

std::string Engine::describe(const Constraint& c) const
{
    if (!c.description.empty())
        return c.description;
    std::string text = itemName(c.firstItem) + "." + nameOf(c.firstAttribute) + " " + nameOf(c.relation) + " ";
    if (c.secondItem) {
        text += itemName(*c.secondItem) + "." + nameOf(c.secondAttribute);
        if (c.multiplier != 1)
            text += " * " + formatNumber(c.multiplier);
        // The sign goes into the operator, so a constant of -8 reads "- 8", and a zero constant is
        // left out. Without a second item the constant is the whole right side and is printed even
        // when zero.
        if (c.constant > 0)
            text += " + " + formatNumber(c.constant);
        else if (c.constant < 0)
            text += " - " + formatNumber(-c.constant);
    } else {
        text += formatNumber(c.constant);
    }
    if (c.priority < Priority::required)
        text += " @" + formatNumber(c.priority);
    return text;
}

Solution Engine::solve() const
{
    const std::size_t variableCount = m_items.size() * slotsPerItem;
    Solution solution;
    std::vector<Row> rows;

    rows.reserve(m_items.size() * 8 + m_constraints.size());
    // The returned reference points into rows, so a caller finishes one row before asking for the
    // next. The space reserved above is enough: an item adds at most four rows, from either its
    // fixed frame or its intrinsic sizes.
    auto newRow = [&](float priority) -> Row& {
        Row row;
        row.priority = priority;
        rows.push_back(std::move(row));
        return rows.back();
    };
    // Adds `scale × attribute of item` to a row's terms.
    auto addAttribute = [&](Row& row, ItemId id, Attribute attribute, double scale) {
        const Item& it = m_items[id];
        auto v = [&](std::size_t slot, double coefficient) {
            row.terms.push_back(LinearSystem::Term { id * slotsPerItem + slot, coefficient });
        };
        bool rtl = it.direction == LayoutDirection::rightToLeft;
        // Leading and trailing become physical edges first, using this item's own direction, so
        // two items in one constraint can resolve them differently.
        if (attribute == Attribute::leading)
            attribute = rtl ? Attribute::right : Attribute::left;
        else if (attribute == Attribute::trailing)
            attribute = rtl ? Attribute::left : Attribute::right;
        switch (attribute) {
        case Attribute::left: v(slotX, scale); break;
        // Right is not a variable of its own but x + width, and centerX below is x + width / 2;
        // bottom and centerY are built the same way from y and height.
        case Attribute::right: v(slotX, scale); v(slotWidth, scale); break;
        case Attribute::centerX: v(slotX, scale); v(slotWidth, scale / 2); break;
        case Attribute::width: v(slotWidth, scale); break;
        case Attribute::top: v(slotY, scale); break;
        case Attribute::bottom: v(slotY, scale); v(slotHeight, scale); break;
        case Attribute::centerY: v(slotY, scale); v(slotHeight, scale / 2); break;
        case Attribute::height: v(slotHeight, scale); break;
        case Attribute::leading:
        case Attribute::trailing: break; // resolved above
        }
    };
    auto report = [&](Diagnostic::Kind kind, std::string message, std::optional<ConstraintId> constraint,
                      std::optional<ItemId> item) {
        solution.diagnostics.push_back(Diagnostic { kind, std::move(message), constraint, item });
    };

    // 1. Fixed frames.
    for (ItemId id = 0; id < m_items.size(); ++id) {
        const Item& it = m_items[id];
        if (!it.fixed)
            continue;
        const double values[slotsPerItem] = { it.fixed->x, it.fixed->y, it.fixed->width, it.fixed->height };
        for (std::size_t slot = 0; slot < slotsPerItem; ++slot) {
            Row& row = newRow(Priority::required);
            row.terms.push_back(LinearSystem::Term { id * slotsPerItem + slot, 1 });
            // A component that is not finite becomes 0 by itself; the other three keep their given
            // values.
            row.rhs = finite(values[slot]) ? values[slot] : 0;
            row.item = id;
            row.what = "fixed frame";
        }
    }

    // 2. Constraints.
    for (ConstraintId cid = 0; cid < m_constraints.size(); ++cid) {
        if (!m_constraints[cid])
            continue;
        const Constraint& c = *m_constraints[cid];
        std::string why;
        // Unknown ids must be caught here because addAttribute indexes m_items without a check.
        // describe can still name such a constraint, since itemName answers "?" for them.
        if (c.firstItem >= m_items.size() || (c.secondItem && *c.secondItem >= m_items.size()))
            why = "it names an unknown item";
        else if (!finite(c.constant) || !finite(c.multiplier) || !std::isfinite(c.priority))
            why = "its constant, multiplier or priority is not a finite number";
        else if (c.priority <= 0 || c.priority > Priority::required)
            why = "its priority is outside (0, 1000]";
        else if (c.secondItem && isDimension(c.firstAttribute) != isDimension(c.secondAttribute))
            why = "it relates a position to a size";
        else if (c.secondItem && !isDimension(c.firstAttribute) && axisOf(c.firstAttribute) != axisOf(c.secondAttribute))
            why = "it relates positions on different axes";
        if (!why.empty()) {
            report(Diagnostic::Kind::invalid, "Invalid constraint, ignored because " + why + ": " + describe(c), cid,
                std::nullopt);
            continue;
        }
        Row& row = newRow(c.priority);
        row.relation = c.relation;
        row.constraint = cid;
        addAttribute(row, c.firstItem, c.firstAttribute, 1);
        // The second item moves to the left side with its multiplier negated: button.left ==
        // label.right + 8 becomes button.x - label.x - label.width = 8.
        if (c.secondItem)
            addAttribute(row, *c.secondItem, c.secondAttribute, -c.multiplier);
        row.rhs = c.constant;
        // A right-to-left item measures leading and trailing offsets leftwards, so that
        // "leading = superview leading + 10" lies inside the superview in both directions.
        bool directional = c.firstAttribute == Attribute::leading || c.firstAttribute == Attribute::trailing;
        if (directional && m_items[c.firstItem].direction == LayoutDirection::rightToLeft) {
            // With both items right-to-left and the superview's right edge at 320, leading ==
            // superview.leading + 10 becomes right - superview.right = -10, which puts the item's
            // right edge at 310.
            row.rhs = -row.rhs;
            // Mirroring the axis also swaps "at least" and "at most": leading >= superview.leading
            // + 10 turns into right <= superview.right - 10. The cast relies on the two
            // inequalities having opposite values in Relation and on equal being zero.
            row.relation = static_cast<Relation>(-static_cast<int>(row.relation));
        }
    }

    // 3. Intrinsic content sizes.
    for (ItemId id = 0; id < m_items.size(); ++id) {
        const Item& it = m_items[id];
        // The fixed rows already settle the width and height, so an intrinsic size would have
        // nothing left to decide.
        if (it.fixed)
            continue;
        const std::optional<double> sizes[2] = { it.intrinsicWidth, it.intrinsicHeight };
        const Attribute attributes[2] = { Attribute::width, Attribute::height };
        for (int axis = 0; axis < 2; ++axis) {
            if (!sizes[axis])
                continue;
            Row& hug = newRow(it.hugging[axis]);
            addAttribute(hug, id, attributes[axis], 1);
            hug.rhs = *sizes[axis];
            hug.item = id;
            hug.what = axis == 0 ? "intrinsic width (hugging)" : "intrinsic height (hugging)";
            // Take an intrinsic width of 80 against a required width of 60. The hugging equality
            // at 250 is skipped as conflicting, this row is violated by 20 and gets activated,
            // then conflicts as well. Neither is reported, because neither is required, and the
            // width stays 60.
            Row& resist = newRow(it.compression[axis]);
            addAttribute(resist, id, attributes[axis], 1);
            resist.rhs = *sizes[axis];
            resist.relation = Relation::greaterThanOrEqual;
            resist.item = id;
            resist.what = axis == 0 ? "intrinsic width (compression resistance)" : "intrinsic height (compression resistance)";
        }
    }

    std::vector<std::size_t> byPriority(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        byPriority[i] = i;
    // Only indexes are sorted. The stable sort keeps ties in the order the rows were built, so
    // fixed frames come before required constraints, and constraints before intrinsic rows of
    // equal priority.
    std::stable_sort(byPriority.begin(), byPriority.end(),
        [&](std::size_t a, std::size_t b) { return rows[a].priority > rows[b].priority; });

    // These values fill variables that no accepted row decides. Replacing numbers that are not
    // finite with 0 here lets step 5 fall back on them.
    std::vector<double> defaults(variableCount);
    for (ItemId id = 0; id < m_items.size(); ++id) {
        const Frame& f = m_items[id].current;
        const double values[slotsPerItem] = { f.x, f.y, f.width, f.height };
        for (std::size_t slot = 0; slot < slotsPerItem; ++slot)
            defaults[id * slotsPerItem + slot] = finite(values[slot]) ? values[slot] : 0;
    }

    // 4. Passes: each activates the most important violated inequalities, until none is left.
    std::vector<bool> active(rows.size(), false);
    // An inequality is activated at most once. Each repeated pass therefore uses up at least one
    // row, which is what guarantees that the loop ends.
    std::vector<bool> tried(rows.size(), false);
    std::vector<double> values;
    std::vector<bool> determined;
    std::vector<std::size_t> conflicts;
    while (true) {
        // Each pass starts from an empty system, because a newly active row has to enter ahead of
        // less important rows that the previous pass had already accepted. Conflicts are cleared
        // too, so only those of the last pass are reported.
        LinearSystem system(variableCount);
        conflicts.clear();
        for (std::size_t index : byPriority) {
            const Row& row = rows[index];
            if (row.relation != Relation::equal && !active[index])
                continue;
            // The relation is not passed on: an active inequality enters as an equality at its
            // bound. A conflict in an optional row is dropped silently.
            if (system.add(row.terms, row.rhs) == LinearSystem::AddResult::conflicting && row.required())
                conflicts.push_back(index);
        }
        values = system.solve(defaults, &determined);

        // All violated inequalities of the highest violated priority turn active together, so
        // a screen of labels resisting compression at 750 costs one more pass, not one each.
        std::optional<float> level;
        for (std::size_t index : byPriority) {
            const Row& row = rows[index];
            // Rows are sorted, so the first one with another priority ends the group. If rows at
            // 1000 and at 750 are both violated, only those at 1000 turn active now; the others
            // are judged against the next pass's values.
            if (level && row.priority != *level)
                break;
            if (row.relation == Relation::equal || tried[index] || row.violation(values) <= violationTolerance)
                continue;
            level = row.priority;
            active[index] = true;
            tried[index] = true;
        }
        if (!level)
            break;
    }

    for (std::size_t index : conflicts) {
        const Row& row = rows[index];
        // A row without a constraint came from a fixed frame or an intrinsic size, so the item's
        // name and the row's label describe it.
        std::string description = row.constraint ? describe(*m_constraints[*row.constraint])
                                                 : m_items[row.item].name + " " + row.what;
        report(Diagnostic::Kind::conflict, "Unable to satisfy all required constraints; skipped: " + description,
            row.constraint, std::nullopt);
    }
    // A required inequality that could not be made to hold was activated and then conflicted,
    // so it is among the conflicts above.

    // 5. Frames, and the items left undecided.
    solution.frames.resize(m_items.size());
    static const char* const slotNames[slotsPerItem] = { "x", "y", "width", "height" };
    for (ItemId id = 0; id < m_items.size(); ++id) {
        double* v = values.data() + id * slotsPerItem;
        for (std::size_t slot = 0; slot < slotsPerItem; ++slot) {
            // The defaults are finite, so this replacement keeps the resulting frame finite
            // whatever the system returned.
            if (!finite(v[slot]))
                v[slot] = defaults[id * slotsPerItem + slot];
        }
        solution.frames[id] = Frame { v[slotX], v[slotY], v[slotWidth], v[slotHeight] };
        std::string undecided;
        for (std::size_t slot = 0; slot < slotsPerItem; ++slot) {
            // An item with only its left edge constrained and no intrinsic size gets a single
            // report listing "y, width, height".
            if (determined[id * slotsPerItem + slot])
                continue;
            undecided += undecided.empty() ? "" : ", ";
            undecided += slotNames[slot];
        }
        if (!undecided.empty())
            report(Diagnostic::Kind::ambiguous,
                "Ambiguous layout: nothing decides " + m_items[id].name + "'s " + undecided + "; kept its current value",
                std::nullopt, id);
    }
    return solution;
}

} // namespace Layout
