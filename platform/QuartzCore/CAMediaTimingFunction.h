#pragma once
// A timing curve: a cubic Bézier from (0, 0) to (1, 1) with two control points, mapping the
// fraction of an animation's duration that has passed (x) to the fraction of the change that
// is shown (y). Evaluation solves the curve for x, so y(0) = 0 and y(1) = 1 exactly.
//
// The named curves have the device's control points:
//   linear (0, 0) (1, 1); easeIn (0.42, 0) (1, 1); easeOut (0, 0) (0.58, 1);
//   easeInEaseOut (0.42, 0) (0.58, 1); default (0.25, 0.1) (0.25, 1).
#include <CoreGraphics/CGGeometry.h>

#include <string_view>

class CAMediaTimingFunction {
public:
    CAMediaTimingFunction() = default; // linear
    CAMediaTimingFunction(double c1x, double c1y, double c2x, double c2y);

    static CAMediaTimingFunction linear();
    static CAMediaTimingFunction easeIn();
    static CAMediaTimingFunction easeOut();
    static CAMediaTimingFunction easeInEaseOut();
    static CAMediaTimingFunction defaultCurve();
    // By the device's names: "linear", "easeIn", "easeOut", "easeInEaseOut", "default";
    // an unknown name gives linear.
    static CAMediaTimingFunction functionWithName(std::string_view name);

    // x outside 0..1 is clamped.
    double valueAt(double x) const;
    CGPoint controlPoint(int index) const; // 0..3: (0, 0), c1, c2, (1, 1)

    friend bool operator==(const CAMediaTimingFunction& a, const CAMediaTimingFunction& b)
    {
        return a.m_c1x == b.m_c1x && a.m_c1y == b.m_c1y && a.m_c2x == b.m_c2x && a.m_c2y == b.m_c2y;
    }

private:
    double m_c1x = 0, m_c1y = 0, m_c2x = 1, m_c2y = 1;
};

inline constexpr std::string_view kCAMediaTimingFunctionLinear = "linear";
inline constexpr std::string_view kCAMediaTimingFunctionEaseIn = "easeIn";
inline constexpr std::string_view kCAMediaTimingFunctionEaseOut = "easeOut";
inline constexpr std::string_view kCAMediaTimingFunctionEaseInEaseOut = "easeInEaseOut";
inline constexpr std::string_view kCAMediaTimingFunctionDefault = "default";
