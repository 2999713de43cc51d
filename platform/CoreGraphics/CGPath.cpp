/*
 * Builds paths as a flat list of move, line, quad, cubic and close elements, and measures,
 * hit-tests and cuts them. The adding methods go through append, with ensureStart and moveTo
 * keeping a move in front of every run of segments; arcs and rounded corners are turned into
 * cubics on the way in. For length, exact bounds, containment and trimming, segmentsOf rereads the
 * whole list into temporary subpaths of cubics, so nothing is cached and edits need no
 * invalidation. m_subpathStart is the one piece of state beside the list, and it must follow each
 * move and each transform. The C-style functions at the end map points or whole shapes and then
 * call the methods.
 */
#include <CoreGraphics/CGPath.h>

#include <algorithm>
#include <array>
#include <numbers>

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

CGPoint lerp(CGPoint a, CGPoint b, double t) { return { a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t }; }
double distance(CGPoint a, CGPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

// A segment in cubic form (lines and quads raised), the common currency of length and trimming.
struct Cubic {
    CGPoint p0, p1, p2, p3;

    CGPoint at(double t) const
    {
        double u = 1 - t;
        double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        return { a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y };
    }
    // de Casteljau: the part between t0 and t1.
    Cubic slice(double t0, double t1) const
    {
        // After cutting at t0 the remainder has its own 0..1 parameter, so t1 is rescaled to it.
        // For t0 = 0.25 and t1 = 0.75 the remainder covers 0.25..1 and local is 0.5 / 0.75 = 2/3.
        Cubic right = splitRight(t0);
        // At t0 = 1 the rescaling below would divide by zero, so the slice collapses to the end
        // point.
        if (t0 >= 1)
            return { p3, p3, p3, p3 };
        double local = (t1 - t0) / (1 - t0);
        return right.splitLeft(local);
    }
    Cubic splitLeft(double t) const
    {
        CGPoint a = lerp(p0, p1, t), b = lerp(p1, p2, t), c = lerp(p2, p3, t);
        CGPoint d = lerp(a, b, t), e = lerp(b, c, t);
        return { p0, a, d, lerp(d, e, t) };
    }
    Cubic splitRight(double t) const
    {
        CGPoint a = lerp(p0, p1, t), b = lerp(p1, p2, t), c = lerp(p2, p3, t);
        CGPoint d = lerp(a, b, t), e = lerp(b, c, t);
        return { lerp(d, e, t), e, c, p3 };
    }
};

// Shared by the length tables and the flattening in containsPoint. A larger value follows curves
// more closely, but every Segment carries kSteps + 1 doubles.
constexpr int kSteps = 32;

// Comes ready for use only from makeSegment: the table starts as zeros, and length() just reads
// its last entry.
struct Segment {
    Cubic curve;
    bool straight = false;
    bool closing = false;
    // Cumulative length at each of the kSteps + 1 sample parameters, for length → parameter.
    std::array<double, kSteps + 1> lengths {};
    double length() const { return lengths.back(); }
};

// Adds up the chords between evenly spaced parameters. lengths[0] stays 0 and the entries never
// decrease, which the binary search in parameterAt depends on. For a curve the sum is an
// approximation, slightly short of the true arc.
Segment makeSegment(Cubic curve, bool straight, bool closing)
{
    Segment s { curve, straight, closing, {} };
    CGPoint prev = curve.p0;
    for (int i = 1; i <= kSteps; ++i) {
        CGPoint p = straight ? lerp(curve.p0, curve.p3, double(i) / kSteps) : curve.at(double(i) / kSteps);
        s.lengths[i] = s.lengths[i - 1] + distance(prev, p);
        prev = p;
    }
    return s;
}

// The parameter at which the segment has run `length` of its own length.
double parameterAt(const Segment& s, double length)
{
    if (length <= 0)
        return 0;
    if (length >= s.length())
        return 1;
    // The two early returns leave a length strictly between the first and last entries, so the
    // search lands on an index from 1 to kSteps and i - 1 is valid. A length midway between
    // entries 8 and 9 gives i = 9, f = 0.5 and the parameter 8.5 / 32 = 0.265625.
    auto it = std::lower_bound(s.lengths.begin(), s.lengths.end(), length);
    int i = int(it - s.lengths.begin());
    double span = s.lengths[i] - s.lengths[i - 1];
    // Guards the division when neighbouring samples coincide.
    double f = span > 0 ? (length - s.lengths[i - 1]) / span : 0;
    return (i - 1 + f) / kSteps;
}

// `closed` records an explicit close element; a subpath that merely ends where it began stays
// open.
struct Subpath {
    std::vector<Segment> segments;
    bool closed = false;
};

// Relies on the list beginning with a move, since every other case uses subpaths.back(). The
// adding methods guarantee this through ensureStart or moveTo. A move with nothing after it yields
// a subpath without segments, which callers must tolerate.
std::vector<Subpath> segmentsOf(const std::vector<CGPathElement>& elements)
{
    std::vector<Subpath> subpaths;
    CGPoint current {}, start {};
    for (const CGPathElement& e : elements) {
        switch (e.type) {
        case CGPathElementType::moveToPoint:
            subpaths.emplace_back();
            current = start = e.points[0];
            break;
        case CGPathElementType::addLineToPoint:
            subpaths.back().segments.push_back(makeSegment({ current, current, e.points[0], e.points[0] }, true, false));
            current = e.points[0];
            break;
        case CGPathElementType::addQuadCurveToPoint: {
            // Raises the quad to a cubic of the same shape: each handle lies two thirds of the way
            // from its end point to the single control point. With x at 0, control 30 and end 60,
            // the handles are at 20 and 40.
            CGPoint c1 = lerp(current, e.points[0], 2.0 / 3), c2 = lerp(e.points[1], e.points[0], 2.0 / 3);
            subpaths.back().segments.push_back(makeSegment({ current, c1, c2, e.points[1] }, false, false));
            current = e.points[1];
            break;
        }
        case CGPathElementType::addCurveToPoint:
            subpaths.back().segments.push_back(makeSegment({ current, e.points[0], e.points[1], e.points[2] }, false, false));
            current = e.points[2];
            break;
        case CGPathElementType::closeSubpath:
            // The closing line becomes a real segment, so it counts towards length and bounds. It
            // has zero length when the subpath has already returned to its start.
            subpaths.back().segments.push_back(makeSegment({ current, current, start, start }, true, true));
            subpaths.back().closed = true;
            current = start;
            break;
        }
    }
    return subpaths;
}

// Roots in (0, 1) of the derivative of a cubic Bézier coordinate, for its extremes.
void addExtremes(double p0, double p1, double p2, double p3, std::vector<double>& ts)
{
    // The derivative divided by 3, written as a·t² + b·t + c. Roots are pushed without a range
    // check, so the caller has to discard those outside (0, 1).
    double a = -p0 + 3 * p1 - 3 * p2 + p3;
    double b = 2 * (p0 - 2 * p1 + p2);
    double c = p1 - p0;
    // With no quadratic term the derivative is linear, and dividing by 2a would blow up.
    // Coordinates 0, 1, 1, 0 give a = 0, b = -2, c = 1 and the single root 0.5. If b vanishes too,
    // the coordinate has no turning point.
    if (std::abs(a) < 1e-12) {
        if (std::abs(b) > 1e-12)
            ts.push_back(-c / b);
        return;
    }
    double disc = b * b - 4 * a * c;
    // No real root means the coordinate runs in one direction throughout, so its end points
    // already bound it.
    if (disc < 0)
        return;
    double root = std::sqrt(disc);
    ts.push_back((-b + root) / (2 * a));
    ts.push_back((-b - root) / (2 * a));
}

} // namespace

std::optional<CGPoint> CGPath::currentPoint() const
{
    if (m_elements.empty())
        return std::nullopt;
    const CGPathElement& last = m_elements.back();
    switch (last.type) {
    case CGPathElementType::moveToPoint:
    case CGPathElementType::addLineToPoint:
        return last.points[0];
    case CGPathElementType::addQuadCurveToPoint:
        return last.points[1];
    case CGPathElementType::addCurveToPoint:
        return last.points[2];
    case CGPathElementType::closeSubpath:
        return m_subpathStart;
    }
    return std::nullopt;
}

// Takes at most three points, the size of the element's array. Slots beyond those given keep their
// zero default and carry no meaning; readers use pointCount to stay clear of them.
void CGPath::append(CGPathElementType type, std::initializer_list<CGPoint> points)
{
    CGPathElement e;
    e.type = type;
    std::copy(points.begin(), points.end(), e.points);
    m_elements.push_back(e);
}

// Keeps the rule segmentsOf needs: a segment never comes first in the list or directly after a
// close. `point` matters only for an empty path; the caller still appends its segment, so a first
// addLineTo(p) stores a move to p and a line of zero length.
void CGPath::ensureStart(CGPoint point)
{
    if (m_elements.empty())
        moveTo(point);
    else if (m_elements.back().type == CGPathElementType::closeSubpath)
        moveTo(m_subpathStart); // a segment after a close starts again at the closed subpath's start
}

void CGPath::moveTo(CGPoint point)
{
    m_subpathStart = point;
    append(CGPathElementType::moveToPoint, { point });
}

void CGPath::addLineTo(CGPoint point)
{
    ensureStart(point);
    append(CGPathElementType::addLineToPoint, { point });
}

void CGPath::addQuadCurveTo(CGPoint control, CGPoint end)
{
    ensureStart(control);
    append(CGPathElementType::addQuadCurveToPoint, { control, end });
}

void CGPath::addCurveTo(CGPoint control1, CGPoint control2, CGPoint end)
{
    ensureStart(control1);
    append(CGPathElementType::addCurveToPoint, { control1, control2, end });
}

void CGPath::closeSubpath()
{
    // An empty path has nothing to close, and a second close in a row would add only another
    // zero-length closing segment.
    if (m_elements.empty() || m_elements.back().type == CGPathElementType::closeSubpath)
        return;
    append(CGPathElementType::closeSubpath, {});
}

void CGPath::addArc(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise)
{
    double delta = endAngle - startAngle;
    if (clockwise) {
        // An end angle on the wrong side of the start is reached by going round the other way.
        // Clockwise from 0 to π/2 gives π/2 − 2π = −3π/2, three quarters of a turn with falling
        // angle. Sweeps already in the right direction are only limited to one full turn.
        if (delta > 0)
            delta = std::fmod(delta, kTwoPi) - kTwoPi;
        delta = std::max(delta, -kTwoPi);
    } else {
        if (delta < 0)
            delta = std::fmod(delta, kTwoPi) + kTwoPi;
        delta = std::min(delta, kTwoPi);
    }
    CGPoint start { center.x + radius * std::cos(startAngle), center.y + radius * std::sin(startAngle) };
    if (m_elements.empty() || m_elements.back().type == CGPathElementType::closeSubpath)
        moveTo(start);
    else
        addLineTo(start);
    if (delta == 0 || radius == 0)
        return;
    // At most a quarter turn per cubic; k is the standard handle length for that sweep.
    int pieces = std::max(1, int(std::ceil(std::abs(delta) / (std::numbers::pi / 2) - 1e-9)));
    double step = delta / pieces;
    // k takes the sign of step, so the same handle formulas serve both directions. For a quarter
    // turn its size is about 0.5523.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    double angle = startAngle;
    for (int i = 0; i < pieces; ++i) {
        double a0 = angle, a1 = angle + step;
        CGPoint p0 { center.x + radius * std::cos(a0), center.y + radius * std::sin(a0) };
        CGPoint p3 { center.x + radius * std::cos(a1), center.y + radius * std::sin(a1) };
        CGPoint c1 { p0.x - k * radius * std::sin(a0), p0.y + k * radius * std::cos(a0) };
        CGPoint c2 { p3.x + k * radius * std::sin(a1), p3.y - k * radius * std::cos(a1) };
        append(CGPathElementType::addCurveToPoint, { c1, c2, p3 });
        angle = a1;
    }
}

void CGPath::addRect(const CGRect& rect)
{
    if (CGRectIsNull(rect))
        return;
    CGRect r = CGRectStandardize(rect);
    moveTo({ CGRectGetMinX(r), CGRectGetMinY(r) });
    addLineTo({ CGRectGetMaxX(r), CGRectGetMinY(r) });
    addLineTo({ CGRectGetMaxX(r), CGRectGetMaxY(r) });
    addLineTo({ CGRectGetMinX(r), CGRectGetMaxY(r) });
    closeSubpath();
}

void CGPath::addEllipseInRect(const CGRect& rect)
{
    if (CGRectIsNull(rect))
        return;
    // With radii of half the width and height, the edge lines between the corners shrink to
    // nothing and the four quarter curves form the ellipse.
    addRoundedRect(rect, CGRectGetWidth(rect) / 2, CGRectGetHeight(rect) / 2);
}

void CGPath::addRoundedRect(const CGRect& rect, CGFloat cornerWidth, CGFloat cornerHeight)
{
    if (CGRectIsNull(rect))
        return;
    // Standardizing makes width and height non-negative. Besides ordering the corners, this keeps
    // the upper bounds of the clamps below from dropping under 0, which std::clamp does not allow.
    CGRect r = CGRectStandardize(rect);
    double rx = std::clamp(cornerWidth, 0.0, r.size.width / 2);
    double ry = std::clamp(cornerHeight, 0.0, r.size.height / 2);
    // The two radii are clamped separately: a 100 × 40 rect with radii 30 and 30 gets rx = 30 and
    // ry = 20. If either ends up 0 there is no curve left to draw, so the corners are square.
    if (rx == 0 || ry == 0) {
        addRect(r);
        return;
    }
    constexpr double k = 0.5522847498307936; // 4/3·(√2 − 1): a quarter circle as one cubic
    double x0 = CGRectGetMinX(r), y0 = CGRectGetMinY(r), x1 = CGRectGetMaxX(r), y1 = CGRectGetMaxY(r);
    moveTo({ x0 + rx, y0 });
    addLineTo({ x1 - rx, y0 });
    addCurveTo({ x1 - rx + k * rx, y0 }, { x1, y0 + ry - k * ry }, { x1, y0 + ry });
    addLineTo({ x1, y1 - ry });
    addCurveTo({ x1, y1 - ry + k * ry }, { x1 - rx + k * rx, y1 }, { x1 - rx, y1 });
    addLineTo({ x0 + rx, y1 });
    addCurveTo({ x0 + rx - k * rx, y1 }, { x0, y1 - ry + k * ry }, { x0, y1 - ry });
    addLineTo({ x0, y0 + ry });
    addCurveTo({ x0, y0 + ry - k * ry }, { x0 + rx - k * rx, y0 }, { x0 + rx, y0 });
    closeSubpath();
}

// Each corner is two cubics meeting on the corner's diagonal at the point a circular corner of
// the same radius passes through (45°). Each cubic leaves the edge 1.528·r from the corner with
// both handles on the edge line, so the curvature grows from zero instead of jumping; the
// second handle sits where the circle's tangent at the 45° point crosses the edge, so the two
// halves meet smoothly.
void CGPath::addContinuousRoundedRect(const CGRect& rect, CGFloat radius)
{
    if (CGRectIsNull(rect))
        return;
    CGRect r = CGRectStandardize(rect);
    double half = std::min(r.size.width, r.size.height) / 2;
    double rad = std::clamp(radius, 0.0, half);
    if (rad == 0) {
        addRect(r);
        return;
    }
    const double diag = rad * (1 - std::numbers::sqrt2 / 2); // the 45° point's offset from the corner
    const double tangent = 2 * diag;                          // its tangent meets the edge here
    // The reach is capped at half the side so that neighbouring corners meet at most in the
    // middle. Radius 10 reaches 15.28 on a long side but only 10 on a side of 20. Since rad is at
    // most half the shorter side, the reach never falls below rad.
    double reachX = std::min(1.528 * rad, r.size.width / 2);
    double reachY = std::min(1.528 * rad, r.size.height / 2);
    double x0 = CGRectGetMinX(r), y0 = CGRectGetMinY(r), x1 = CGRectGetMaxX(r), y1 = CGRectGetMaxY(r);

    // A corner at `c`, reached along unit direction `in` (the edge towards the corner) and left
    // along `out`; `reachIn` / `reachOut` are how far the curve extends on each edge.
    auto corner = [&](CGPoint c, CGPoint in, CGPoint out, double reachIn, double reachOut) {
        auto at = [&](CGPoint dir, double dist) { return CGPoint { c.x + dir.x * dist, c.y + dir.y * dist }; };
        CGPoint back { -in.x, -in.y };
        CGPoint start = at(back, reachIn);
        CGPoint mid { c.x + back.x * diag + out.x * diag, c.y + back.y * diag + out.y * diag };
        // The outer handle goes halfway between the curve's end on the edge and the tangent
        // crossing. For radius 10 with full reach, tangent is about 5.86 and h1 about (15.28 +
        // 5.86) / 2 = 10.57.
        double h1 = std::max(tangent, (reachIn + tangent) / 2);
        double h2 = std::max(tangent, (reachOut + tangent) / 2);
        addLineTo(start);
        addCurveTo(at(back, h1), at(back, tangent), mid);
        addCurveTo(at(out, tangent), at(out, h2), at(out, reachOut));
    };
    // This is where the last corner ends, so the close adds no visible edge. The reaches swap from
    // call to call because the incoming edge alternates between horizontal and vertical.
    moveTo({ x0 + reachX, y0 });
    corner({ x1, y0 }, { 1, 0 }, { 0, 1 }, reachX, reachY);
    corner({ x1, y1 }, { 0, 1 }, { -1, 0 }, reachY, reachX);
    corner({ x0, y1 }, { -1, 0 }, { 0, -1 }, reachX, reachY);
    corner({ x0, y0 }, { 0, -1 }, { 1, 0 }, reachY, reachX);
    closeSubpath();
}

void CGPath::addPath(const CGPath& other, const CGAffineTransform* transform)
{
    for (CGPathElement e : other.m_elements) {
        if (transform)
            for (CGPoint& p : e.points)
                p = CGPointApplyAffineTransform(p, *transform);
        // Elements are copied without ensureStart, as `other` begins with its own move. The start
        // point has to be tracked here, after transforming, or currentPoint and the next segment
        // after a copied close would use the old subpath's start.
        if (e.type == CGPathElementType::moveToPoint)
            m_subpathStart = e.points[0];
        m_elements.push_back(e);
    }
}

void CGPath::apply(const CGAffineTransform& transform)
{
    for (CGPathElement& e : m_elements)
        for (CGPoint& p : e.points)
            p = CGPointApplyAffineTransform(p, transform);
    // The stored start is not read back from the elements, so it needs the same transform;
    // otherwise drawing on after a close would begin at the untransformed point.
    m_subpathStart = CGPointApplyAffineTransform(m_subpathStart, transform);
}

CGPath CGPath::transformed(const CGAffineTransform& transform) const
{
    CGPath copy = *this;
    copy.apply(transform);
    return copy;
}

namespace {

int pointCount(CGPathElementType type)
{
    switch (type) {
    case CGPathElementType::moveToPoint:
    case CGPathElementType::addLineToPoint:
        return 1;
    case CGPathElementType::addQuadCurveToPoint:
        return 2;
    case CGPathElementType::addCurveToPoint:
        return 3;
    case CGPathElementType::closeSubpath:
        return 0;
    }
    return 0;
}

// Starts inside out, so the first point sets all four sides. While nothing has been added minX
// exceeds maxX and rect() is CGRectNull; a single point gives a rect of zero size instead.
struct Extent {
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    void add(CGPoint p)
    {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    CGRect rect() const { return minX > maxX ? CGRectNull : CGRectMake(minX, minY, maxX - minX, maxY - minY); }
};

} // namespace

CGRect CGPath::boundingBox() const
{
    Extent extent;
    for (const CGPathElement& e : m_elements)
        for (int i = 0; i < pointCount(e.type); ++i)
            extent.add(e.points[i]);
    return extent.rect();
}

CGRect CGPath::pathBoundingBox() const
{
    Extent extent;
    // Moves are added separately because one without segments would otherwise leave no trace in
    // the box.
    for (const CGPathElement& e : m_elements)
        if (e.type == CGPathElementType::moveToPoint)
            extent.add(e.points[0]);
    for (const Subpath& sub : segmentsOf(m_elements)) {
        for (const Segment& s : sub.segments) {
            const Cubic& c = s.curve;
            extent.add(c.p0);
            extent.add(c.p3);
            if (s.straight)
                continue;
            std::vector<double> ts;
            // Besides its end points, a curve can touch its box only where x or y turns. For y
            // values 0, 1, 1, 0 the turn at t = 0.5 gives 0.75, whereas boundingBox reports the
            // control points' 1.
            addExtremes(c.p0.x, c.p1.x, c.p2.x, c.p3.x, ts);
            addExtremes(c.p0.y, c.p1.y, c.p2.y, c.p3.y, ts);
            for (double t : ts)
                if (t > 0 && t < 1)
                    extent.add(c.at(t));
        }
    }
    return extent.rect();
}

bool CGPath::containsPoint(CGPoint point, bool evenOdd) const
{
    int winding = 0;
    // Counts edges crossing the horizontal ray from the point towards +x, +1 when y rises along
    // the edge and −1 when it falls. The cross product tells whether the edge lies on that side.
    // One end is compared with <= and the other with >, so a vertex exactly at the point's height
    // is not counted twice. For (5, 5) in a 10 × 10 square from addRect, only the edge at x = 10
    // counts, giving 1.
    auto edge = [&](CGPoint a, CGPoint b) {
        if (a.y <= point.y) {
            if (b.y > point.y && (b.x - a.x) * (point.y - a.y) - (point.x - a.x) * (b.y - a.y) > 0)
                ++winding;
        } else if (b.y <= point.y && (b.x - a.x) * (point.y - a.y) - (point.x - a.x) * (b.y - a.y) < 0) {
            --winding;
        }
    };
    for (const Subpath& sub : segmentsOf(m_elements)) {
        if (sub.segments.empty())
            continue;
        CGPoint start = sub.segments.front().curve.p0, last = start;
        for (const Segment& s : sub.segments) {
            // A line needs one edge; a curve is tested as kSteps chords, so answers very close to
            // a curve are approximate.
            int steps = s.straight ? 1 : kSteps;
            for (int i = 1; i <= steps; ++i) {
                CGPoint p = s.straight ? s.curve.p3 : s.curve.at(double(i) / kSteps);
                edge(last, p);
                last = p;
            }
        }
        // For a subpath that is already closed this edge has zero length and cannot count.
        edge(last, start); // fills close open subpaths implicitly
    }
    // Each crossing changes winding by one in either direction, so its parity is that of the
    // number of crossings. The test is against 0 because the remainder of a negative winding is
    // −1.
    return evenOdd ? (winding % 2) != 0 : winding != 0;
}

double CGPath::length() const
{
    double total = 0;
    for (const Subpath& sub : segmentsOf(m_elements))
        for (const Segment& s : sub.segments)
            total += s.length();
    return total;
}

CGPath CGPath::trimmed(double start, double end) const
{
    start = std::clamp(start, 0.0, 1.0);
    end = std::clamp(end, 0.0, 1.0);
    if (end <= start)
        return {};
    // The full range returns the path untouched, quads and lone moves included. Other ranges are
    // rebuilt from lines and cubics only, and subpaths without segments drop out.
    if (start == 0 && end == 1)
        return *this;
    auto subpaths = segmentsOf(m_elements);
    double total = 0;
    for (const Subpath& sub : subpaths)
        for (const Segment& s : sub.segments)
            total += s.length();
    double from = start * total, to = end * total;

    CGPath out;
    // Runs on across subpaths, so the jump made by a move adds no length.
    double offset = 0;
    for (const Subpath& sub : subpaths) {
        bool open = false; // a piece of this subpath has been started in `out`
        bool whole = true;
        for (const Segment& s : sub.segments) {
            double s0 = offset, s1 = offset + s.length();
            offset = s1;
            // A segment ending exactly at `from` would contribute only its end point, so it is
            // skipped. One of zero length is let through, so that such a segment at the very start
            // of the path does not clear `whole`.
            if (s1 < from || s0 > to || (s1 == from && s.length() > 0)) {
                whole = false;
                continue;
            }
            double t0 = parameterAt(s, from - s0), t1 = parameterAt(s, to - s0);
            if (t0 > 0 || t1 < 1)
                whole = false;
            Cubic piece = s.curve.slice(t0, t1);
            if (!open) {
                out.moveTo(piece.p0);
                open = true;
            }
            if (s.straight)
                out.addLineTo(piece.p3);
            else
                out.addCurveTo(piece.p1, piece.p2, piece.p3);
        }
        // A closed subpath kept whole stays closed, so its last corner gets a join, not caps.
        if (open && whole && sub.closed)
            out.closeSubpath();
    }
    return out;
}

bool operator==(const CGPath& a, const CGPath& b)
{
    if (a.m_elements.size() != b.m_elements.size())
        return false;
    for (std::size_t i = 0; i < a.m_elements.size(); ++i) {
        const CGPathElement &x = a.m_elements[i], &y = b.m_elements[i];
        if (x.type != y.type)
            return false;
        // Only the points the type uses are compared, exactly and without tolerance. Transforms
        // also alter the unused slots, so comparing those could separate equal paths.
        for (int k = 0; k < pointCount(x.type); ++k)
            if (!(x.points[k] == y.points[k]))
                return false;
    }
    return true;
}

CGPath CGPathCreateWithRect(const CGRect& rect, const CGAffineTransform* transform)
{
    CGPath path;
    CGPathAddRect(path, transform, rect);
    return path;
}

CGPath CGPathCreateWithEllipseInRect(const CGRect& rect, const CGAffineTransform* transform)
{
    CGPath path;
    CGPathAddEllipseInRect(path, transform, rect);
    return path;
}

CGPath CGPathCreateWithRoundedRect(const CGRect& rect, CGFloat cornerWidth, CGFloat cornerHeight,
    const CGAffineTransform* transform)
{
    CGPath path;
    CGPathAddRoundedRect(path, transform, rect, cornerWidth, cornerHeight);
    return path;
}

CGPath CGPathCreateCopyByTransformingPath(const CGPath& path, const CGAffineTransform* transform)
{
    return transform ? path.transformed(*transform) : path;
}

namespace {

CGPoint mapped(const CGAffineTransform* m, CGFloat x, CGFloat y)
{
    return m ? CGPointApplyAffineTransform({ x, y }, *m) : CGPoint { x, y };
}

// Builds a shape untransformed, then adds it through the transform.
template<class Build>
void addTransformed(CGPath& path, const CGAffineTransform* m, Build build)
{
    CGPath shape;
    build(shape);
    // The transform reaches only the new shape's points, never those already in the path. A null
    // rect leaves the shape empty, and then nothing is added.
    path.addPath(shape, m);
}

} // namespace

void CGPathMoveToPoint(CGPath& path, const CGAffineTransform* m, CGFloat x, CGFloat y) { path.moveTo(mapped(m, x, y)); }
void CGPathAddLineToPoint(CGPath& path, const CGAffineTransform* m, CGFloat x, CGFloat y) { path.addLineTo(mapped(m, x, y)); }

void CGPathAddQuadCurveToPoint(CGPath& path, const CGAffineTransform* m, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y)
{
    path.addQuadCurveTo(mapped(m, cpx, cpy), mapped(m, x, y));
}

void CGPathAddCurveToPoint(CGPath& path, const CGAffineTransform* m, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x,
    CGFloat cp2y, CGFloat x, CGFloat y)
{
    path.addCurveTo(mapped(m, cp1x, cp1y), mapped(m, cp2x, cp2y), mapped(m, x, y));
}

void CGPathAddArc(CGPath& path, const CGAffineTransform* m, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle,
    CGFloat endAngle, bool clockwise)
{
    if (!m) {
        path.addArc({ x, y }, radius, startAngle, endAngle, clockwise);
        return;
    }
    // Built in place so that the joining line starts from the current point.
    CGPath arc;
    // The arc is turned into cubics first and its points are mapped afterwards, because a
    // transform with unequal scales makes an ellipse that no centre and radius could describe.
    arc.addArc({ x, y }, radius, startAngle, endAngle, clockwise);
    arc.apply(*m);
    const auto& elements = arc.elements();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const CGPathElement& e = elements[i];
        // An arc built on an empty path is one move followed by cubics, so index 0 is the arc's
        // start and every later element has three points.
        if (i == 0)
            path.currentPoint() ? path.addLineTo(e.points[0]) : path.moveTo(e.points[0]);
        else
            path.addCurveTo(e.points[0], e.points[1], e.points[2]);
    }
}

void CGPathAddRect(CGPath& path, const CGAffineTransform* m, const CGRect& rect)
{
    addTransformed(path, m, [&](CGPath& p) { p.addRect(rect); });
}

void CGPathAddEllipseInRect(CGPath& path, const CGAffineTransform* m, const CGRect& rect)
{
    addTransformed(path, m, [&](CGPath& p) { p.addEllipseInRect(rect); });
}

void CGPathAddRoundedRect(CGPath& path, const CGAffineTransform* m, const CGRect& rect, CGFloat cornerWidth,
    CGFloat cornerHeight)
{
    addTransformed(path, m, [&](CGPath& p) { p.addRoundedRect(rect, cornerWidth, cornerHeight); });
}

void CGPathAddPath(CGPath& path, const CGAffineTransform* m, const CGPath& other) { path.addPath(other, m); }

bool CGPathContainsPoint(const CGPath& path, const CGAffineTransform* m, CGPoint point, bool eoFill)
{
    // Taking the one point back through the inverse saves copying and transforming the whole path.
    if (m)
        point = CGPointApplyAffineTransform(point, CGAffineTransformInvert(*m));
    return path.containsPoint(point, eoFill);
}

void CGPathApply(const CGPath& path, const std::function<void(const CGPathElement&)>& function)
{
    // The callback must not add to this same path: growing the vector would invalidate the loop's
    // iterators.
    for (const CGPathElement& e : path.elements())
        function(e);
}
