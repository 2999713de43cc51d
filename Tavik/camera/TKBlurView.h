#pragma once
// TKBlurView: a view whose whole area is a dark blur of what lies behind it. The camera screen,
// the editor and the pickers use it as the background of their translucent controls and sheets.
//
// blurView (a visual-effect view with the dark blur, style 2) is pinned to the view's four
// edges and sits below every other subview. The view itself has a clear background and clips
// to its bounds, so a corner radius on its layer rounds the blur.
//
// Main thread only.
#include <UIKit/UIView.h>
#include <UIKit/UIVisualEffectView.h>

class TKBlurView : public UIView {
public:
    OBJC_CLASS(TKBlurView, UIView)

    TKBlurView() : TKBlurView(CGRectZero) { }
    explicit TKBlurView(CGRect frame); // init(frame:)

    // Always present, made with the view.
    Ref<UIVisualEffectView> blurView;
};
