#pragma once
// The "error" icon: a cross of the two diagonals of the view's square, each stroked in the
// view's tint colour and drawn in over 0.22 s, both at once: (0, 0) → (w, w) and
// (0, w) → (w, 0), w being the view's width when animate() runs. The preset makes it with a
// systemRed tint.
//
// Main thread only.
#include <Tavik/indicator/HUDIndicatorIconAnimatable.h>

#include <CoreGraphics/CGPath.h>
#include <UIKit/UIView.h>

#include <array>

class HUDIndicatorIconErrorView : public UIView, public HUDIndicatorIconAnimatable {
public:
    OBJC_CLASS(HUDIndicatorIconErrorView, UIView)

    HUDIndicatorIconErrorView() = default;
    explicit HUDIndicatorIconErrorView(CGRect frame) : UIView(frame) { }

    static constexpr double strokeDuration = 0.22;
    static std::array<CGPath, 2> crossPaths(CGFloat width);

    void animate() override;
};
