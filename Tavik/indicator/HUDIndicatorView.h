#pragma once
// HUDIndicatorView: a transient pill-shaped status indicator on a dark blurred background,
// added straight to a window so it floats above whatever screen is showing. It slides in from
// the top (or bottom) edge, or fades and grows in at the centre; shows an icon, a title and an
// optional message; stays for a given time and leaves again. While it is shown the user can
// drag it: it follows the finger with resistance, and a release more than 10 points above
// where the drag began sends it away at once.
//
// Geometry (points): the pill is 50 high; its width is the wider text times a factor (2.5 with
// an icon, 1.8 without), rounded, kept within 196…260 (100…260 without an icon). Its
// untransformed frame has its top at the window's top and is centred horizontally in the
// window; every position on screen is a vertical transform measured against the application's
// first window (see toPresentPosition).
//
// Lifecycle: created → present() (entering, a 0.6 s spring) → shown for `duration` seconds →
// dismissed (a 0.6 s spring back to the hidden position) → removed from the window, then the
// completion runs. A drag may interrupt "shown"; the timer firing during a drag makes the
// drag's end hide the indicator whatever its direction.
//
// Guarantees beyond the device's:
//  - the completion runs at most once per presentation, also when a drag or a client dismissed
//    the indicator before the timed dismissal (which then does nothing);
//  - a drag that is cancelled or fails ends like a drag that ended.
//
// Between construction and presentation a client may set presentSide, offset, presentWindow,
// change layout's icon size and margins, and restyle titleLabel, subtitleLabel and iconView;
// layout happens at presentation.
//
// Ownership: the window owns the indicator while it is shown; the scheduled work (the timed
// dismissal, the icon animation) holds it until it has run. presentWindow is weak.
//
// Main thread only.
#include <Tavik/indicator/HUDIndicatorHaptic.h>
#include <Tavik/indicator/HUDIndicatorIconPreset.h>
#include <Tavik/indicator/HUDIndicatorLayout.h>
#include <Tavik/indicator/HUDIndicatorPresentSide.h>

#include <CoreGraphics/CGAffineTransform.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIPanGestureRecognizer.h>
#include <UIKit/UIView.h>
#include <UIKit/UIVisualEffectView.h>
#include <UIKit/UIWindow.h>

#include <functional>
#include <optional>
#include <string>

class HUDIndicatorPanTarget;

class HUDIndicatorView : public UIView {
public:
    OBJC_CLASS(HUDIndicatorView, UIView)

    using Completion = std::function<void()>;
    enum class Position { hidden, visible };

    // With an icon made from the preset, and the preset's layout.
    HUDIndicatorView(const std::string& title, std::optional<std::string> message, const HUDIndicatorIconPreset& preset);
    // Without an icon: a narrower minimum (100) and factor (1.8), the message layout.
    HUDIndicatorView(const std::string& title, std::optional<std::string> message);
    ~HUDIndicatorView() override;

    // --- Public fields -------------------------------------------------------------------
    HUDIndicatorPresentSide presentSide = HUDIndicatorPresentSide::top;
    // Read only while the indicator is built, where it still holds its default: changing it
    // afterwards leaves the drag recogniser in place.
    bool dismissByDrag = true;
    // Runs after removal; at most once.
    Completion completion;
    Ref<UILabel> titleLabel;
    Ref<UILabel> subtitleLabel;
    Ref<UIView> iconView;
    // The window to present in; the key window when absent.
    Weak<UIWindow> presentWindow;
    Ref<HUDIndicatorLayout> layout = make<HUDIndicatorLayout>();
    // Extra distance from the screen edge in the visible position.
    CGFloat offset = 0;

    // The blurred pill (dark blur, alpha 0.8, not interactive), made on first use.
    const Ref<UIVisualEffectView>& backgroundView();

    // --- Operations ------------------------------------------------------------------------
    virtual void setTitle(const std::string& title);
    virtual void setMessage(const std::string& message);
    virtual void setShadow();
    virtual void setGester();

    // Shows the indicator in presentWindow (or the key window) and dismisses it `duration`
    // seconds after its entrance has ended; plays the haptic; stores the completion. Without
    // a window nothing happens and the completion is dropped unrun.
    virtual void present(double duration, HUDIndicatorHaptic haptic, Completion completion);
    // Animates out, removes the indicator, then runs the completion. Callable at any time.
    virtual void dismiss();
    // The drag recogniser's action.
    virtual void handlePan(UIPanGestureRecognizer& recognizer);

    // The transform of a position, against the application's first window (the identity
    // when the application has no window):
    //   top:    hidden −(safe top + 50),        visible max(safe top, 20) − 3 + offset;
    //   center: hidden H/2 − h/2 then ×0.9,     visible H/2 − h/2;
    //   bottom: hidden H + safe bottom + 50,    visible H − max(safe bottom, 20) − 3 − h − offset.
    CGAffineTransform toPresentPosition(Position position) const;

    // The recogniser setGester() installed, or null.
    const Ref<UIPanGestureRecognizer>& dragRecognizer() const { return gestureRecognizer; }
    // Seconds of every movement animation.
    double movementDuration() const { return presentAndDismissDuration; }

    // UIView. The argument of sizeThatFits is ignored.
    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;

private:
    void commonInit();
    void setIcon(const HUDIndicatorIconPreset& preset);
    bool presentWithOpacity() const { return presentSide == HUDIndicatorPresentSide::center; }
    void timedDismissal(unsigned presentation);
    void endDrag(CGFloat translation);
    // The resisted offset of a drag `y` points down (negative: up).
    CGFloat resistedOffset(CGFloat y) const;

    // Title areas and fitting, used by layoutSubviews.
    CGFloat iconEdge() const;
    CGFloat titlesCompactWidth() const;
    CGFloat titlesFullWidth() const;
    bool fits(UILabel* label) const;

    Ref<UIVisualEffectView> m_backgroundView;
    Ref<HUDIndicatorPanTarget> m_panTarget;

    double presentAndDismissDuration = 0.6;
    CGFloat minimumYTranslationForHideByGester = -10;
    CGFloat maxmiumYTranslationByGester = 60;
    Ref<UIPanGestureRecognizer> gestureRecognizer;
    bool gesterIsDragging = false;
    bool whenGesterEndShoudHide = false;
    CGFloat areaHeight = 50;
    CGFloat minimumAreaWidth = 196;
    CGFloat maximumAreaWidth = 260;
    CGFloat titleAreaFactor = 2.5;
    CGFloat spaceBetweenTitles = 1;
    CGFloat spaceBetweenTitlesAndImage = 16;

    // Counts presentations, so that work scheduled by an earlier one (its timed dismissal, the
    // end of its dismissal) cannot act on a later one, and a completion runs once.
    unsigned m_presentation = 0;
    bool m_dismissed = false;
};
