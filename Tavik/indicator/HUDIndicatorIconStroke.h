#pragma once
// The stroke drawing shared by the animated icons: one shape layer per stroke, added to the
// view's layer, in the view's tint colour, 4 points wide with round caps and joins, growing
// from its start point to its end (strokeEnd 0 → 1, ease-in-ease-out) over `duration` seconds
// and staying drawn afterwards.
//
// Main thread only.
#include <CoreGraphics/CGPath.h>
#include <QuartzCore/CAShapeLayer.h>
#include <UIKit/UIView.h>

namespace HUDIndicatorIconStroke {

inline constexpr CGFloat lineWidth = 4;
// The key the stroke animation is stored under on its layer.
inline constexpr const char* animationKey = "animation";

Ref<CAShapeLayer> add(UIView& view, CGPath path, double duration);

} // namespace HUDIndicatorIconStroke
