/*
 * Blends, adds and subtracts animation values whose kind is known only at run time.
 * CAValueInterpolate and combine first check that both sides hold the same variant alternative;
 * std::visit then selects the branch written for that kind. When blending, numbers and geometry go
 * through mix, paths through mixPaths, and transforms and colours through their own interpolation
 * functions.
 */
#include <QuartzCore/CAValue.h>

namespace {

// t is not limited, so a spring's overshoot carries through: from 0 to 10 at t = 1.1 gives 11.
double mix(double a, double b, double t) { return a + (b - a) * t; }

// Gives nothing when the paths do not match element for element, even if the mismatch comes late
// and out is partly built; the caller then switches from one path to the other at t = 1.
std::optional<CGPath> mixPaths(const CGPath& a, const CGPath& b, double t)
{
    const auto& x = a.elements();
    const auto& y = b.elements();
    if (x.size() != y.size())
        return std::nullopt;
    CGPath out;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i].type != y[i].type)
            return std::nullopt;
        // All three points are mixed whatever the type, and the switch passes on those the element
        // uses.
        CGPoint p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = { mix(x[i].points[k].x, y[i].points[k].x, t), mix(x[i].points[k].y, y[i].points[k].y, t) };
        switch (x[i].type) {
        case CGPathElementType::moveToPoint: out.moveTo(p[0]); break;
        case CGPathElementType::addLineToPoint: out.addLineTo(p[0]); break;
        case CGPathElementType::addQuadCurveToPoint: out.addQuadCurveTo(p[0], p[1]); break;
        case CGPathElementType::addCurveToPoint: out.addCurveTo(p[0], p[1], p[2]); break;
        case CGPathElementType::closeSubpath: out.closeSubpath(); break;
        }
    }
    return out;
}

} // namespace

CAValue CAValueInterpolate(const CAValue& from, const CAValue& to, double t)
{
    if (from.index() != to.index())
        return t < 1 ? from : to;
    return std::visit(
        [&](const auto& a) -> CAValue {
            using T = std::decay_t<decltype(a)>;
            // Cannot throw, since the indexes were found equal above.
            const T& b = std::get<T>(to);
            // The chain has no final else, so a kind added to CAValue needs its own branch here.
            if constexpr (std::is_same_v<T, std::monostate>)
                return a;
            else if constexpr (std::is_same_v<T, double>)
                return mix(a, b, t);
            else if constexpr (std::is_same_v<T, CGPoint>)
                return CGPoint { mix(a.x, b.x, t), mix(a.y, b.y, t) };
            else if constexpr (std::is_same_v<T, CGSize>)
                return CGSize { mix(a.width, b.width, t), mix(a.height, b.height, t) };
            else if constexpr (std::is_same_v<T, CGRect>)
                return CGRectMake(mix(a.origin.x, b.origin.x, t), mix(a.origin.y, b.origin.y, t),
                    mix(a.size.width, b.size.width, t), mix(a.size.height, b.size.height, t));
            else if constexpr (std::is_same_v<T, CATransform3D>)
                return CATransform3DInterpolate(a, b, t);
            else if constexpr (std::is_same_v<T, CGColor>)
                return CGColorInterpolate(a, b, t);
            else if constexpr (std::is_same_v<T, CGPath>) {
                if (auto path = mixPaths(a, b, t))
                    return *path;
                return t < 1 ? a : b;
            }
        },
        from);
}

namespace {

// sign is 1 to add and −1 to subtract: 5 and 2 give 7 or 3. Results are not clamped here, so a
// colour difference can hold negative channels, which adding b back relies on.
CAValue combine(const CAValue& a, const CAValue& b, double sign)
{
    if (a.index() != b.index())
        return a;
    return std::visit(
        [&](const auto& x) -> CAValue {
            using T = std::decay_t<decltype(x)>;
            const T& y = std::get<T>(b);
            // Transforms use sign only to choose: subtracting multiplies by the inverse of y on
            // the right, so adding y again, (x · y⁻¹) · y, returns x when y can be inverted. Empty
            // values and paths reach the last branch and give a unchanged.
            if constexpr (std::is_same_v<T, double>)
                return x + sign * y;
            else if constexpr (std::is_same_v<T, CGPoint>)
                return CGPoint { x.x + sign * y.x, x.y + sign * y.y };
            else if constexpr (std::is_same_v<T, CGSize>)
                return CGSize { x.width + sign * y.width, x.height + sign * y.height };
            else if constexpr (std::is_same_v<T, CGRect>)
                return CGRectMake(x.origin.x + sign * y.origin.x, x.origin.y + sign * y.origin.y,
                    x.size.width + sign * y.size.width, x.size.height + sign * y.size.height);
            else if constexpr (std::is_same_v<T, CATransform3D>)
                return sign > 0 ? CATransform3DConcat(x, y) : CATransform3DConcat(x, CATransform3DInvert(y));
            else if constexpr (std::is_same_v<T, CGColor>)
                return CGColor { x.red + sign * y.red, x.green + sign * y.green, x.blue + sign * y.blue,
                    x.alpha + sign * y.alpha };
            else
                return x;
        },
        a);
}

} // namespace

CAValue CAValueAdd(const CAValue& a, const CAValue& b) { return combine(a, b, 1); }
CAValue CAValueSubtract(const CAValue& a, const CAValue& b) { return combine(a, b, -1); }
