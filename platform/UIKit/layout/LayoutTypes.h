#pragma once
// The vocabulary of the constraint solver: items, attributes, relations, priorities and the
// constraints built from them. Pure values; no UIKit class appears here.
//
// Model. Every item has four variables: x (its minimum X, the left edge), y (its minimum Y, the
// top edge), width and height, all in points. Every attribute is linear in them:
//   left = x              right = x + width        centerX = x + width / 2     width  = width
//   top  = y              bottom = y + height      centerY = y + height / 2    height = height
//   leading / trailing    = left / right for a left-to-right item, right / left for right-to-left;
//   for a right-to-left first item the constant of a leading or trailing constraint counts
//   leftwards (and ≤ / ≥ swap), so the same constraint lies inside its superview either way.
//
// Coordinate space. One engine solves all its items in a single common space, chosen by the
// caller (for a view tree: the coordinate space of the root being laid out, usually the window).
// The engine knows nothing of superviews; a view's frame in its superview is its solved frame
// minus the superview's solved (or fixed) origin. A constraint between a view and its superview
// therefore needs no conversion: both items live in the same space.
#include <cstddef>
#include <optional>
#include <string>

namespace Layout {

using ItemId = std::size_t;
using ConstraintId = std::size_t;

// A rectangle in the engine's common space, top-left origin, y down, points.
struct Frame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    friend bool operator==(const Frame&, const Frame&) = default;
};

enum class Attribute { left, right, top, bottom, leading, trailing, width, height, centerX, centerY };

enum class Axis { horizontal, vertical };

enum class LayoutDirection { leftToRight, rightToLeft };

// The relation between the first item's attribute and the right-hand side.
enum class Relation { lessThanOrEqual = -1, equal = 0, greaterThanOrEqual = 1 };

// Priorities as on the device: 1000 is required, anything in (0, 1000) is optional and gives way
// to every higher priority.
namespace Priority {
inline constexpr float required = 1000;
inline constexpr float defaultHigh = 750;
inline constexpr float defaultLow = 250;
inline constexpr float fittingSizeLevel = 50;
} // namespace Priority

// first.firstAttribute  (relation)  multiplier × second.secondAttribute + constant,
// or, without a second item,  first.firstAttribute (relation) constant.
struct Constraint {
    ItemId firstItem = 0;
    Attribute firstAttribute = Attribute::left;
    Relation relation = Relation::equal;
    std::optional<ItemId> secondItem;
    Attribute secondAttribute = Attribute::left;
    double multiplier = 1;
    double constant = 0;
    float priority = Priority::required;
    // Used in reports; empty means the engine writes one from the items' names.
    std::string description;
};

// What a solve found worth telling. Each appears at most once per solve.
struct Diagnostic {
    enum class Kind {
        conflict,  // a required constraint that contradicts those already accepted; it was skipped
        invalid,   // a constraint that cannot be expressed (unknown item, mixed axes, bad number)
        ambiguous, // an item whose position or size no constraint decides; it kept its current value
    };
    Kind kind;
    std::string message;
    std::optional<ConstraintId> constraint;
    std::optional<ItemId> item;
};

Axis axisOf(Attribute);
bool isDimension(Attribute);
const char* nameOf(Attribute);
const char* nameOf(Relation);

} // namespace Layout
