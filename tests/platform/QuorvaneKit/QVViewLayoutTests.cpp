/*
 * Checks that the QVViewLayout helpers add the right constraints and that solving them gives the
 * right frames. Most tests start with a child already inside a container, apply helpers to it, and
 * then either inspect the constraint lists or run a layout and compare frames. The child is added
 * first because an edge can only be tied to another view's anchor when both views share an
 * ancestor.
 */
#include <QuorvaneKit/QVViewLayout.h>

#include <UIKit/NSLayoutConstraint.h>

#include <gtest/gtest.h>

namespace {

// A 390 x 844 container with one child, laid out without a window.
struct QVViewLayoutTests : testing::Test {
    Ref<UIView> container = make<UIView>(CGRectMake(0, 0, 390, 844));
    Ref<UIView> child = make<UIView>();

    void SetUp() override { container->addSubview(child); }
    // Runs the pending layout before reading, because new constraints do not move the frame until
    // then.
    CGRect solved()
    {
        container->layoutIfNeeded();
        return child->frame();
    }
    // Counts both lists, since a size constraint is held by the child itself and one between child
    // and container by the container.
    size_t constraintCount() const { return container->constraints().size() + child->constraints().size(); }
};

TEST_F(QVViewLayoutTests, SizeSkipsZeroComponents)
{
    QVViewLayout::size(*child, CGSizeMake(0, 50));
    EXPECT_FALSE(child->translatesAutoresizingMaskIntoConstraints());
    ASSERT_EQ(child->constraints().size(), 1u);
    EXPECT_EQ(child->constraints()[0]->firstAttribute(), NSLayoutAttribute::height);
    // The zero width gives no constraint at all, not a width of 0, so the height is the only
    // entry.
    EXPECT_EQ(child->constraints()[0]->constant(), 50);
}

TEST_F(QVViewLayoutTests, EdgePaddingsAreAddedWithTheCallersSign)
{
    // The launcher's placement: 25 points inside the trailing edge, 25 above an 83-point bar.
    QVViewLayout::size(*child, CGSizeMake(60, 60));
    QVViewLayout::trailing(*child, container->trailingAnchor(), -25);
    QVViewLayout::bottom(*child, container->bottomAnchor(), -25 - 83);
    // x is 390 - 25 - 60 = 305 and y is 844 - 108 - 60 = 676.
    EXPECT_EQ(solved(), CGRectMake(305, 676, 60, 60));
}

TEST_F(QVViewLayoutTests, TopPaddingAndCentringOnAnchors)
{
    QVViewLayout::size(*child, CGSizeMake(90, 90));
    QVViewLayout::top(*child, container->topAnchor(), 10);
    QVViewLayout::x(*child, container->centerXAnchor());
    // Centred across: (390 - 90) / 2 = 150.
    EXPECT_EQ(solved(), CGRectMake(150, 10, 90, 90));

    auto other = make<UIView>();
    container->addSubview(other);
    QVViewLayout::size(*other, CGSizeMake(35, 35));
    QVViewLayout::x(*other, container->centerXAnchor(), container->centerYAnchor());
    container->layoutIfNeeded();
    // (390 - 35) / 2 = 177.5 and (844 - 35) / 2 = 404.5, so half points are kept and not rounded.
    EXPECT_EQ(other->frame(), CGRectMake(177.5, 404.5, 35, 35));
}

TEST_F(QVViewLayoutTests, AbsentEdgeAnchorMakesNoConstraintButStopsTranslation)
{
    QVViewLayout::bottom(*child, nullptr, 20);
    QVViewLayout::top(*child, nullptr, 20);
    QVViewLayout::trailing(*child, nullptr, 20);
    // Translation goes off even though nothing was added, so the caller still has to place the
    // view with other constraints.
    EXPECT_FALSE(child->translatesAutoresizingMaskIntoConstraints());
    EXPECT_EQ(constraintCount(), 0u);
}

TEST_F(QVViewLayoutTests, FillPinsAllFourEdgesToTheSuperview)
{
    QVViewLayout::fill(*child);
    ASSERT_EQ(container->constraints().size(), 4u);
    // The order in which fill adds its constraints is part of what is checked, so reordering them
    // there fails this test.
    const NSLayoutAttribute order[] = { NSLayoutAttribute::top, NSLayoutAttribute::leading, NSLayoutAttribute::trailing,
        NSLayoutAttribute::bottom };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(container->constraints()[i]->firstAttribute(), order[i]);
        EXPECT_EQ(container->constraints()[i]->firstView(), child.get());
        EXPECT_EQ(container->constraints()[i]->secondView(), container.get());
    }
    EXPECT_EQ(solved(), CGRectMake(0, 0, 390, 844));
}

TEST(QVViewLayoutDeathTests, PreconditionsStopWithAMessage)
{
    // This style runs the death test in a freshly started process, which avoids forking one that
    // may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(QVViewLayout::fill(*make<UIView>()), "fill needs a view that has a superview");
    EXPECT_DEATH(QVViewLayout::x(*make<UIView>(), nullptr), "x: needs an X-axis anchor");
}

} // namespace
