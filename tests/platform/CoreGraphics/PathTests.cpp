// Paths: arc direction, bounding boxes, containment, and cutting by length (strokeStart/End).
#include <CoreGraphics/CGPath.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

TEST(Path, ArcDirectionAndSweep)
{
    // Not clockwise: the angle grows, from +x towards +y.
    CGPath quarter;
    quarter.addArc({ 0, 0 }, 10, 0, kPi / 2, false);
    ASSERT_TRUE(quarter.currentPoint());
    EXPECT_NEAR(quarter.currentPoint()->x, 0, 1e-9);
    EXPECT_NEAR(quarter.currentPoint()->y, 10, 1e-9);
    CGRect box = quarter.pathBoundingBox();
    EXPECT_NEAR(box.size.width, 10, 1e-6);
    EXPECT_NEAR(box.size.height, 10, 1e-6);
    EXPECT_GE(box.origin.y, -1e-9); // stayed in the +y half

    // Clockwise from 0 to π/2 goes the long way round, through −y.
    CGPath longWay;
    longWay.addArc({ 0, 0 }, 10, 0, kPi / 2, true);
    CGRect big = longWay.pathBoundingBox();
    EXPECT_NEAR(big.origin.y, -10, 1e-6);
    EXPECT_NEAR(big.size.width, 20, 1e-6);
    EXPECT_NEAR(longWay.length(), 10 * 1.5 * kPi, 0.01);
}

TEST(Path, BoundingBoxesOfCurves)
{
    CGPath circle = CGPathCreateWithEllipseInRect(CGRectMake(10, 20, 40, 40), nullptr);
    CGRect tight = circle.pathBoundingBox();
    EXPECT_NEAR(tight.origin.x, 10, 1e-9);
    EXPECT_NEAR(tight.size.width, 40, 1e-9);
    EXPECT_NEAR(circle.length(), kPi * 40, 0.05);
    // A curve's control points lie outside its extent.
    CGPath bump;
    bump.moveTo({ 0, 0 });
    bump.addCurveTo({ 0, -40 }, { 10, -40 }, { 10, 0 });
    EXPECT_NEAR(bump.boundingBox().origin.y, -40, 1e-9);
    EXPECT_NEAR(bump.pathBoundingBox().origin.y, -30, 1e-9); // the curve peaks at ¾ of the handles
    EXPECT_TRUE(CGRectIsNull(CGPath().boundingBox()));
}

TEST(Path, ContainsUnderBothFillRules)
{
    CGPath rings;
    rings.addRect(CGRectMake(0, 0, 100, 100));
    rings.addRect(CGRectMake(25, 25, 50, 50)); // same direction: winding 2 inside
    EXPECT_TRUE(rings.containsPoint({ 50, 50 }, false));
    EXPECT_FALSE(rings.containsPoint({ 50, 50 }, true));
    EXPECT_TRUE(rings.containsPoint({ 10, 10 }, true));
    EXPECT_FALSE(rings.containsPoint({ 150, 50 }, false));
    CGAffineTransform shift = CGAffineTransformMakeTranslation(100, 0);
    EXPECT_TRUE(CGPathContainsPoint(rings, &shift, { 110, 10 }, false));
}

TEST(Path, SegmentsAfterCloseRestartAtTheSubpathStart)
{
    CGPath p;
    p.moveTo({ 5, 5 });
    p.addLineTo({ 15, 5 });
    p.closeSubpath();
    p.addLineTo({ 5, 20 });
    ASSERT_EQ(p.elements().size(), 5u);
    EXPECT_EQ(p.elements()[3].type, CGPathElementType::moveToPoint);
    EXPECT_EQ(p.elements()[3].points[0], (CGPoint { 5, 5 }));
}

TEST(Path, TrimmedByLength)
{
    CGPath line;
    line.moveTo({ 0, 0 });
    line.addLineTo({ 100, 0 });
    line.addLineTo({ 100, 100 }); // 200 long
    CGPath half = line.trimmed(0, 0.5);
    ASSERT_TRUE(half.currentPoint());
    EXPECT_NEAR(half.currentPoint()->x, 100, 1e-9);
    EXPECT_NEAR(half.currentPoint()->y, 0, 1e-9);
    EXPECT_NEAR(half.length(), 100, 1e-9);
    CGPath middle = line.trimmed(0.25, 0.75);
    EXPECT_EQ(middle.elements().front().points[0], (CGPoint { 50, 0 }));
    EXPECT_NEAR(middle.currentPoint()->y, 50, 1e-9);
    EXPECT_TRUE(line.trimmed(0.6, 0.6).isEmpty());
    EXPECT_TRUE(line.trimmed(0.7, 0.2).isEmpty());
    EXPECT_EQ(line.trimmed(0, 1), line);

    // Curves are cut on the curve: half a circle started at angle 0 ends at angle π.
    CGPath circle;
    circle.addArc({ 0, 0 }, 10, 0, 2 * kPi, false);
    CGPath arc = circle.trimmed(0, 0.5);
    EXPECT_NEAR(arc.currentPoint()->x, -10, 0.05);
    EXPECT_NEAR(arc.currentPoint()->y, 0, 0.05);
    EXPECT_NEAR(arc.length(), 10 * kPi, 0.05);
}

TEST(Path, RoundedRectsStayInsideAndClampTheRadius)
{
    CGRect r = CGRectMake(0, 0, 100, 40);
    for (bool continuous : { false, true }) {
        SCOPED_TRACE(continuous ? "continuous" : "circular");
        CGPath p;
        if (continuous)
            p.addContinuousRoundedRect(r, 100); // clamped to 20
        else
            p.addRoundedRect(r, 100, 100);
        CGRect box = p.pathBoundingBox();
        EXPECT_NEAR(box.size.width, 100, 1e-6);
        EXPECT_NEAR(box.size.height, 40, 1e-6);
        EXPECT_TRUE(p.containsPoint({ 50, 20 }));
        EXPECT_FALSE(p.containsPoint({ 1, 1 })); // the corner is cut
        EXPECT_TRUE(p.containsPoint({ 50, 1 }));  // the straight edge is not
    }
}

} // namespace
