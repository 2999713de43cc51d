/*
 * Builds timing curves from two control points and evaluates them. The constructor clamps both
 * control x values to 0..1, and valueAt depends on that to find the curve parameter s for a given
 * x. It tries Newton steps first, falls back to bisection, then puts s into the y curve. Control y
 * values are not clamped, so a result may overshoot 0..1.
 */
#include <QuartzCore/CAMediaTimingFunction.h>

#include <algorithm>
#include <cmath>

CAMediaTimingFunction::CAMediaTimingFunction(double c1x, double c1y, double c2x, double c2y)
    : m_c1x(std::clamp(c1x, 0.0, 1.0))
    , m_c1y(c1y)
    , m_c2x(std::clamp(c2x, 0.0, 1.0))
    , m_c2y(c2y)
{
}

CAMediaTimingFunction CAMediaTimingFunction::linear() { return {}; }
CAMediaTimingFunction CAMediaTimingFunction::easeIn() { return { 0.42, 0, 1, 1 }; }
CAMediaTimingFunction CAMediaTimingFunction::easeOut() { return { 0, 0, 0.58, 1 }; }
CAMediaTimingFunction CAMediaTimingFunction::easeInEaseOut() { return { 0.42, 0, 0.58, 1 }; }
CAMediaTimingFunction CAMediaTimingFunction::defaultCurve() { return { 0.25, 0.1, 0.25, 1 }; }

CAMediaTimingFunction CAMediaTimingFunction::functionWithName(std::string_view name)
{
    if (name == kCAMediaTimingFunctionEaseIn)
        return easeIn();
    if (name == kCAMediaTimingFunctionEaseOut)
        return easeOut();
    if (name == kCAMediaTimingFunctionEaseInEaseOut)
        return easeInEaseOut();
    if (name == kCAMediaTimingFunctionDefault)
        return defaultCurve();
    return linear();
}

CGPoint CAMediaTimingFunction::controlPoint(int index) const
{
    switch (index) {
    case 1: return { m_c1x, m_c1y };
    case 2: return { m_c2x, m_c2y };
    case 3: return { 1, 1 };
    default: return { 0, 0 };
    }
}

double CAMediaTimingFunction::valueAt(double x) const
{
    // NaN becomes 0 first, because clamp would let it through.
    x = std::clamp(std::isnan(x) ? 0.0 : x, 0.0, 1.0);
    if (x == 0 || x == 1)
        return x;
    // One coordinate of the curve with end points 0 and 1: 3(1−s)²s·p1 + 3(1−s)s²·p2 + s³.
    auto bezier = [](double s, double p1, double p2) {
        double u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    auto slope = [](double s, double p1, double p2) {
        double u = 1 - s;
        return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
    };
    // x(s) is monotonic because the control x values lie in 0..1: Newton, then bisection.
    double s = x;
    for (int i = 0; i < 8; ++i) {
        double error = bezier(s, m_c1x, m_c2x) - x;
        if (std::abs(error) < 1e-9)
            return bezier(s, m_c1y, m_c2y);
        double d = slope(s, m_c1x, m_c2x);
        // On a nearly flat stretch the division below would throw s far off, so bisection takes
        // over.
        if (std::abs(d) < 1e-9)
            break;
        s = std::clamp(s - error / d, 0.0, 1.0);
    }
    double lo = 0, hi = 1;
    // Bisection also starts at s = x. With control x values 0 and 1, x = 0.25 gives x(s) =
    // 0.15625, which is too low, so lo becomes 0.25 and s becomes 0.625.
    s = x;
    for (int i = 0; i < 60; ++i) {
        double v = bezier(s, m_c1x, m_c2x);
        if (std::abs(v - x) < 1e-9)
            break;
        (v < x ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return bezier(s, m_c1y, m_c2y);
}
