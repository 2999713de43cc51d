#pragma once
// TKBlurControl: a round-looking dark translucent button: a TKBlurView filling the control
// with a system-symbol icon centred on it. While a finger is on it the control shrinks a little
// and dims; callers give it its size, corner radius and target-action themselves.
//
// Looks:
//  - idle: alpha 1, identity transform, icon alpha 1;
//  - pressed: control alpha and icon alpha `highlightAlpha` (so the icon shows at
//    highlightAlpha² of full opacity), the transform scaled by `scale`.
// The alphas change at once; only the transform animates (0.2 s, default curve). A new touch
// sequence takes over a running animation; the last call wins. A cancelled touch (a drag that
// leaves, a recogniser taking it) restores idle like a lift.
//
// With `animate` false nothing changes on screen, but touchBegan() and touchEnd() still run.
// touchBegan() / touchEnd() run before the animation; subclasses override them.
//
// The five fields are public and may be changed after construction (the camera screen hides
// the blur of its close button with blur->setAlpha(0), and swaps img's image and tint).
//
// Main thread only.
#include <Tavik/camera/TKBlurView.h>

#include <UIKit/UIControl.h>
#include <UIKit/UIImageView.h>

#include <functional>
#include <string>

class TKBlurControl : public UIControl {
public:
    OBJC_CLASS(TKBlurControl, UIControl)

    // init(icon:accent:size:): icon is a system symbol name, accent the icon's tint, size the
    // icon's width and height in points. An unknown symbol leaves the icon view empty.
    TKBlurControl(const std::string& icon, const UIColor& accent, CGFloat size);

    bool animate = true;
    double highlightAlpha = 0.9;
    double scale = 0.95;
    Ref<TKBlurView> blur;
    Ref<UIImageView> img;

    // Sets the pressed or idle look (see above). The completion is accepted for the device's
    // signature and never called; every caller leaves it empty.
    virtual void touchAnimate(bool isHighlighted, std::function<void()> completion);
    virtual void touchBegan() { }
    virtual void touchEnd() { }

    // Seconds the transform takes to reach its target.
    static constexpr double animationDuration = 0.2;

    // UIResponder
    void touchesBegan(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesEnded(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesCancelled(const UITouchSet& touches, const Ref<UIEvent>& event) override;

private:
    void touchSequenceEnded();
};
