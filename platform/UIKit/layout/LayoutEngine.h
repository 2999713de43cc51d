#pragma once
// The constraint solver behind Auto Layout: a set of items (four variables each, see
// LayoutTypes.h for the model and the common coordinate space) and constraints between them,
// solved on demand into one frame per item.
//
// How a solve decides, in order:
//  1. Fixed items (a view placed by its frame) enter first, as four required equalities.
//  2. Constraints are taken by priority, highest first, and in the order they were added within
//     one priority. An equality is accepted when it is consistent with everything accepted
//     before it; otherwise it is skipped. A skipped required constraint is reported (conflict);
//     a skipped optional one is not, that is what optional means.
//  3. Intrinsic content size adds, per axis, `size == intrinsic` at the item's hugging priority
//     and `size >= intrinsic` at its compression-resistance priority (250 and 750 by default).
//  4. Inequalities start out inactive. After each pass the violated inequalities of the highest
//     priority that has any become equalities at their bounds and the pass is repeated, until
//     none is violated (or the violated ones cannot be made to hold: required ones are reported).
//  5. A variable no accepted constraint decides keeps the item's current frame value (0 for a
//     new item); each such item is reported once (ambiguous).
// Numbers that are not finite never reach the solution: such constraints are reported invalid
// and skipped, and the solution holds finite values only.
//
// Thread: none of its own; one engine is used by one thread at a time (UIKit: the main thread).
// Cost: a screen (~30 items, ~100 constraints) solves in well under a millisecond (about
// 0.15 ms at -O2 for a 30-deep chain of labels with intrinsic sizes, the worst shape we use).
#include <UIKit/layout/LayoutTypes.h>

#include <optional>
#include <string>
#include <vector>

namespace Layout {

struct Solution {
    std::vector<Frame> frames; // indexed by ItemId
    std::vector<Diagnostic> diagnostics;

    bool hasDiagnostic(Diagnostic::Kind kind) const;
};

class Engine {
public:
    // `name` appears in reports; `current` is what an undecided variable keeps.
    ItemId addItem(std::string name, Frame current = {});
    std::size_t itemCount() const { return m_items.size(); }
    const std::string& itemName(ItemId) const;

    // Setters on an id this engine did not hand out change nothing.
    void setCurrentFrame(ItemId, Frame);
    // A fixed item's frame is given, not solved: absent makes the item solvable again.
    void setFixedFrame(ItemId, std::optional<Frame>);
    // Absent (or negative, the device's "no intrinsic metric") means no intrinsic size on that axis.
    void setIntrinsicContentSize(ItemId, std::optional<double> width, std::optional<double> height);
    void setContentHuggingPriority(ItemId, Axis, float);
    void setCompressionResistancePriority(ItemId, Axis, float);
    void setLayoutDirection(ItemId, LayoutDirection);

    ConstraintId addConstraint(Constraint);
    // False when the id names no constraint (never added, or already removed).
    bool removeConstraint(ConstraintId);
    bool setConstant(ConstraintId, double constant);
    bool setPriority(ConstraintId, float priority);
    std::optional<Constraint> constraint(ConstraintId) const;
    std::size_t constraintCount() const;

    // The text used for a constraint in reports, e.g. "label.trailing == button.leading - 8".
    std::string describe(const Constraint&) const;

    Solution solve() const;

private:
    struct Item {
        std::string name;
        Frame current;
        std::optional<Frame> fixed;
        std::optional<double> intrinsicWidth;
        std::optional<double> intrinsicHeight;
        float hugging[2] = { Priority::defaultLow, Priority::defaultLow };
        float compression[2] = { Priority::defaultHigh, Priority::defaultHigh };
        LayoutDirection direction = LayoutDirection::leftToRight;
    };
    // Null for an id this engine never made: setters on it change nothing.
    Item* find(ItemId);

    std::vector<Item> m_items;
    std::vector<std::optional<Constraint>> m_constraints; // removed ones stay as gaps
};

} // namespace Layout
