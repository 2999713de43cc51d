/*
 * Gives each layout test its own engine with a root of known size, so expected frames can be
 * worked out by hand. The builders add required equalities unless told otherwise and return ids
 * that a test can match against diagnostics or use for later edits. Frames and diagnostics come
 * from the solve the test calls afterwards.
 */
#pragma once
// A root item of the default screen size, fixed at the origin, and one-line constraint builders
// shaped like the anchor helpers the screens use (view anchor = other anchor + constant).
#include <UIKit/layout/LayoutEngine.h>

#include <gtest/gtest.h>

namespace LayoutTesting {

using namespace Layout;

struct LayoutFixture : testing::Test {
    Engine engine;
    // Must stay below engine: members are initialised in declaration order, and this initialiser
    // calls it.
    ItemId root = engine.addItem("root");

    LayoutFixture() { engine.setFixedFrame(root, Frame { 0, 0, 390, 844 }); }

    // The constant is added to b's side, so insets from the right are negative: trailing with -15
    // against a 390-wide root ends at 375.
    ConstraintId pin(ItemId a, Attribute attributeA, ItemId b, Attribute attributeB, double constant = 0,
        float priority = Priority::required, Relation relation = Relation::equal)
    {
        Constraint c;
        c.firstItem = a;
        c.firstAttribute = attributeA;
        c.secondItem = b;
        c.secondAttribute = attributeB;
        c.constant = constant;
        c.priority = priority;
        c.relation = relation;
        return engine.addConstraint(c);
    }
    ConstraintId fix(ItemId a, Attribute attribute, double constant, float priority = Priority::required,
        Relation relation = Relation::equal)
    {
        Constraint c;
        c.firstItem = a;
        c.firstAttribute = attribute;
        c.constant = constant;
        c.priority = priority;
        c.relation = relation;
        return engine.addConstraint(c);
    }
    void size(ItemId a, double width, double height)
    {
        fix(a, Attribute::width, width);
        fix(a, Attribute::height, height);
    }
    static std::size_t count(const Solution& s, Diagnostic::Kind kind)
    {
        std::size_t n = 0;
        for (const auto& d : s.diagnostics)
            n += d.kind == kind;
        return n;
    }
};

} // namespace LayoutTesting

namespace Layout {
// Sits in Frame's own namespace because GoogleTest finds PrintTo by argument-dependent lookup.
inline void PrintTo(const Frame& f, std::ostream* os)
{
    *os << "{" << f.x << ", " << f.y << ", " << f.width << ", " << f.height << "}";
}
} // namespace Layout
