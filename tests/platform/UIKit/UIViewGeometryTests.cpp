/*
 * Pins down view geometry as callers read it back: the frame derived from bounds, centre and
 * transform, conversion between views, hit-testing, resizing with the parent, safe-area insets,
 * and tint passed down the tree. Steps inside a test build on the state left by earlier ones, so
 * reordering them changes the expected numbers. Conversion and hit-test cases run from tables
 * whose row names appear in failures. The safe-area test alone needs the fixture's window and root
 * controller; the others work on views attached to no window.
 */
#include "UIKitFixture.h"

#include <UIKit/UIView.h>

#include <cmath>

using namespace UIKitTesting;

namespace {

// An absolute tolerance for results that went through a transform, where sines, cosines and
// divisions leave tiny residues. Plain frame arithmetic on whole numbers is compared exactly
// instead.
void expectNear(CGPoint actual, CGPoint expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

void expectNear(CGRect actual, CGRect expected)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
}

} // namespace

TEST(UIViewGeometry, FrameBoundsCenterAndTransformAgree)
{
    auto view = make<UIView>(CGRectMake(10, 20, 100, 50));
    EXPECT_EQ(view->bounds(), CGRectMake(0, 0, 100, 50));
    // The centre is in the superview's coordinates: 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
    EXPECT_EQ(view->center(), CGPointMake(60, 45));

    view->setCenter({ 200, 200 });
    EXPECT_EQ(view->frame(), CGRectMake(150, 175, 100, 50));

    view->setBounds(CGRectMake(5, 5, 40, 20)); // keeps the centre
    // Half the new size is taken from the centre: 200 - 20 = 180 and 200 - 10 = 190. The bounds
    // origin (5, 5) moves the content inside the view and has no part in the frame.
    EXPECT_EQ(view->frame(), CGRectMake(180, 190, 40, 20));

    // A scale grows the frame about the centre; bounds stay.
    view->setTransform(CGAffineTransformMakeScale(2, 3));
    // The 40 × 20 bounds become 80 × 60 around (200, 200), so the corner is at 200 - 40 = 160 and
    // 200 - 30 = 170.
    expectNear(view->frame(), CGRectMake(160, 170, 80, 60));
    EXPECT_EQ(view->bounds().size, CGSizeMake(40, 20));
    // Setting the frame under that transform sizes the bounds so the scaled box matches.
    view->setFrame(CGRectMake(0, 0, 100, 90));
    // The scale is divided out: 100 / 2 = 50 and 90 / 3 = 30. The origin (5, 5) set earlier has to
    // survive, since setting a frame changes size and centre only.
    expectNear(view->bounds(), CGRectMake(5, 5, 50, 30));
    expectNear(view->center(), CGPointMake(50, 45));
    // A quarter turn swaps the frame's sides.
    view->setTransform(CGAffineTransformMakeRotation(M_PI / 2));
    // The rotation replaces the scale rather than adding to it. Bounds of 50 × 30 give a 30 × 50
    // box around (50, 45), hence the corner (35, 20).
    expectNear(view->frame(), CGRectMake(35, 20, 30, 50));
    EXPECT_EQ(view->alpha(), 1);
    EXPECT_FALSE(view->isHidden());
}

TEST(UIViewGeometry, ConvertPointBetweenViews)
{
    auto root = make<UIView>(CGRectMake(0, 0, 400, 800));
    auto a = make<UIView>(CGRectMake(100, 100, 200, 200));
    auto b = make<UIView>(CGRectMake(10, 20, 50, 50));
    auto c = make<UIView>(CGRectMake(300, 500, 50, 50));
    root->addSubview(a);
    a->addSubview(b);
    root->addSubview(c);
    // The size is unchanged, so the frame of a stays at (100, 100) and only what lies inside it
    // shifts.
    a->setBounds(CGRectMake(0, 50, 200, 200)); // scrolled: content 50 points up

    // Worked for b to root: (0, 0) is (10, 20) in a; less the bounds origin (0, 50) that is (10,
    // -30); plus the frame origin (100, 100) it is (110, 70). Between cousins the path goes up to
    // root and down again: (5, 5) is (115, 75) in root, less (300, 500) for c.
    struct Row {
        const char* what;
        UIView* from;
        UIView* to;
        CGPoint point;
        CGPoint expected;
    } rows[] = {
        { "child to root", b.get(), root.get(), { 0, 0 }, { 110, 70 } },
        { "root to child", root.get(), b.get(), { 110, 70 }, { 0, 0 } },
        { "between cousins", b.get(), c.get(), { 5, 5 }, { -185, -425 } },
        { "to the root space (null)", b.get(), nullptr, { 1, 1 }, { 111, 71 } },
        { "same view", a.get(), a.get(), { 7, 8 }, { 7, 8 } },
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.what);
        expectNear(row.from->convertPointToView(row.point, row.to), row.expected);
        // The same conversion asked from the other end must agree. A null target stands for the
        // root space and cannot be the receiver, so that row is checked in one direction.
        if (row.to)
            expectNear(row.to->convertPointFromView(row.point, row.from), row.expected);
    }

    // Transforms count: c scaled 2x about its centre (325, 525).
    c->setTransform(CGAffineTransformMakeScale(2, 2));
    // The corner lies 25 points left of and above the centre; doubled, that is 50, giving 325 - 50
    // = 275 and 525 - 50 = 475.
    expectNear(c->convertPointToView({ 0, 0 }, root.get()), { 275, 475 });
    expectNear(c->convertPointFromCoordinateSpace({ 275, 475 }, *root), { 0, 0 });
    expectNear(b->convertRectToView(b->bounds(), root.get()), CGRectMake(110, 70, 50, 50));
}

TEST(UIViewGeometry, HitTestSkipsHiddenTransparentAndNonInteractiveViews)
{
    auto root = make<UIView>(CGRectMake(0, 0, 300, 300));
    auto back = make<UIView>(CGRectMake(0, 0, 200, 200));
    auto front = make<UIView>(CGRectMake(50, 50, 100, 100));
    auto inner = make<UIView>(CGRectMake(10, 10, 20, 20));
    // Later siblings lie on top, so front must be added after back for the overlap rows to mean
    // anything.
    root->addSubview(back);
    root->addSubview(front);
    front->addSubview(inner);

    // In root's coordinates front covers 50 to 150 on both axes and inner covers 60 to 80. The
    // right-edge row shows the range is half open: x = 150 already belongs to back. In the last
    // row inner spans (170, 210) to (190, 230) and contains the point, but front does not, so the
    // search never descends to inner.
    struct Row {
        const char* what;
        std::function<void()> change;
        CGPoint point;
        UIView* expected;
    } rows[] = {
        { "front-most wins", [] {}, { 70, 70 }, inner.get() },
        { "the front view itself", [] {}, { 100, 100 }, front.get() },
        { "outside everything but the root", [] {}, { 250, 250 }, root.get() },
        { "hidden front", [&] { front->setHidden(true); }, { 100, 100 }, back.get() },
        { "alpha below 0.01", [&] { front->setAlpha(0.009); }, { 100, 100 }, back.get() },
        { "alpha at 0.01 still hits", [&] { front->setAlpha(0.01); }, { 100, 100 }, front.get() },
        { "interaction off skips its subtree", [&] { front->setUserInteractionEnabled(false); }, { 70, 70 }, back.get() },
        { "point on the right edge is outside", [] {}, { 150, 100 }, back.get() },
        { "subviews outside their superview's bounds are not hit", [&] { inner->setFrame(CGRectMake(120, 160, 20, 20)); },
            { 175, 215 }, root.get() },
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Everything a row may have changed is put back before the next change, which keeps the
        // rows independent of their order.
        front->setHidden(false);
        front->setAlpha(1);
        front->setUserInteractionEnabled(true);
        inner->setFrame(CGRectMake(10, 10, 20, 20));
        row.change();
        EXPECT_EQ(root->hitTest(row.point, nullptr).get(), row.expected);
    }
    // A hidden view rules itself out along with its subviews, even though back contains the point.
    root->setHidden(true);
    EXPECT_EQ(root->hitTest({ 10, 10 }, nullptr), nullptr);
}

TEST(UIViewGeometry, AutoresizingFollowsTheSuperviewsSize)
{
    auto parent = make<UIView>(CGRectMake(0, 0, 100, 100));
    auto stretchy = make<UIView>(CGRectMake(10, 10, 80, 80));
    stretchy->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    auto pinnedRight = make<UIView>(CGRectMake(70, 0, 20, 20));
    pinnedRight->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    auto fixed = make<UIView>(CGRectMake(0, 0, 10, 10));
    parent->addSubview(stretchy);
    parent->addSubview(pinnedRight);
    parent->addSubview(fixed);

    // The parent grows by 100 × 50. The flexible sides of stretchy absorb it, 80 + 100 = 180 and
    // 80 + 50 = 130, while pinnedRight moves from 70 to 170 and keeps its 10-point right margin.
    parent->setFrame(CGRectMake(0, 0, 200, 150));
    EXPECT_EQ(stretchy->frame(), CGRectMake(10, 10, 180, 130));
    EXPECT_EQ(pinnedRight->frame(), CGRectMake(170, 0, 20, 20));
    EXPECT_EQ(fixed->frame(), CGRectMake(0, 0, 10, 10));

    parent->setAutoresizesSubviews(false);
    parent->setFrame(CGRectMake(0, 0, 100, 100));
    // With resizing switched off the child keeps its size, although the parent is now smaller than
    // it.
    EXPECT_EQ(stretchy->frame(), CGRectMake(10, 10, 180, 130));
}

TEST_F(UIKitFixture, SafeAreaInsetsAreTheWindowsPartTheViewOverlaps)
{
    EXPECT_EQ(window->safeAreaInsets(), UIEdgeInsetsMake(47, 0, 34, 0));
    EXPECT_EQ(root->view()->safeAreaInsets(), UIEdgeInsetsMake(47, 0, 34, 0));
    auto middle = make<UIView>(CGRectMake(0, 100, 390, 600));
    auto top = make<UIView>(CGRectMake(0, 20, 390, 100));
    root->view()->addSubview(middle);
    root->view()->addSubview(top);
    // Spanning y from 100 to 700, this view reaches neither the top nor the bottom inset.
    EXPECT_EQ(middle->safeAreaInsets(), UIEdgeInsetsZero);
    // The view starts at y = 20 and the top inset ends at 47, so 47 - 20 = 27 points overlap.
    EXPECT_EQ(top->safeAreaInsets(), UIEdgeInsetsMake(27, 0, 0, 0));
    // A view outside a window has no insets to overlap.
    EXPECT_EQ(make<UIView>()->safeAreaInsets(), UIEdgeInsetsZero);
}

TEST(UIViewGeometry, TintIsInheritedUntilSet)
{
    struct TintView : UIView {
        int changes = 0;
        void tintColorDidChange() override { ++changes; }
    };
    auto parent = make<UIView>();
    auto child = make<TintView>();
    parent->addSubview(child);
    EXPECT_EQ(child->tintColor(), UIColor::systemBlueColor());
    // Cleared so that notifications caused by attaching the child don't count below.
    child->changes = 0;
    parent->setTintColor(UIColor::redColor());
    EXPECT_EQ(child->tintColor(), UIColor::redColor());
    // An inherited change notifies the child too, although nothing was set on it.
    EXPECT_EQ(child->changes, 1);
    child->setTintColor(UIColor::greenColor());
    parent->setTintColor(UIColor::blueColor());
    EXPECT_EQ(child->tintColor(), UIColor::greenColor());
    EXPECT_EQ(child->changes, 2); // its own change only
}
