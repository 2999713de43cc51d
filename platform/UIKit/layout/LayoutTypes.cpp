/*
 * Sorts constraint attributes by axis, tells lengths from positions, and spells attributes and
 * relations as short text.
 */
#include "LayoutTypes.h"

namespace Layout {

Axis axisOf(Attribute attribute)
{
    switch (attribute) {
    case Attribute::top:
    case Attribute::bottom:
    case Attribute::height:
    case Attribute::centerY:
        return Axis::vertical;
    // Besides left, right, leading, trailing, width and centerX, this takes an attribute added to
    // the enum later, so a new vertical one needs its own case above.
    default:
        return Axis::horizontal;
    }
}

bool isDimension(Attribute attribute)
{
    return attribute == Attribute::width || attribute == Attribute::height;
}

const char* nameOf(Attribute attribute)
{
    switch (attribute) {
    case Attribute::left: return "left";
    case Attribute::right: return "right";
    case Attribute::top: return "top";
    case Attribute::bottom: return "bottom";
    case Attribute::leading: return "leading";
    case Attribute::trailing: return "trailing";
    case Attribute::width: return "width";
    case Attribute::height: return "height";
    case Attribute::centerX: return "centerX";
    case Attribute::centerY: return "centerY";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer.
    return "?";
}

const char* nameOf(Relation relation)
{
    switch (relation) {
    case Relation::lessThanOrEqual: return "<=";
    case Relation::equal: return "==";
    case Relation::greaterThanOrEqual: return ">=";
    }
    return "?";
}

} // namespace Layout
