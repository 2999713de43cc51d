#pragma once
// Points, sizes, vectors and rectangles, with the device's rules.
//
// Coordinate space: everything this platform draws uses a top-left origin with y growing down,
// in points (a layer's or view's space) unless a function says pixels. CGFloat is a double.
//
// Rectangle rules (the device's):
//  - A rectangle with a negative width or height is read "standardized": the getters (minX, maxX,
//    width, ...) and every operation treat {x, y, -w, -h} as {x - w, y - h, w, h}.
//  - CGRectNull is the "no rectangle" value (origin at infinity, size 0). It is what an
//    intersection of disjoint rectangles or an over-inset gives. A union with null is the other
//    rectangle; an intersection with null is null. Null is empty; its getters give +infinity for
//    min/mid/max and 0 for width and height.
//  - CGRectInfinite contains everything; union with it is infinite.
//  - Containment of a point is half-open: minX <= x < maxX and minY <= y < maxY, so a point on
//    the right or bottom edge is outside and a zero-size rectangle contains nothing.
//  - Rectangles that only touch (share an edge) intersect in a zero-width or zero-height
//    rectangle, which is empty, so CGRectIntersectsRect is false for them.
//  - CGRectIntegral rounds outwards ("enclosing"): floor of the minimum, ceiling of the maximum.
//    Use it to turn a rectangle in pixels into the whole pixels it touches.
//  - operator== on rectangles is CGRectEqualToRect: both are compared standardized.
#include <ObjC/encoding.h>

#include <cfloat>
#include <cmath>
#include <string>

using CGFloat = double;

struct CGPoint {
    CGFloat x = 0;
    CGFloat y = 0;
};

struct CGSize {
    CGFloat width = 0;
    CGFloat height = 0;
};

struct CGVector {
    CGFloat dx = 0;
    CGFloat dy = 0;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
};

OBJC_ENCODE_STRUCT(CGPoint);
OBJC_ENCODE_STRUCT(CGSize);
OBJC_ENCODE_STRUCT(CGVector);
OBJC_ENCODE_STRUCT(CGRect);

inline constexpr CGPoint CGPointZero {};
inline constexpr CGSize CGSizeZero {};
inline constexpr CGRect CGRectZero {};
inline constexpr CGRect CGRectNull { { INFINITY, INFINITY }, { 0, 0 } };
inline constexpr CGRect CGRectInfinite { { -DBL_MAX / 2, -DBL_MAX / 2 }, { DBL_MAX, DBL_MAX } };

inline constexpr CGPoint CGPointMake(CGFloat x, CGFloat y) { return { x, y }; }
inline constexpr CGSize CGSizeMake(CGFloat width, CGFloat height) { return { width, height }; }
inline constexpr CGVector CGVectorMake(CGFloat dx, CGFloat dy) { return { dx, dy }; }
inline constexpr CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height)
{
    return { { x, y }, { width, height } };
}

bool CGRectIsNull(const CGRect& rect);
bool CGRectIsEmpty(const CGRect& rect);
bool CGRectIsInfinite(const CGRect& rect);
CGRect CGRectStandardize(const CGRect& rect);

CGFloat CGRectGetMinX(const CGRect& rect);
CGFloat CGRectGetMidX(const CGRect& rect);
CGFloat CGRectGetMaxX(const CGRect& rect);
CGFloat CGRectGetMinY(const CGRect& rect);
CGFloat CGRectGetMidY(const CGRect& rect);
CGFloat CGRectGetMaxY(const CGRect& rect);
CGFloat CGRectGetWidth(const CGRect& rect);
CGFloat CGRectGetHeight(const CGRect& rect);

CGRect CGRectUnion(const CGRect& r1, const CGRect& r2);
CGRect CGRectIntersection(const CGRect& r1, const CGRect& r2);
bool CGRectIntersectsRect(const CGRect& r1, const CGRect& r2);
// Moves every edge inwards by dx (left and right) and dy (top and bottom); negative values grow
// the rectangle. Null when the result would have a negative width or height.
CGRect CGRectInset(const CGRect& rect, CGFloat dx, CGFloat dy);
CGRect CGRectOffset(const CGRect& rect, CGFloat dx, CGFloat dy);
CGRect CGRectIntegral(const CGRect& rect);
bool CGRectContainsPoint(const CGRect& rect, const CGPoint& point);
// True when `inner` lies entirely inside `outer` (edges may coincide); false when either is null.
bool CGRectContainsRect(const CGRect& outer, const CGRect& inner);
bool CGRectEqualToRect(const CGRect& r1, const CGRect& r2);

inline bool CGPointEqualToPoint(const CGPoint& a, const CGPoint& b) { return a.x == b.x && a.y == b.y; }
inline bool CGSizeEqualToSize(const CGSize& a, const CGSize& b) { return a.width == b.width && a.height == b.height; }

inline bool operator==(const CGPoint& a, const CGPoint& b) { return CGPointEqualToPoint(a, b); }
inline bool operator==(const CGSize& a, const CGSize& b) { return CGSizeEqualToSize(a, b); }
inline bool operator==(const CGVector& a, const CGVector& b) { return a.dx == b.dx && a.dy == b.dy; }
inline bool operator==(const CGRect& a, const CGRect& b) { return CGRectEqualToRect(a, b); }

inline CGPoint operator+(const CGPoint& a, const CGPoint& b) { return { a.x + b.x, a.y + b.y }; }
inline CGPoint operator-(const CGPoint& a, const CGPoint& b) { return { a.x - b.x, a.y - b.y }; }
inline CGPoint operator*(const CGPoint& p, CGFloat s) { return { p.x * s, p.y * s }; }
inline CGPoint operator+(const CGPoint& p, const CGVector& v) { return { p.x + v.dx, p.y + v.dy }; }
inline CGSize operator+(const CGSize& a, const CGSize& b) { return { a.width + b.width, a.height + b.height }; }
inline CGSize operator-(const CGSize& a, const CGSize& b) { return { a.width - b.width, a.height - b.height }; }
inline CGSize operator*(const CGSize& s, CGFloat k) { return { s.width * k, s.height * k }; }
// Scales origin and size: a rectangle in points times the screen scale is the same one in pixels.
inline CGRect operator*(const CGRect& r, CGFloat k) { return { r.origin * k, r.size * k }; }

// "{{x, y}, {w, h}}", as the device prints it.
std::string NSStringFromCGPoint(const CGPoint& point);
std::string NSStringFromCGSize(const CGSize& size);
std::string NSStringFromCGRect(const CGRect& rect);
