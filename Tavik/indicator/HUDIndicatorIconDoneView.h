#pragma once
// The "done" icon: a check mark stroked in the view's tint colour, drawn in over 0.25 s.
// For a view w points wide (taken as square) the mark runs (0.196 w, 0.527 w) →
// (0.47 w, 0.777 w) → (0.99 w, 0.25 w); w is read when animate() runs.
//
// Main thread only.
#include <Tavik/indicator/HUDIndicatorIconAnimatable.h>

#include <CoreGraphics/CGPath.h>
#include <UIKit/UIView.h>

class HUDIndicatorIconDoneView : public UIView, public HUDIndicatorIconAnimatable {
public:
    OBJC_CLASS(HUDIndicatorIconDoneView, UIView)

    HUDIndicatorIconDoneView() = default;
    explicit HUDIndicatorIconDoneView(CGRect frame) : UIView(frame) { }

    static constexpr double strokeDuration = 0.25;
    static CGPath checkMarkPath(CGFloat width);

    void animate() override;
};
