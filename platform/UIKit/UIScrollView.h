#pragma once
// UIScrollView: a view whose bounds origin is the content offset, moved by a finger, by
// deceleration after a flick, and by animated offset changes, all on the process clock.
//
// Model
//  - contentOffset is bounds.origin: subviews are laid out in content coordinates and scroll
//    by moving the bounds. contentSize (points) is the scrollable extent; contentInset adds room
//    around it, and adjustedContentInset is contentInset plus the safe area the adjustment
//    behaviour takes in (automatic: top and bottom always, left and right where the content is
//    wider than the view; always: every edge; never: none).
//  - The resting range of the offset runs from (-inset.left, -inset.top) to
//    (contentSize + inset.right/bottom - bounds size), never below the minimum.
//  - The scroll view owns one pan recogniser (panGestureRecognizer). A drag moves the offset
//    with the finger; past an edge it follows with the device's rubber band (or stops there when
//    bounces is off). A pan that starts mostly along an axis the view cannot scroll fails, so an
//    enclosing recogniser (a horizontal scroller, a navigation edge swipe) can take it.
//  - Lifting with speed decelerates: the velocity falls by decelerationRate per millisecond
//    (0.998, the device's normal rate), so a flick travels about v × 0.5 s. Crossing an edge, or
//    lifting beyond one, springs back (critically damped). With paging, or a target offset the
//    delegate moved in scrollViewWillEndDragging, the offset springs to that target instead.
//  - A touch coming down while the view decelerates or animates stops it where it is.
//  - setContentOffset(_, animated) eases to the offset over 0.3 s and ends with
//    scrollViewDidEndScrollingAnimation; without animation it moves at once. Any change of the
//    offset sends scrollViewDidScroll and marks the view for layout (table and collection views
//    place their cells there).
//  - The scroll indicators are layers above the content (not subviews), shown while the view
//    scrolls and faded out shortly after it stops.
//
// The delegate is weak. Main thread only.
#include <UIKit/UIView.h>

class NSTimer;
class UIPanGestureRecognizer;
class UIScrollView;
class UIScrollViewPanGestureRecognizer;

// Every operation is optional.
class UIScrollViewDelegate {
public:
    virtual ~UIScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(UIScrollView* scrollView) { }
    virtual void scrollViewWillBeginDragging(UIScrollView* scrollView) { }
    // velocity in points per millisecond, as on the device; the target may be changed.
    virtual void scrollViewWillEndDragging(UIScrollView* scrollView, CGPoint velocity, CGPoint* targetContentOffset) { }
    virtual void scrollViewDidEndDragging(UIScrollView* scrollView, bool willDecelerate) { }
    virtual void scrollViewWillBeginDecelerating(UIScrollView* scrollView) { }
    virtual void scrollViewDidEndDecelerating(UIScrollView* scrollView) { }
    virtual void scrollViewDidEndScrollingAnimation(UIScrollView* scrollView) { }
};

enum class UIScrollViewContentInsetAdjustmentBehavior : long {
    automatic = 0,
    scrollableAxes = 1,
    never = 2,
    always = 3,
};

inline constexpr CGFloat UIScrollViewDecelerationRateNormal = 0.998;
inline constexpr CGFloat UIScrollViewDecelerationRateFast = 0.99;

class UIScrollView : public UIView {
public:
    OBJC_CLASS(UIScrollView, UIView)

    static constexpr double animatedScrollDuration = 0.3;

    UIScrollView();
    explicit UIScrollView(CGRect frame);
    ~UIScrollView() override;

    // --- Content ---
    CGPoint contentOffset() const { return bounds().origin; }
    void setContentOffset(CGPoint offset);
    void setContentOffset(CGPoint offset, bool animated);
    CGSize contentSize() const { return m_contentSize; }
    void setContentSize(CGSize size);
    UIEdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(UIEdgeInsets insets);
    UIEdgeInsets adjustedContentInset() const;
    UIScrollViewContentInsetAdjustmentBehavior contentInsetAdjustmentBehavior() const { return m_adjustment; }
    void setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentBehavior behavior);
    // Sent when adjustedContentInset changes.
    virtual void adjustedContentInsetDidChange() { }
    // The nearest offset inside the resting range.
    CGPoint clampedContentOffset(CGPoint offset) const;
    CGPoint minimumContentOffset() const;
    CGPoint maximumContentOffset() const;
    // Scrolls the least distance that shows `rect` (content coordinates).
    void scrollRectToVisible(CGRect rect, bool animated);

    // --- Behaviour ---
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled);
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool bounce) { m_alwaysBounceVertical = bounce; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool bounce) { m_alwaysBounceHorizontal = bounce; }
    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool paging) { m_pagingEnabled = paging; }
    CGFloat decelerationRate() const { return m_decelerationRate; }
    void setDecelerationRate(CGFloat rate) { m_decelerationRate = rate; }
    bool showsVerticalScrollIndicator() const { return m_showsVertical; }
    void setShowsVerticalScrollIndicator(bool shows) { m_showsVertical = shows; }
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontal; }
    void setShowsHorizontalScrollIndicator(bool shows) { m_showsHorizontal = shows; }
    // Whether the content can move along an axis (larger than the view, or always bouncing).
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

    // --- State ---
    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }
    // A deceleration, spring or offset animation is running.
    bool isScrollAnimating() const { return m_timer != nullptr; }
    // The indicator layers (null until first shown), for tests and the window.
    const Ref<CALayer>& verticalScrollIndicator() const { return m_verticalIndicator; }
    const Ref<CALayer>& horizontalScrollIndicator() const { return m_horizontalIndicator; }

    Ref<UIPanGestureRecognizer> panGestureRecognizer() const;
    Ref<UIScrollViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const Ref<UIScrollViewDelegate>& delegate) { m_delegate = delegate; }

    void safeAreaInsetsDidChange() override;
    void layoutSubviews() override;

    // --- For the pan recogniser ---
    void panTouchDown();
    void handlePan(UIPanGestureRecognizer& pan);

private:
    enum class Motion { none, decelerate, animate };

    void setup();
    void moveOffset(CGPoint offset);
    CGFloat rubberBand(CGFloat offset, CGFloat minimum, CGFloat maximum, CGFloat dimension) const;
    CGPoint targetForVelocity(CGPoint velocity) const;
    void startDeceleration(CGPoint velocity, CGPoint target, bool towardsTarget);
    void startTimer();
    void stopMotion(bool notify);
    void tick();
    void finishMotion();
    void showIndicators();
    void updateIndicators();
    void scheduleIndicatorFade();
    void checkAdjustedInsetChange();

    CGSize m_contentSize {};
    UIEdgeInsets m_contentInset {};
    UIEdgeInsets m_lastAdjustedInset {};
    UIScrollViewContentInsetAdjustmentBehavior m_adjustment = UIScrollViewContentInsetAdjustmentBehavior::automatic;
    bool m_scrollEnabled = true;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_alwaysBounceHorizontal = false;
    bool m_pagingEnabled = false;
    bool m_showsVertical = true;
    bool m_showsHorizontal = true;
    CGFloat m_decelerationRate = UIScrollViewDecelerationRateNormal;

    bool m_tracking = false;
    bool m_dragging = false;
    bool m_decelerating = false;
    CGPoint m_dragStartOffset {};

    Motion m_motion = Motion::none;
    // Deceleration / spring state per axis (points, points per second).
    struct Axis {
        CGFloat position = 0;
        CGFloat velocity = 0;
        bool spring = false; // heading for `target` on a spring, else coasting
        CGFloat target = 0;
        bool done = true;
    };
    Axis m_x, m_y;
    // Animated setContentOffset.
    CGPoint m_animationFrom {}, m_animationTo {};
    double m_animationStart = 0;
    double m_lastTick = 0;
    Ref<NSTimer> m_timer;
    Ref<NSTimer> m_fadeTimer;

    Ref<UIScrollViewPanGestureRecognizer> m_pan;
    Weak<UIScrollViewDelegate> m_delegate;
    Ref<CALayer> m_verticalIndicator;
    Ref<CALayer> m_horizontalIndicator;
};
