#pragma once
// A path as a value: a list of subpaths made of lines and quadratic and cubic Bézier segments,
// in the coordinates of whoever draws it (top-left origin, y down, points). Copying a path
// copies its elements; paths are small. CGPathRef and CGMutablePathRef are both this value.
//
// Arcs are stored as cubic segments, as the device does. Arc angles are radians measured from
// the +x axis towards +y; `clockwise` true makes the angle *decrease*, as in CoreGraphics. In
// the y-down space that appears anticlockwise on screen (UIBezierPath's `clockwise` is the
// visual one, the opposite flag).
//
// Functions that take a `const CGAffineTransform*` apply it to the points they add; null means
// none, as on the device.
#include <CoreGraphics/CGAffineTransform.h>
#include <CoreGraphics/CGGeometry.h>

#include <functional>
#include <optional>
#include <vector>

enum class CGPathElementType {
    moveToPoint = 0,
    addLineToPoint = 1,
    addQuadCurveToPoint = 2,
    addCurveToPoint = 3,
    closeSubpath = 4,
};

struct CGPathElement {
    CGPathElementType type = CGPathElementType::moveToPoint;
    // moveTo / lineTo: points[0]; quad: control, end; cubic: control1, control2, end.
    CGPoint points[3] {};
};

class CGPath {
public:
    CGPath() = default;

    bool isEmpty() const { return m_elements.empty(); }
    const std::vector<CGPathElement>& elements() const { return m_elements; }
    // The end of the last segment; absent for an empty path. After closeSubpath it is the
    // subpath's start.
    std::optional<CGPoint> currentPoint() const;

    void moveTo(CGPoint point);
    // Segments without a current point start a subpath at their first point instead.
    void addLineTo(CGPoint point);
    void addQuadCurveTo(CGPoint control, CGPoint end);
    void addCurveTo(CGPoint control1, CGPoint control2, CGPoint end);
    void closeSubpath();
    // Joins the current point (if any) to the arc's start with a line, then adds the arc.
    void addArc(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise);
    // A closed subpath going right along the top edge first (clockwise on screen).
    void addRect(const CGRect& rect);
    void addEllipseInRect(const CGRect& rect);
    // Quarter-ellipse corners of the given radii, clamped to half the width and height.
    void addRoundedRect(const CGRect& rect, CGFloat cornerWidth, CGFloat cornerHeight);
    // The continuous ("squircle") corner of layers with a continuous corner curve: each corner
    // blends into its edges over about 1.53 × radius, with no jump in curvature where the
    // straight edge ends. Radius clamped to half the shorter side.
    void addContinuousRoundedRect(const CGRect& rect, CGFloat radius);
    void addPath(const CGPath& other, const CGAffineTransform* transform = nullptr);

    void apply(const CGAffineTransform& transform);
    CGPath transformed(const CGAffineTransform& transform) const;

    // Every point including Bézier control points (CGPathGetBoundingBox); null when empty.
    CGRect boundingBox() const;
    // The curves' true extent (CGPathGetPathBoundingBox); null when empty.
    CGRect pathBoundingBox() const;
    // Fill containment under the non-zero winding rule, or even-odd when `evenOdd`.
    bool containsPoint(CGPoint point, bool evenOdd = false) const;

    // The total length of every segment, closing lines included.
    double length() const;
    // The part of the path between the fractions `start` and `end` (0..1) of its total length,
    // as a shape layer's strokeStart / strokeEnd cut it: subpaths keep their own pieces, curves
    // are cut exactly (de Casteljau). Empty when end <= start.
    CGPath trimmed(double start, double end) const;

    friend bool operator==(const CGPath& a, const CGPath& b);

private:
    void append(CGPathElementType type, std::initializer_list<CGPoint> points);
    void ensureStart(CGPoint point);

    std::vector<CGPathElement> m_elements;
    CGPoint m_subpathStart {};
};

using CGPathRef = CGPath;
using CGMutablePathRef = CGPath;

// The device's C spellings.
inline CGPath CGPathCreateMutable() { return {}; }
inline CGPath CGPathCreateCopy(const CGPath& path) { return path; }
CGPath CGPathCreateWithRect(const CGRect& rect, const CGAffineTransform* transform);
CGPath CGPathCreateWithEllipseInRect(const CGRect& rect, const CGAffineTransform* transform);
CGPath CGPathCreateWithRoundedRect(const CGRect& rect, CGFloat cornerWidth, CGFloat cornerHeight,
    const CGAffineTransform* transform);
CGPath CGPathCreateCopyByTransformingPath(const CGPath& path, const CGAffineTransform* transform);
void CGPathMoveToPoint(CGPath& path, const CGAffineTransform* m, CGFloat x, CGFloat y);
void CGPathAddLineToPoint(CGPath& path, const CGAffineTransform* m, CGFloat x, CGFloat y);
void CGPathAddQuadCurveToPoint(CGPath& path, const CGAffineTransform* m, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y);
void CGPathAddCurveToPoint(CGPath& path, const CGAffineTransform* m, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x,
    CGFloat cp2y, CGFloat x, CGFloat y);
void CGPathAddArc(CGPath& path, const CGAffineTransform* m, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle,
    CGFloat endAngle, bool clockwise);
void CGPathAddRect(CGPath& path, const CGAffineTransform* m, const CGRect& rect);
void CGPathAddEllipseInRect(CGPath& path, const CGAffineTransform* m, const CGRect& rect);
void CGPathAddRoundedRect(CGPath& path, const CGAffineTransform* m, const CGRect& rect, CGFloat cornerWidth,
    CGFloat cornerHeight);
void CGPathAddPath(CGPath& path, const CGAffineTransform* m, const CGPath& other);
inline void CGPathCloseSubpath(CGPath& path) { path.closeSubpath(); }
inline bool CGPathIsEmpty(const CGPath& path) { return path.isEmpty(); }
inline CGRect CGPathGetBoundingBox(const CGPath& path) { return path.boundingBox(); }
inline CGRect CGPathGetPathBoundingBox(const CGPath& path) { return path.pathBoundingBox(); }
inline CGPoint CGPathGetCurrentPoint(const CGPath& path) { return path.currentPoint().value_or(CGPointZero); }
bool CGPathContainsPoint(const CGPath& path, const CGAffineTransform* m, CGPoint point, bool eoFill);
inline bool CGPathEqualToPath(const CGPath& a, const CGPath& b) { return a == b; }
void CGPathApply(const CGPath& path, const std::function<void(const CGPathElement&)>& function);
