/*
 * Builds corner and border outlines as paths, replays paths into a Cairo context and blurs pixel
 * buffers in place. borderRing takes both its edges from cornerShape, and cornerReach repeats the
 * same radius clamp so that it measures from the radius really used. For each of the three radii
 * from boxesForGauss, blur runs boxLine over the rows and then the columns, through one scratch
 * line. No state is kept between calls.
 */
#include <QuartzCore/private/PixelRegions.h>
#include <QuartzCore/private/RenderSupport.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace render {

CGPath cornerShape(const CGRect& bounds, double radius, CALayerCornerCurve curve)
{
    CGPath path;
    // The radius stops at half the shorter side, so opposite corners cannot overlap: in a 100 by
    // 40 box, 30 becomes 20.
    double r = std::clamp(radius, 0.0, std::min(std::abs(bounds.size.width), std::abs(bounds.size.height)) / 2);
    if (r <= 0)
        path.addRect(bounds);
    else if (curve == CALayerCornerCurve::continuous)
        path.addContinuousRoundedRect(bounds, r);
    else
        path.addRoundedRect(bounds, r, r);
    return path;
}

CGPath borderRing(const CGRect& bounds, double radius, CALayerCornerCurve curve, double width)
{
    CGPath path = cornerShape(bounds, radius, curve);
    CGRect inner = CGRectInset(bounds, width, width);
    // When the border leaves no interior, the path holds the outer shape alone and an even-odd
    // fill covers it whole.
    if (!CGRectIsNull(inner) && !CGRectIsEmpty(inner)) {
        // The inner edge keeps the outer one's centre of curvature: its radius shrinks by width.
        double r = std::clamp(radius, 0.0, std::min(std::abs(bounds.size.width), std::abs(bounds.size.height)) / 2);
        path.addPath(cornerShape(inner, std::max(0.0, r - width), curve));
    }
    return path;
}

void appendPath(cairo_t* cr, const CGPath& path)
{
    for (const CGPathElement& e : path.elements()) {
        switch (e.type) {
        case CGPathElementType::moveToPoint:
            cairo_move_to(cr, e.points[0].x, e.points[0].y);
            break;
        case CGPathElementType::addLineToPoint:
            cairo_line_to(cr, e.points[0].x, e.points[0].y);
            break;
        case CGPathElementType::addQuadCurveToPoint: {
            double x0 = e.points[0].x, y0 = e.points[0].y;
            // Cairo has only cubic curves, so the quadratic is raised a degree: each cubic control
            // point lies two thirds of the way from an end point to c. This needs the start point,
            // and without a current point c stands in for it.
            if (cairo_has_current_point(cr))
                cairo_get_current_point(cr, &x0, &y0);
            const CGPoint& c = e.points[0];
            const CGPoint& p = e.points[1];
            cairo_curve_to(cr, x0 + 2.0 / 3 * (c.x - x0), y0 + 2.0 / 3 * (c.y - y0), p.x + 2.0 / 3 * (c.x - p.x),
                p.y + 2.0 / 3 * (c.y - p.y), p.x, p.y);
            break;
        }
        case CGPathElementType::addCurveToPoint:
            cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
            break;
        case CGPathElementType::closeSubpath:
            cairo_close_path(cr);
            break;
        }
    }
}

double cornerReach(const CGRect& bounds, double radius, CALayerCornerCurve curve)
{
    double r = std::clamp(radius, 0.0, std::min(std::abs(bounds.size.width), std::abs(bounds.size.height)) / 2);
    return curve == CALayerCornerCurve::continuous ? 1.528 * r : r;
}

namespace {

// One pass of a box of radius r along a line of n samples, `inStep` bytes apart in the input
// and `outStep` in the output, edges clamped.
void boxLine(const std::uint8_t* in, int inStep, std::uint8_t* out, int outStep, int n, int r)
{
    if (n <= 0)
        return;
    const int window = 2 * r + 1;
    auto at = [&](int i) -> std::uint32_t { return in[std::ptrdiff_t(std::clamp(i, 0, n - 1)) * inStep]; };
    // A running sum makes the cost per sample independent of r. With r = 1, the samples 0, 0, 9
    // give sums 0, 9, 18 and outputs 0, 3, 6. Input behind i is read again after out[i] is
    // written, so the two lines must not overlap.
    std::uint32_t sum = 0;
    for (int i = -r; i <= r; ++i)
        sum += at(i);
    for (int i = 0; i < n; ++i) {
        out[std::ptrdiff_t(i) * outStep] = std::uint8_t((sum + window / 2) / window);
        sum += at(i + r + 1);
        sum -= at(i - r);
    }
}

// Box widths whose three passes approximate a Gaussian of `sigma`.
void boxesForGauss(double sigma, int radii[3])
{
    const int n = 3;
    double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int wl = int(std::floor(ideal));
    if (wl % 2 == 0)
        --wl;
    int wu = wl + 2;
    // How many of the passes take the narrower width. For sigma 2, ideal is about 4.12, the widths
    // are 3 and 5, mIdeal is 1.5 and m is 2, giving radii 1, 1, 2.
    double mIdeal = (12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4.0 * wl - 4);
    int m = int(std::lround(mIdeal));
    for (int i = 0; i < n; ++i)
        radii[i] = ((i < m ? wl : wu) - 1) / 2;
}

} // namespace

void blur(std::uint8_t* data, int width, int height, int stride, int channels, double sigma)
{
    if (sigma < 0.3 || width <= 0 || height <= 0)
        return;
    int radii[3];
    boxesForGauss(sigma, radii);
    // Long enough for a whole row with its channels interleaved; a column uses it for one channel
    // at a time, tightly packed.
    std::vector<std::uint8_t> line(std::size_t(std::max(width, height)) * std::size_t(channels));
    for (int r : radii) {
        if (r <= 0)
            continue;
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = data + std::ptrdiff_t(y) * stride;
            for (int c = 0; c < channels; ++c)
                boxLine(row + c, channels, line.data() + c, channels, width, r);
            std::copy_n(line.data(), std::size_t(width) * std::size_t(channels), row);
        }
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                std::uint8_t* column = data + std::ptrdiff_t(x) * channels + c;
                boxLine(column, stride, line.data(), 1, height, r);
                for (int y = 0; y < height; ++y)
                    column[std::ptrdiff_t(y) * stride] = line[std::size_t(y)];
            }
        }
    }
}

double deviceScale(cairo_t* cr)
{
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // The root of the determinant's size: scaling by 2 and 8 gives 4, while rotation and mirroring
    // change nothing.
    return std::sqrt(std::abs(m.xx * m.yy - m.xy * m.yx));
}

} // namespace render
