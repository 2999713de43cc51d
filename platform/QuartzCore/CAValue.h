#pragma once
// The values an animation carries (fromValue, toValue, byValue) and a layer's key-value access
// deals in. An empty value (std::monostate) means "not given".
#include <CoreGraphics/CGColor.h>
#include <CoreGraphics/CGGeometry.h>
#include <CoreGraphics/CGPath.h>
#include <QuartzCore/CATransform3D.h>

#include <optional>
#include <variant>

using CAValue = std::variant<std::monostate, double, CGPoint, CGSize, CGRect, CATransform3D, CGColor, CGPath>;

inline bool CAValueIsEmpty(const CAValue& value) { return std::holds_alternative<std::monostate>(value); }

// Blend for t in 0..1 (t may overshoot for springs). Values of different kinds, and paths whose
// elements differ in kind, cannot be blended: the result is `from` before t = 1 and `to` from
// then on.
CAValue CAValueInterpolate(const CAValue& from, const CAValue& to, double t);
// a + b for additive and byValue animations (transforms concatenate: b after a). Mismatched
// kinds give `a`.
CAValue CAValueAdd(const CAValue& a, const CAValue& b);
// a − b, the inverse of CAValueAdd (a fromValue computed from toValue and byValue).
CAValue CAValueSubtract(const CAValue& a, const CAValue& b);
