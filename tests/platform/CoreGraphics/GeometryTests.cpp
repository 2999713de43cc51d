// Rectangle rules (standardizing, null, half-open containment, enclosing rounding) and affine
// transforms (order, inversion, bounding boxes, decomposition).
#include <CoreGraphics/CGAffineTransform.h>
#include <CoreGraphics/CGGeometry.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Checks rectangle and transform functions against results worked out by hand. Values that pass
// through trigonometry or division go to the two helpers, which compare field by field within a
// tolerance, while results expected to be exact use EXPECT_EQ on whole values. Tables run many
// inputs through one loop, with SCOPED_TRACE naming the row in a failure. The tests share no
// mutable state, so their order does not matter.
constexpr double kPi = std::numbers::pi;

// Compares the stored fields, not the standardizing getters, so a result left with a negative size
// fails here even where CGRectEqualToRect would accept it.
void expectRect(const CGRect& actual, const CGRect& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance) << NSStringFromCGRect(actual);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance) << NSStringFromCGRect(actual);
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance) << NSStringFromCGRect(actual);
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance) << NSStringFromCGRect(actual);
}

void expectTransform(const CGAffineTransform& a, const CGAffineTransform& b, double tolerance = 1e-9)
{
    EXPECT_NEAR(a.a, b.a, tolerance);
    EXPECT_NEAR(a.b, b.b, tolerance);
    EXPECT_NEAR(a.c, b.c, tolerance);
    EXPECT_NEAR(a.d, b.d, tolerance);
    EXPECT_NEAR(a.tx, b.tx, tolerance);
    EXPECT_NEAR(a.ty, b.ty, tolerance);
}

TEST(RectRules, NegativeSizesReadStandardized)
{
    // The stored origin is the far corner: x runs from 10 − 4 = 6 to 10 and y from 20 − 6 = 14 to
    // 20.
    CGRect r = CGRectMake(10, 20, -4, -6);
    EXPECT_EQ(CGRectGetMinX(r), 6);
    EXPECT_EQ(CGRectGetMaxX(r), 10);
    EXPECT_EQ(CGRectGetMinY(r), 14);
    EXPECT_EQ(CGRectGetMaxY(r), 20);
    EXPECT_EQ(CGRectGetMidX(r), 8);
    EXPECT_EQ(CGRectGetWidth(r), 4);
    EXPECT_EQ(CGRectGetHeight(r), 6);
    // Equality compares standardized rectangles.
    EXPECT_TRUE(CGRectEqualToRect(r, CGRectMake(6, 14, 4, 6)));
    EXPECT_TRUE(CGRectContainsPoint(r, { 7, 15 }));
    EXPECT_FALSE(CGRectContainsPoint(r, { 10, 15 })); // the max edge is outside even when given first
}

TEST(RectRules, NullAndInfinite)
{
    EXPECT_TRUE(CGRectIsNull(CGRectNull));
    EXPECT_TRUE(CGRectIsEmpty(CGRectNull));
    // Null and empty are separate states: the null rectangle counts as empty, but an empty
    // rectangle such as CGRectZero is not null.
    EXPECT_FALSE(CGRectIsNull(CGRectZero));
    EXPECT_TRUE(CGRectIsEmpty(CGRectZero));
    EXPECT_EQ(CGRectGetWidth(CGRectNull), 0);
    EXPECT_TRUE(std::isinf(CGRectGetMinX(CGRectNull)));

    CGRect a = CGRectMake(1, 2, 3, 4);
    // Null is neutral for union and absorbing for intersection. The infinite rectangle behaves the
    // other way round in the lines further down.
    EXPECT_EQ(CGRectUnion(a, CGRectNull), a);
    EXPECT_EQ(CGRectUnion(CGRectNull, a), a);
    EXPECT_TRUE(CGRectIsNull(CGRectIntersection(a, CGRectNull)));
    EXPECT_TRUE(CGRectIsNull(CGRectOffset(CGRectNull, 5, 5)));
    EXPECT_FALSE(CGRectContainsPoint(CGRectNull, { 0, 0 }));
    EXPECT_TRUE(CGRectIsInfinite(CGRectUnion(a, CGRectInfinite)));
    EXPECT_EQ(CGRectIntersection(a, CGRectInfinite), a);
    EXPECT_FALSE(CGRectIsInfinite(a));
}

TEST(RectRules, UnionAndIntersectionTable)
{
    struct Row {
        const char* what;
        CGRect a, b, unionRect;
        // Kept apart from `intersects`, because touching rectangles give a non-null intersection
        // and still do not intersect.
        bool intersectionNull;
        CGRect intersection;
        bool intersects;
    };
    const Row rows[] = {
        { "overlap", CGRectMake(0, 0, 10, 10), CGRectMake(5, 5, 10, 10), CGRectMake(0, 0, 15, 15), false, CGRectMake(5, 5, 5, 5), true },
        { "disjoint", CGRectMake(0, 0, 10, 10), CGRectMake(20, 0, 5, 5), CGRectMake(0, 0, 25, 10), true, {}, false },
        // Touching rectangles meet in a zero-width rectangle: not null, but empty.
        { "touching", CGRectMake(0, 0, 10, 10), CGRectMake(10, 0, 10, 10), CGRectMake(0, 0, 20, 10), false, CGRectMake(10, 0, 0, 10), false },
        { "contained", CGRectMake(0, 0, 10, 10), CGRectMake(2, 3, 4, 5), CGRectMake(0, 0, 10, 10), false, CGRectMake(2, 3, 4, 5), true },
        { "negative size", CGRectMake(10, 10, -10, -10), CGRectMake(5, 5, 10, 10), CGRectMake(0, 0, 15, 15), false, CGRectMake(5, 5, 5, 5), true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (int order = 0; order < 2; ++order) { // both ways round
            const CGRect& x = order ? row.b : row.a;
            const CGRect& y = order ? row.a : row.b;
            expectRect(CGRectUnion(x, y), row.unionRect);
            CGRect i = CGRectIntersection(x, y);
            EXPECT_EQ(CGRectIsNull(i), row.intersectionNull);
            // A null intersection has no coordinates worth comparing, so the `{}` in such a row is
            // never read.
            if (!row.intersectionNull)
                expectRect(i, row.intersection);
            EXPECT_EQ(CGRectIntersectsRect(x, y), row.intersects);
        }
    }
}

TEST(RectRules, InsetOffsetIntegral)
{
    // The inset comes off both sides: width 10 − 2·2 = 6, height 20 − 2·3 = 14. Negative insets
    // grow the rectangle in the same way.
    expectRect(CGRectInset(CGRectMake(0, 0, 10, 20), 2, 3), CGRectMake(2, 3, 6, 14));
    expectRect(CGRectInset(CGRectMake(0, 0, 10, 20), -2, -3), CGRectMake(-2, -3, 14, 26));
    // Taking 6 from each side would leave a width of 10 − 12 = −2, which becomes null instead of
    // being standardized into a width of 2. An inset of 5 leaves 0, which is still a real, empty
    // rectangle.
    EXPECT_TRUE(CGRectIsNull(CGRectInset(CGRectMake(0, 0, 10, 20), 6, 0))); // over-inset
    EXPECT_FALSE(CGRectIsNull(CGRectInset(CGRectMake(0, 0, 10, 20), 5, 0))); // exactly to zero
    // The input covers x from −2 to 1, so the shifted result starts at 8 with a positive width.
    expectRect(CGRectOffset(CGRectMake(1, 2, -3, 4), 10, 10), CGRectMake(8, 12, 3, 4));

    struct Row {
        CGRect in, out;
    };
    // The edges are rounded, not the size: the low edge goes down, the high edge up. In the second
    // row x spans −0.5 to 0.5 and becomes −1 to 1, while y spans −1.2 to −0.8 and becomes −2 to 0,
    // so a height of 0.4 grows to 2.
    const Row rows[] = {
        { CGRectMake(0.5, 0.5, 1, 1), CGRectMake(0, 0, 2, 2) },       // straddles pixels: encloses them
        { CGRectMake(-0.5, -1.2, 1.0, 0.4), CGRectMake(-1, -2, 2, 2) }, // floors towards −∞
        { CGRectMake(1, 2, 3, 4), CGRectMake(1, 2, 3, 4) },           // already whole
        { CGRectMake(3, 3, -1.5, -1.5), CGRectMake(1, 1, 2, 2) },       // standardized first
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(NSStringFromCGRect(row.in));
        expectRect(CGRectIntegral(row.in), row.out);
    }
    EXPECT_TRUE(CGRectIsNull(CGRectIntegral(CGRectNull)));
}

TEST(RectRules, ContainmentIsHalfOpen)
{
    CGRect r = CGRectMake(0, 0, 10, 10);
    EXPECT_TRUE(CGRectContainsPoint(r, { 0, 0 }));
    EXPECT_TRUE(CGRectContainsPoint(r, { 9.999, 9.999 }));
    EXPECT_FALSE(CGRectContainsPoint(r, { 10, 5 }));
    EXPECT_FALSE(CGRectContainsPoint(r, { 5, 10 }));
    // With zero size the included min edge is also the excluded max edge, so not even the origin
    // is inside.
    EXPECT_FALSE(CGRectContainsPoint(CGRectMake(3, 3, 0, 0), { 3, 3 }));
    // Containment of a rectangle allows shared edges: r contains itself although the point (10,
    // 10) lies outside it.
    EXPECT_TRUE(CGRectContainsRect(r, CGRectMake(0, 0, 10, 10)));
    // Fails on x alone, where 1 + 10 = 11 passes the edge at 10.
    EXPECT_FALSE(CGRectContainsRect(r, CGRectMake(1, 1, 10, 1)));
}

TEST(AffineTransform, ConcatAppliesFirstThenSecond)
{
    CGAffineTransform move = CGAffineTransformMakeTranslation(10, 0);
    CGAffineTransform twice = CGAffineTransformMakeScale(2, 2);
    CGPoint p { 1, 1 };
    // Move, then scale: (1 + 10) · 2.
    CGPoint a = CGPointApplyAffineTransform(p, CGAffineTransformConcat(move, twice));
    EXPECT_EQ(a, (CGPoint { 22, 2 }));
    // Scale, then move.
    CGPoint b = CGPointApplyAffineTransform(p, CGAffineTransformConcat(twice, move));
    EXPECT_EQ(b, (CGPoint { 12, 2 }));
    // The operator takes its operands in the same order as Concat, so the left one is applied
    // first.
    EXPECT_EQ(CGAffineTransformConcat(move, twice), move * twice);
    // The modify forms work in the transform's own space: the step goes first.
    EXPECT_EQ(CGAffineTransformTranslate(twice, 10, 0), CGAffineTransformConcat(move, twice));
    // Equals Concat(scale, move): x is 1·2 + 10 = 12. Were the scale applied last, x would be 22.
    EXPECT_EQ(CGPointApplyAffineTransform(p, CGAffineTransformScale(move, 2, 2)), (CGPoint { 12, 2 }));
}

TEST(AffineTransform, PositiveRotationTurnsXTowardsY)
{
    CGPoint p = CGPointApplyAffineTransform({ 1, 0 }, CGAffineTransformMakeRotation(kPi / 2));
    // kPi / 2 is not exactly π/2, so the cosine is a tiny non-zero number and an exact comparison
    // would fail.
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12); // y down: visually clockwise
}

TEST(AffineTransform, InvertRoundTripsAndKeepsSingular)
{
    // Each case has a non-zero determinant, which an inverse needs. For the sheared one it is 1·2
    // − 0.5·(−0.3) = 2.15.
    const CGAffineTransform cases[] = {
        CGAffineTransformMakeTranslation(5, -7),
        CGAffineTransformMakeScale(2, 0.25),
        CGAffineTransformRotate(CGAffineTransformMakeTranslation(3, 4), 0.7),
        CGAffineTransformMake(1, 0.5, -0.3, 2, 10, 20), // sheared
        CGAffineTransformMakeScale(-1, 1),              // mirrored
    };
    for (const auto& t : cases) {
        CGAffineTransform inv = CGAffineTransformInvert(t);
        expectTransform(CGAffineTransformConcat(t, inv), CGAffineTransformIdentity);
        expectTransform(CGAffineTransformConcat(inv, t), CGAffineTransformIdentity);
    }
    // The determinant is 0·3 = 0, so there is no inverse. The input comes back unchanged, and a
    // caller who needs a true inverse has to detect this case separately.
    CGAffineTransform singular = CGAffineTransformMakeScale(0, 3);
    EXPECT_EQ(CGAffineTransformInvert(singular), singular);
    EXPECT_TRUE(CGAffineTransformIsIdentity(CGAffineTransformInvert(CGAffineTransformIdentity)));
}

TEST(AffineTransform, RectAndSize)
{
    // A 45° turn of a 2 × 2 square about its corner: the box is √8 wide.
    CGRect box = CGRectApplyAffineTransform(CGRectMake(0, 0, 2, 2), CGAffineTransformMakeRotation(kPi / 4));
    expectRect(box, CGRectMake(-std::sqrt(2.0), 0, 2 * std::sqrt(2.0), 2 * std::sqrt(2.0)), 1e-9);
    // Mirroring gives a standardized box, sizes may go negative.
    expectRect(CGRectApplyAffineTransform(CGRectMake(1, 1, 2, 3), CGAffineTransformMakeScale(-1, 1)), CGRectMake(-3, 1, 2, 3));
    // A size keeps its sign, unlike a transformed rectangle: 2·(−1) = −2 and 3·2 = 6.
    CGSize s = CGSizeApplyAffineTransform({ 2, 3 }, CGAffineTransformMakeScale(-1, 2));
    EXPECT_EQ(s, (CGSize { -2, 6 }));
    EXPECT_TRUE(CGRectIsNull(CGRectApplyAffineTransform(CGRectNull, CGAffineTransformMakeScale(2, 2))));
}

TEST(AffineTransform, DecomposeComposeRoundTrip)
{
    struct Row {
        const char* what;
        CGAffineTransformParts parts;
    };
    // The parts of a matrix are not unique: negating both scales and turning by π gives the same
    // transform when there is no shear. The mirrored row therefore fixes the choice, with the
    // negative sign on scaleY and scaleX positive.
    const Row rows[] = {
        { "scale only", { 2, 3, 0, 0, 0, 0 } },
        { "rotation and translation", { 1, 1, 0, 1.2, 5, -6 } },
        { "mirrored", { 1.5, -0.5, 0, -0.4, 1, 2 } },
        { "sheared", { 1, 2, 0.3, 0.5, 0, 0 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CGAffineTransform t = CGAffineTransformCompose(row.parts);
        CGAffineTransformParts p = CGAffineTransformDecompose(t);
        EXPECT_NEAR(p.scaleX, row.parts.scaleX, 1e-9);
        EXPECT_NEAR(p.scaleY, row.parts.scaleY, 1e-9);
        EXPECT_NEAR(p.shear, row.parts.shear, 1e-9);
        EXPECT_NEAR(p.rotation, row.parts.rotation, 1e-9);
        // Rebuilding the matrix also covers the translation, which has no check of its own above.
        expectTransform(CGAffineTransformCompose(p), t);
    }
    CGSize scale = CGAffineTransformGetScale(CGAffineTransformRotate(CGAffineTransformMakeScale(2, 2), 0.3));
    EXPECT_NEAR(scale.width, 2, 1e-12);
    // An arctangent that ignores the quadrant would return −2.5 + π ≈ 0.64, so this angle shows
    // that the signs of both matrix entries are used.
    EXPECT_NEAR(CGAffineTransformGetRotation(CGAffineTransformMakeRotation(-2.5)), -2.5, 1e-12);
}

} // namespace
