// Where constrained items end up: edges with constants, chains, centring, sizes, multipliers,
// right-to-left items and constants changed between solves.
#include "LayoutFixture.h"

namespace LayoutTesting {
namespace {

using A = Attribute;
using LayoutPlacement = LayoutFixture;

// The right-hand column of the camera screen: four 50-point buttons stacked around the vertical
// centre, and a close button centred on the flash button's column.
TEST_F(LayoutPlacement, StackedColumnAroundTheCentre)
{
    ItemId sw = engine.addItem("switch"), flash = engine.addItem("flash"), timer = engine.addItem("timer"),
           edit = engine.addItem("edit"), close = engine.addItem("close");
    for (ItemId b : { sw, flash, timer, edit, close })
        size(b, 50, 50);
    for (ItemId b : { sw, flash, timer, edit })
        pin(b, A::trailing, root, A::trailing, -15);
    pin(sw, A::bottom, root, A::centerY, -10);
    pin(flash, A::bottom, sw, A::top, -20);
    pin(timer, A::top, root, A::centerY, 10);
    pin(edit, A::top, timer, A::bottom, 20);
    pin(close, A::centerX, flash, A::centerX);
    pin(close, A::top, root, A::top, 50);

    Solution s = engine.solve();
    EXPECT_TRUE(s.diagnostics.empty());
    EXPECT_EQ(s.frames[sw], (Frame { 325, 362, 50, 50 }));
    EXPECT_EQ(s.frames[flash], (Frame { 325, 292, 50, 50 }));
    EXPECT_EQ(s.frames[timer], (Frame { 325, 432, 50, 50 }));
    EXPECT_EQ(s.frames[edit], (Frame { 325, 502, 50, 50 }));
    EXPECT_EQ(s.frames[close], (Frame { 325, 50, 50, 50 }));
}

// The Albums launcher: a 60-point container above a 49-point tab bar, an icon centred in it.
TEST_F(LayoutPlacement, CornerButtonWithCentredIcon)
{
    ItemId container = engine.addItem("container"), icon = engine.addItem("icon");
    size(container, 60, 60);
    pin(container, A::trailing, root, A::trailing, -25);
    pin(container, A::bottom, root, A::bottom, -25 - 49);
    size(icon, 35, 35);
    pin(icon, A::centerX, container, A::centerX);
    pin(icon, A::centerY, container, A::centerY);

    Solution s = engine.solve();
    EXPECT_TRUE(s.diagnostics.empty());
    EXPECT_EQ(s.frames[container], (Frame { 305, 710, 60, 60 }));
    EXPECT_EQ(s.frames[icon], (Frame { 317.5, 722.5, 35, 35 }));
}

// Sizes that come only from edges: a view filled into its superview with padding, and a chain
// whose middle item stretches between its neighbours.
TEST_F(LayoutPlacement, SizesDecidedByEdges)
{
    ItemId filled = engine.addItem("filled");
    pin(filled, A::top, root, A::top, 8);
    pin(filled, A::leading, root, A::leading, 8);
    pin(filled, A::trailing, root, A::trailing, -8);
    pin(filled, A::bottom, root, A::bottom, -8);

    ItemId a = engine.addItem("a"), b = engine.addItem("b"), c = engine.addItem("c");
    for (ItemId i : { a, b, c }) {
        fix(i, A::height, 20);
        pin(i, A::top, root, A::top);
    }
    fix(a, A::width, 40);
    fix(c, A::width, 60);
    pin(a, A::leading, root, A::leading, 10);
    pin(b, A::leading, a, A::trailing, 8);
    pin(c, A::leading, b, A::trailing, 8);
    pin(c, A::trailing, root, A::trailing, -10);

    Solution s = engine.solve();
    EXPECT_TRUE(s.diagnostics.empty());
    EXPECT_EQ(s.frames[filled], (Frame { 8, 8, 374, 828 }));
    EXPECT_EQ(s.frames[b], (Frame { 58, 0, 254, 20 }));
    EXPECT_EQ(s.frames[c].x, 320);
}

// Multipliers: half the superview's width, and a 4:3 aspect ratio on the item itself.
TEST_F(LayoutPlacement, Multipliers)
{
    ItemId half = engine.addItem("half");
    Constraint c;
    c.firstItem = half;
    c.firstAttribute = A::width;
    c.secondItem = root;
    c.secondAttribute = A::width;
    c.multiplier = 0.5;
    c.constant = 10;
    engine.addConstraint(c);
    c.firstAttribute = A::height;
    c.secondItem = half;
    c.secondAttribute = A::width;
    c.multiplier = 0.75;
    c.constant = 0;
    engine.addConstraint(c);
    pin(half, A::left, root, A::left);
    pin(half, A::top, root, A::top);

    Solution s = engine.solve();
    EXPECT_TRUE(s.diagnostics.empty());
    EXPECT_EQ(s.frames[half], (Frame { 0, 0, 205, 153.75 }));
}

// Leading and trailing follow the item's direction; the same constraints stay inside the
// superview both ways round.
TEST_F(LayoutPlacement, LeadingAndTrailingFollowTheDirection)
{
    struct Case {
        LayoutDirection direction;
        double leadingX, trailingX;
    } cases[] = {
        { LayoutDirection::leftToRight, 10, 325 }, // leading 10 in from the left; trailing 15 in from the right
        { LayoutDirection::rightToLeft, 330, 15 }, // mirrored
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.direction == LayoutDirection::leftToRight ? "left to right" : "right to left");
        Engine e;
        ItemId r = e.addItem("root"), lead = e.addItem("lead"), trail = e.addItem("trail");
        e.setFixedFrame(r, Frame { 0, 0, 390, 844 });
        for (ItemId i : { r, lead, trail })
            e.setLayoutDirection(i, row.direction);
        auto add = [&](ItemId i, A attribute, std::optional<ItemId> other, A otherAttribute, double constant) {
            Constraint c;
            c.firstItem = i;
            c.firstAttribute = attribute;
            c.secondItem = other;
            c.secondAttribute = otherAttribute;
            c.constant = constant;
            e.addConstraint(c);
        };
        for (ItemId i : { lead, trail }) {
            add(i, A::width, std::nullopt, A::width, 50);
            add(i, A::height, std::nullopt, A::height, 50);
            add(i, A::top, r, A::top, 0);
        }
        add(lead, A::leading, r, A::leading, 10);
        add(trail, A::trailing, r, A::trailing, -15);
        Solution s = e.solve();
        EXPECT_TRUE(s.diagnostics.empty());
        EXPECT_EQ(s.frames[lead].x, row.leadingX);
        EXPECT_EQ(s.frames[trail].x, row.trailingX);
    }
}

// A later solve sees a changed constant and a removed constraint; unknown ids are refused.
TEST_F(LayoutPlacement, EditsBetweenSolves)
{
    ItemId v = engine.addItem("v");
    size(v, 10, 10);
    ConstraintId left = pin(v, A::left, root, A::left, 5);
    ConstraintId top = pin(v, A::top, root, A::top, 5);
    EXPECT_EQ(engine.solve().frames[v], (Frame { 5, 5, 10, 10 }));

    EXPECT_TRUE(engine.setConstant(left, 40));
    EXPECT_TRUE(engine.removeConstraint(top));
    pin(v, A::bottom, root, A::bottom);
    EXPECT_EQ(engine.solve().frames[v], (Frame { 40, 834, 10, 10 }));

    EXPECT_FALSE(engine.removeConstraint(top));
    EXPECT_FALSE(engine.setConstant(999, 1));
    EXPECT_EQ(engine.constraintCount(), 4u);
}

} // namespace
} // namespace LayoutTesting
