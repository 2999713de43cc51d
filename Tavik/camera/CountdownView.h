#pragma once
// CountdownView: the self-timer's overlay on the camera screen, a dark blur with a large
// orange number (system font 50 points, black weight) in its middle.
//
// The view itself is clear and clips to its bounds, so the caller's corner radius rounds the
// blur. The caller sizes and places it and shows or hides it with its alpha.
//
// Main thread only.
#include <UIKit/UILabel.h>
#include <UIKit/UIView.h>
#include <UIKit/UIVisualEffectView.h>

class CountdownView : public UIView {
public:
    OBJC_CLASS(CountdownView, UIView)

    static constexpr double fontSize = 50;

    CountdownView() : CountdownView(CGRectZero) { }
    explicit CountdownView(CGRect frame); // init(frame:)

    // Below every other subview, pinned to the four edges.
    Ref<UIVisualEffectView> blurView;
    Ref<UILabel> countLabel;
};
