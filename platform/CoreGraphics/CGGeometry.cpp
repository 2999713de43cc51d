/*
 * Computes with rectangles and formats geometry values as text, through free functions that share
 * no state. CGRectIsNull is the gate for most of them: null is settled first, because its infinite
 * origin would otherwise enter the sums. What remains passes through CGRectStandardize, directly
 * or through the min, max and size getters, so negative sizes need no handling of their own.
 * Union, intersection and integral then work on edges and turn the result back into origin and
 * size at the end.
 */
#include <CoreGraphics/CGGeometry.h>

#include <algorithm>
#include <cstdio>

// One coordinate at positive infinity is enough, whatever the size says; negative infinity does
// not count.
bool CGRectIsNull(const CGRect& rect)
{
    return (std::isinf(rect.origin.x) && rect.origin.x > 0) || (std::isinf(rect.origin.y) && rect.origin.y > 0);
}

// Only an exact zero counts, so a negative width or height is not empty.
bool CGRectIsEmpty(const CGRect& rect)
{
    return CGRectIsNull(rect) || rect.size.width == 0 || rect.size.height == 0;
}

// Compares with the constant field by field and exactly; a rectangle that is merely huge is not
// infinite.
bool CGRectIsInfinite(const CGRect& rect)
{
    return rect.origin.x == CGRectInfinite.origin.x && rect.origin.y == CGRectInfinite.origin.y
        && rect.size.width == CGRectInfinite.size.width && rect.size.height == CGRectInfinite.size.height;
}

// For example {10, 10, -4, 6} becomes {6, 10, 4, 6}. Any form of null comes back as CGRectNull
// itself.
CGRect CGRectStandardize(const CGRect& rect)
{
    if (CGRectIsNull(rect))
        return CGRectNull;
    CGRect r = rect;
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

CGFloat CGRectGetMinX(const CGRect& rect) { return CGRectStandardize(rect).origin.x; }
CGFloat CGRectGetMinY(const CGRect& rect) { return CGRectStandardize(rect).origin.y; }
CGFloat CGRectGetWidth(const CGRect& rect) { return CGRectIsNull(rect) ? 0 : std::abs(rect.size.width); }
CGFloat CGRectGetHeight(const CGRect& rect) { return CGRectIsNull(rect) ? 0 : std::abs(rect.size.height); }
CGFloat CGRectGetMidX(const CGRect& rect) { return CGRectGetMinX(rect) + CGRectGetWidth(rect) / 2; }
CGFloat CGRectGetMidY(const CGRect& rect) { return CGRectGetMinY(rect) + CGRectGetHeight(rect) / 2; }
CGFloat CGRectGetMaxX(const CGRect& rect) { return CGRectGetMinX(rect) + CGRectGetWidth(rect); }
CGFloat CGRectGetMaxY(const CGRect& rect) { return CGRectGetMinY(rect) + CGRectGetHeight(rect); }

// An empty rectangle that is not null still stretches the result: {0, 0, 10, 10} with {20, 20, 0,
// 0} gives {0, 0, 20, 20}.
CGRect CGRectUnion(const CGRect& r1, const CGRect& r2)
{
    if (CGRectIsNull(r1))
        return CGRectStandardize(r2);
    if (CGRectIsNull(r2))
        return CGRectStandardize(r1);
    if (CGRectIsInfinite(r1) || CGRectIsInfinite(r2))
        return CGRectInfinite;
    CGFloat minX = std::min(CGRectGetMinX(r1), CGRectGetMinX(r2));
    CGFloat minY = std::min(CGRectGetMinY(r1), CGRectGetMinY(r2));
    CGFloat maxX = std::max(CGRectGetMaxX(r1), CGRectGetMaxX(r2));
    CGFloat maxY = std::max(CGRectGetMaxY(r1), CGRectGetMaxY(r2));
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

CGRect CGRectIntersection(const CGRect& r1, const CGRect& r2)
{
    if (CGRectIsNull(r1) || CGRectIsNull(r2))
        return CGRectNull;
    if (CGRectIsInfinite(r1))
        return CGRectStandardize(r2);
    if (CGRectIsInfinite(r2))
        return CGRectStandardize(r1);
    CGFloat minX = std::max(CGRectGetMinX(r1), CGRectGetMinX(r2));
    CGFloat minY = std::max(CGRectGetMinY(r1), CGRectGetMinY(r2));
    CGFloat maxX = std::min(CGRectGetMaxX(r1), CGRectGetMaxX(r2));
    CGFloat maxY = std::min(CGRectGetMaxY(r1), CGRectGetMaxY(r2));
    // Strictly greater, so touching edges give an empty rectangle that keeps its position, not
    // null: {0, 0, 10, 10} with {10, 0, 5, 5} gives {10, 0, 0, 5}.
    if (minX > maxX || minY > maxY)
        return CGRectNull;
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

bool CGRectIntersectsRect(const CGRect& r1, const CGRect& r2)
{
    return !CGRectIsEmpty(CGRectIntersection(r1, r2));
}

CGRect CGRectInset(const CGRect& rect, CGFloat dx, CGFloat dy)
{
    if (CGRectIsNull(rect))
        return CGRectNull;
    CGRect r = CGRectStandardize(rect);
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // Shrinking to exactly zero is allowed: a 10 by 10 rectangle at the origin inset by 5 is {5,
    // 5, 0, 0}, while 6 leaves -2 and gives null.
    if (r.size.width < 0 || r.size.height < 0)
        return CGRectNull;
    return r;
}

CGRect CGRectOffset(const CGRect& rect, CGFloat dx, CGFloat dy)
{
    if (CGRectIsNull(rect))
        return CGRectNull;
    CGRect r = CGRectStandardize(rect);
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

CGRect CGRectIntegral(const CGRect& rect)
{
    if (CGRectIsNull(rect) || CGRectIsInfinite(rect))
        return rect;
    // The edges are rounded, not the size: {0.5, 0.5, 1, 1} has edges 0.5 and 1.5, which go to 0
    // and 2, so the width becomes 2.
    CGFloat minX = std::floor(CGRectGetMinX(rect));
    CGFloat minY = std::floor(CGRectGetMinY(rect));
    CGFloat maxX = std::ceil(CGRectGetMaxX(rect));
    CGFloat maxY = std::ceil(CGRectGetMaxY(rect));
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

bool CGRectContainsPoint(const CGRect& rect, const CGPoint& point)
{
    if (CGRectIsNull(rect))
        return false;
    return point.x >= CGRectGetMinX(rect) && point.x < CGRectGetMaxX(rect) && point.y >= CGRectGetMinY(rect)
        && point.y < CGRectGetMaxY(rect);
}

// Edges compare inclusively, unlike CGRectContainsPoint: {10, 10, 0, 0} is inside {0, 0, 10, 10},
// though the point (10, 10) is not.
bool CGRectContainsRect(const CGRect& outer, const CGRect& inner)
{
    if (CGRectIsNull(outer) || CGRectIsNull(inner))
        return false;
    return CGRectGetMinX(inner) >= CGRectGetMinX(outer) && CGRectGetMinY(inner) >= CGRectGetMinY(outer)
        && CGRectGetMaxX(inner) <= CGRectGetMaxX(outer) && CGRectGetMaxY(inner) <= CGRectGetMaxY(outer);
}

// Two nulls are equal whatever their other fields hold. The rest is compared exactly, without a
// tolerance.
bool CGRectEqualToRect(const CGRect& r1, const CGRect& r2)
{
    if (CGRectIsNull(r1) || CGRectIsNull(r2))
        return CGRectIsNull(r1) && CGRectIsNull(r2);
    CGRect a = CGRectStandardize(r1);
    CGRect b = CGRectStandardize(r2);
    return a.origin == b.origin && a.size == b.size;
}

std::string NSStringFromCGPoint(const CGPoint& point)
{
    // %g keeps six significant digits, so 1234567 prints as 1.23457e+06 and the text cannot
    // restore every value. It also bounds each number's length, so the buffer is large enough.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "{%g, %g}", point.x, point.y);
    return buffer;
}

std::string NSStringFromCGSize(const CGSize& size)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "{%g, %g}", size.width, size.height);
    return buffer;
}

// Prints the fields as stored, so a negative size stays visible.
std::string NSStringFromCGRect(const CGRect& rect)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "{{%g, %g}, {%g, %g}}", rect.origin.x, rect.origin.y, rect.size.width,
        rect.size.height);
    return buffer;
}
