/*
 * Scrolls by moving the origin of the view's own bounds; drags, animated offsets and coasting all
 * go through moveOffset, which requests layout, places the indicators and tells the delegate. When
 * a drag ends, handlePan picks a target and startDeceleration prepares both axes. A repeating
 * timer then calls tick until finishMotion reports the end. Animated offsets share that timer, and
 * m_motion tells the two kinds of motion apart. stopMotion clears the timer and the motion before
 * another one takes over.
 */
#include <UIKit/UIScrollView.h>

#include "private/UIScrollViewPanGestureRecognizer.h"

#include <Dispatch/Clock.h>
#include <Foundation/NSTimer.h>
#include <QuartzCore/CAAnimation.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double tickInterval = 1.0 / 60;
// The step is separate from the tick interval, so a late or uneven timer changes how many steps
// run, not the shape of the motion.
constexpr double substep = 0.001;        // the motion is integrated in 1 ms steps
constexpr double springOmega = 20;       // critically damped spring: settles in about 0.35 s
constexpr double restVelocity = 5;       // points per second below which coasting stops
constexpr double restDistance = 0.25;    // points from a spring's target that count as there
constexpr double rubberBandCoefficient = 0.55;
constexpr double indicatorThickness = 3;
constexpr double indicatorInset = 3;
constexpr double indicatorMinimumLength = 36;
constexpr double indicatorFadeDelay = 0.5;
constexpr double indicatorFadeDuration = 0.25;

// Cubic ease for t from 0 to 1, with both halves meeting at 0.5: 0.25 gives 0.0625 and 0.75 gives
// 0.9375.
double easeInOut(double t)
{
    return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

} // namespace

UIScrollView::UIScrollView()
{
    setup();
}

UIScrollView::UIScrollView(CGRect frame)
    : UIView(frame)
{
    setup();
}

UIScrollView::~UIScrollView()
{
    // The timer blocks hold only weak references, so they do not keep the view alive; invalidating
    // stops timers that would otherwise go on without it.
    if (m_timer)
        m_timer->invalidate();
    if (m_fadeTimer)
        m_fadeTimer->invalidate();
}

void UIScrollView::setup()
{
    setClipsToBounds(true);
    m_pan = make<UIScrollViewPanGestureRecognizer>(this);
    // The recognizer is the target of its own action, and gets the scroll view through its
    // constructor.
    m_pan->addTarget(m_pan, UIScrollViewPanGestureRecognizer::action());
    addGestureRecognizer(m_pan);
}

Ref<UIPanGestureRecognizer> UIScrollView::panGestureRecognizer() const
{
    return m_pan;
}

// --- Content ---------------------------------------------------------------------------------

void UIScrollView::setContentOffset(CGPoint offset)
{
    // Setting the offset directly cuts off a running motion without telling the delegate that it
    // ended.
    stopMotion(false);
    moveOffset(offset);
}

void UIScrollView::setContentOffset(CGPoint offset, bool animated)
{
    // Outside a window the offset jumps at once, without starting the timer.
    if (!animated || !window()) {
        setContentOffset(offset);
        return;
    }
    stopMotion(false);
    // Nothing to animate, but the end is still reported, so a delegate waiting for it can
    // continue.
    if (offset == contentOffset()) {
        if (auto d = delegate())
            d->scrollViewDidEndScrollingAnimation(this);
        return;
    }
    m_motion = Motion::animate;
    m_animationFrom = contentOffset();
    m_animationTo = offset;
    m_animationStart = Clock::now();
    showIndicators();
    startTimer();
}

void UIScrollView::moveOffset(CGPoint offset)
{
    // An unchanged offset causes no layout and no delegate call. This also ends the recursion when
    // scrollViewDidScroll sets the same offset again.
    if (offset == contentOffset())
        return;
    CGRect b = bounds();
    b.origin = offset;
    setBounds(b);
    setNeedsLayout();
    updateIndicators();
    // Told last, so the delegate sees the new bounds and indicators already in place.
    if (auto d = delegate())
        d->scrollViewDidScroll(this);
}

void UIScrollView::setContentSize(CGSize size)
{
    if (size == m_contentSize)
        return;
    m_contentSize = size;
    // The content size can decide which axes receive the safe area, so the adjusted inset is
    // checked again as well. The offset itself is not clamped here.
    updateIndicators();
    checkAdjustedInsetChange();
}

void UIScrollView::setContentInset(UIEdgeInsets insets)
{
    if (insets == m_contentInset)
        return;
    // The device keeps the content where it was relative to the new top-left inset.
    UIEdgeInsets old = adjustedContentInset();
    m_contentInset = insets;
    UIEdgeInsets now = adjustedContentInset();
    CGPoint offset = contentOffset();
    // Only content resting exactly at the inset moves with it. When the top inset goes from 0 to
    // 20, an offset of 0 becomes -20, while an offset of 100 stays.
    if (offset.y == -old.top)
        offset.y = -now.top;
    if (offset.x == -old.left)
        offset.x = -now.left;
    moveOffset(offset);
    checkAdjustedInsetChange();
}

void UIScrollView::setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentBehavior behavior)
{
    m_adjustment = behavior;
    checkAdjustedInsetChange();
}

UIEdgeInsets UIScrollView::adjustedContentInset() const
{
    UIEdgeInsets safe = safeAreaInsets();
    UIEdgeInsets added {};
    switch (m_adjustment) {
    case UIScrollViewContentInsetAdjustmentBehavior::never:
        break;
    case UIScrollViewContentInsetAdjustmentBehavior::always:
        added = safe;
        break;
    case UIScrollViewContentInsetAdjustmentBehavior::automatic:
    case UIScrollViewContentInsetAdjustmentBehavior::scrollableAxes: {
        bool automatic = m_adjustment == UIScrollViewContentInsetAdjustmentBehavior::automatic;
        CGSize size = bounds().size;
        // In automatic mode the vertical axis takes the safe area even when the content is short.
        // The bare content size is compared because canScrollVertically() calls this method and
        // would recurse.
        bool vertical = automatic || m_alwaysBounceVertical || m_contentSize.height > size.height;
        bool horizontal = m_alwaysBounceHorizontal || m_contentSize.width > size.width;
        if (vertical) {
            added.top = safe.top;
            added.bottom = safe.bottom;
        }
        if (horizontal) {
            added.left = safe.left;
            added.right = safe.right;
        }
        break;
    }
    }
    return m_contentInset + added;
}

void UIScrollView::checkAdjustedInsetChange()
{
    UIEdgeInsets now = adjustedContentInset();
    if (now == m_lastAdjustedInset)
        return;
    // Stored before the hook runs, so a check made from inside the hook finds no change and does
    // not call it again.
    m_lastAdjustedInset = now;
    adjustedContentInsetDidChange();
}

void UIScrollView::safeAreaInsetsDidChange()
{
    UIView::safeAreaInsetsDidChange();
    checkAdjustedInsetChange();
}

void UIScrollView::layoutSubviews()
{
    UIView::layoutSubviews();
    // A new bounds size can change which axes scroll, and with it the adjusted inset, so layout
    // checks too.
    checkAdjustedInsetChange();
}

CGPoint UIScrollView::minimumContentOffset() const
{
    UIEdgeInsets inset = adjustedContentInset();
    // Scrolled fully to the top, the content sits below the inset: a top inset of 44 gives a
    // minimum y of -44.
    return { -inset.left, -inset.top };
}

CGPoint UIScrollView::maximumContentOffset() const
{
    UIEdgeInsets inset = adjustedContentInset();
    CGSize size = bounds().size;
    CGPoint minimum = minimumContentOffset();
    // Content 1000 high in a view of 600 with a bottom inset of 34 gives a maximum y of 434. For
    // short content the maximum is raised to the minimum, which also keeps the range valid for
    // std::clamp.
    return {
        std::max(minimum.x, m_contentSize.width + inset.right - size.width),
        std::max(minimum.y, m_contentSize.height + inset.bottom - size.height),
    };
}

CGPoint UIScrollView::clampedContentOffset(CGPoint offset) const
{
    CGPoint minimum = minimumContentOffset();
    CGPoint maximum = maximumContentOffset();
    return { std::clamp(offset.x, minimum.x, maximum.x), std::clamp(offset.y, minimum.y, maximum.y) };
}

void UIScrollView::scrollRectToVisible(CGRect rect, bool animated)
{
    CGRect visible = bounds();
    CGPoint offset = visible.origin;
    // The far edge is handled before the near one, so a rect larger than the view ends up showing
    // its start. With 0 to 600 visible, a rect from 700 to 800 gives 200; one from 700 to 1500
    // gives 900 first, then 700.
    if (CGRectGetMaxY(rect) > CGRectGetMaxY(visible))
        offset.y = CGRectGetMaxY(rect) - visible.size.height;
    if (CGRectGetMinY(rect) < offset.y)
        offset.y = CGRectGetMinY(rect);
    if (CGRectGetMaxX(rect) > CGRectGetMaxX(visible))
        offset.x = CGRectGetMaxX(rect) - visible.size.width;
    if (CGRectGetMinX(rect) < offset.x)
        offset.x = CGRectGetMinX(rect);
    setContentOffset(clampedContentOffset(offset), animated);
}

bool UIScrollView::canScrollHorizontally() const
{
    UIEdgeInsets inset = adjustedContentInset();
    // Insets count towards the length: 580 points of content with 44 of insets scrolls in a view
    // of 600.
    return m_alwaysBounceHorizontal || m_contentSize.width + inset.left + inset.right > bounds().size.width;
}

bool UIScrollView::canScrollVertically() const
{
    UIEdgeInsets inset = adjustedContentInset();
    return m_alwaysBounceVertical || m_contentSize.height + inset.top + inset.bottom > bounds().size.height;
}

void UIScrollView::setScrollEnabled(bool enabled)
{
    m_scrollEnabled = enabled;
    m_pan->setEnabled(enabled);
}

// --- Dragging --------------------------------------------------------------------------------

void UIScrollView::panTouchDown()
{
    // A finger on a moving scroll view catches it where it is.
    if (m_motion != Motion::none) {
        // Passing true lets the delegate hear that coasting ended; a caught animated scroll stops
        // without a call.
        stopMotion(true);
        m_tracking = true;
    }
}

CGFloat UIScrollView::rubberBand(CGFloat offset, CGFloat minimum, CGFloat maximum, CGFloat dimension) const
{
    if (offset >= minimum && offset <= maximum)
        return offset;
    if (!m_bounces || dimension <= 0)
        return std::clamp(offset, minimum, maximum);
    // The resistance grows with the distance and the result stays below dimension. Pulling 100
    // points past the edge of a 600 point view moves the content by about 50.
    auto band = [&](CGFloat beyond) {
        return (1 - 1 / (beyond * rubberBandCoefficient / dimension + 1)) * dimension;
    };
    return offset < minimum ? minimum - band(minimum - offset) : maximum + band(offset - maximum);
}

void UIScrollView::handlePan(UIPanGestureRecognizer& pan)
{
    bool horizontal = canScrollHorizontally();
    bool vertical = canScrollVertically();
    switch (pan.state()) {
    case UIGestureRecognizerState::began: {
        stopMotion(true);
        m_tracking = true;
        m_dragging = true;
        // Starting beyond an edge (caught mid-bounce) keeps the rubber band continuous.
        m_dragStartOffset = contentOffset();
        // Translation restarts at zero so that it counts from m_dragStartOffset; otherwise the
        // distance moved before recognition would show up as a jump.
        pan.setTranslation(CGPointZero, nullptr);
        if (auto d = delegate())
            d->scrollViewWillBeginDragging(this);
        showIndicators();
        break;
    }
    case UIGestureRecognizerState::changed: {
        CGPoint t = pan.translationInView(this);
        CGPoint minimum = minimumContentOffset();
        CGPoint maximum = maximumContentOffset();
        // Each change is computed from the start of the drag, not from the last offset, so the
        // rubber band is not applied twice. An axis that cannot scroll keeps its starting offset.
        CGPoint offset = m_dragStartOffset;
        CGSize size = bounds().size;
        // The content follows the finger, so the offset runs the other way: from 100, a finger
        // moving 30 points to the right gives 70.
        if (horizontal)
            offset.x = rubberBand(m_dragStartOffset.x - t.x, minimum.x, maximum.x, size.width);
        if (vertical)
            offset.y = rubberBand(m_dragStartOffset.y - t.y, minimum.y, maximum.y, size.height);
        moveOffset(offset);
        break;
    }
    case UIGestureRecognizerState::ended:
    case UIGestureRecognizerState::cancelled: {
        CGPoint velocity {};
        // A cancelled pan keeps zero velocity, so it does not coast but can still spring back or
        // settle on a page.
        if (pan.state() == UIGestureRecognizerState::ended) {
            CGPoint v = pan.velocityInView(this);
            velocity = { horizontal ? -v.x : 0, vertical ? -v.y : 0 };
        }
        m_tracking = false;
        m_dragging = false;
        CGPoint natural = targetForVelocity(velocity);
        CGPoint target = natural;
        // The delegate gets the velocity in points per millisecond, so 1500 points per second
        // arrives as 1.5, and it may rewrite the target.
        if (auto d = delegate())
            d->scrollViewWillEndDragging(this, velocity * 0.001, &target);
        // With paging or a target changed by the delegate, both axes spring to that point;
        // otherwise they coast by friction. The clamp keeps a delegate's target within the
        // content.
        bool towardsTarget = m_pagingEnabled || target != natural;
        if (towardsTarget)
            target = clampedContentOffset(target);
        CGPoint offset = contentOffset();
        // Content pulled past an edge has to return even when the finger lifted without speed.
        bool outside = clampedContentOffset(offset) != offset;
        bool moving = std::hypot(velocity.x, velocity.y) >= restVelocity;
        bool decelerate = outside || (towardsTarget ? target != offset : moving);
        // Comes before startDeceleration, so the delegate hears the end of the drag before the
        // start of the coasting.
        if (auto d = delegate())
            d->scrollViewDidEndDragging(this, decelerate);
        if (decelerate)
            startDeceleration(velocity, target, towardsTarget);
        else
            scheduleIndicatorFade();
        break;
    }
    default:
        break;
    }
}

CGPoint UIScrollView::targetForVelocity(CGPoint velocity) const
{
    CGPoint offset = contentOffset();
    // v(t) = v0 · rate^(1000 t): the distance coasted is -v0 / (1000 ln rate).
    double k = -1.0 / (1000 * std::log(m_decelerationRate));
    CGPoint coasted = { offset.x + velocity.x * k, offset.y + velocity.y * k };
    if (m_pagingEnabled) {
        CGSize page = bounds().size;
        // Above 100 points per second a flick goes to the neighbouring page, otherwise to the
        // nearest. With 320 point pages and an offset of 350, a slow release gives 320, a forward
        // flick 640 and a backward flick 320.
        auto snap = [](CGFloat start, CGFloat v, CGFloat pageSize) {
            if (pageSize <= 0)
                return start;
            CGFloat index = std::round(start / pageSize);
            if (v > restVelocity * 20)
                index = std::floor(start / pageSize) + 1;
            else if (v < -restVelocity * 20)
                index = std::ceil(start / pageSize) - 1;
            return index * pageSize;
        };
        return clampedContentOffset({ snap(offset.x, velocity.x, page.width), snap(offset.y, velocity.y, page.height) });
    }
    return clampedContentOffset(coasted);
}

// --- Motion on the clock ---------------------------------------------------------------------

void UIScrollView::startDeceleration(CGPoint velocity, CGPoint target, bool towardsTarget)
{
    CGPoint offset = contentOffset();
    CGPoint minimum = minimumContentOffset();
    CGPoint maximum = maximumContentOffset();
    // Each axis is prepared by itself: it springs to a chosen goal, springs back to the nearest
    // edge if already outside, or coasts freely. A free axis can still turn into a spring later,
    // in tick.
    auto prepare = [&](Axis& axis, CGFloat position, CGFloat v, CGFloat goal, CGFloat lo, CGFloat hi) {
        axis.position = position;
        axis.velocity = v;
        axis.done = false;
        if (towardsTarget) {
            axis.spring = true;
            axis.target = goal;
        } else if (position < lo || position > hi) {
            axis.spring = true;
            axis.target = std::clamp(position, lo, hi);
        } else {
            axis.spring = false;
        }
    };
    prepare(m_x, offset.x, velocity.x, target.x, minimum.x, maximum.x);
    prepare(m_y, offset.y, velocity.y, target.y, minimum.y, maximum.y);
    m_motion = Motion::decelerate;
    m_decelerating = true;
    if (auto d = delegate())
        d->scrollViewWillBeginDecelerating(this);
    startTimer();
}

void UIScrollView::startTimer()
{
    // Reset even when a timer is already running, so the first tick does not integrate time from
    // before this motion.
    m_lastTick = Clock::now();
    if (m_timer)
        return;
    // A weak capture keeps the repeating timer from owning the view. shared_from_this() needs the
    // view to be held by a shared pointer already.
    Weak<UIScrollView> weak = std::static_pointer_cast<UIScrollView>(shared_from_this());
    m_timer = NSTimer::scheduledTimerWithTimeInterval(tickInterval, true, [weak](const Ref<NSTimer>&) {
        if (auto self = weak.lock())
            self->tick();
    });
}

void UIScrollView::stopMotion(bool notify)
{
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
    // The state is copied and cleared before the delegate call, so the delegate finds the view at
    // rest. Only coasting is reported here, and only on request.
    Motion was = m_motion;
    m_motion = Motion::none;
    bool wasDecelerating = m_decelerating;
    m_decelerating = false;
    if (notify && was == Motion::decelerate && wasDecelerating) {
        if (auto d = delegate())
            d->scrollViewDidEndDecelerating(this);
    }
}

void UIScrollView::tick()
{
    double now = Clock::now();
    double elapsed = std::max(0.0, now - m_lastTick);
    m_lastTick = now;
    if (m_motion == Motion::animate) {
        // Progress comes from the start time, not from counting ticks, so late ticks skip
        // positions but do not lengthen the animation.
        double t = std::clamp((now - m_animationStart) / animatedScrollDuration, 0.0, 1.0);
        double e = easeInOut(t);
        moveOffset(m_animationFrom + (m_animationTo - m_animationFrom) * e);
        if (t >= 1)
            finishMotion();
        return;
    }
    if (m_motion != Motion::decelerate)
        return;

    CGPoint minimum = minimumContentOffset();
    CGPoint maximum = maximumContentOffset();
    // The rate applies per millisecond, so at 1 ms steps this equals the rate itself; the power
    // keeps the decay right for another step length.
    double perStep = std::pow(m_decelerationRate, substep * 1000);
    auto step = [&](Axis& axis, CGFloat lo, CGFloat hi) {
        if (axis.done)
            return;
        if (axis.spring) {
            // Critically damped: the pull is omega squared times the distance and the damping 2
            // omega times the speed. At rest 10 points off, the acceleration is -4000, so one step
            // gives a velocity of -4.
            double a = -springOmega * springOmega * (axis.position - axis.target) - 2 * springOmega * axis.velocity;
            axis.velocity += a * substep;
            axis.position += axis.velocity * substep;
            // Both distance and speed must be small, or content passing its target at speed would
            // stop there dead. Landing on the exact target leaves no fraction of a point behind.
            if (std::abs(axis.position - axis.target) < restDistance && std::abs(axis.velocity) < restVelocity * 4) {
                axis.position = axis.target;
                axis.velocity = 0;
                axis.done = true;
            }
            return;
        }
        axis.velocity *= perStep;
        axis.position += axis.velocity * substep;
        if (axis.position < lo || axis.position > hi) {
            // Without bouncing the axis stops dead at the edge.
            if (!m_bounces) {
                axis.position = std::clamp(axis.position, lo, hi);
                axis.velocity = 0;
                axis.done = true;
                return;
            }
            // Past the edge the content slows hard and comes back.
            axis.spring = true;
            // The velocity is kept, so the content first runs on past the edge before the spring
            // returns it.
            axis.target = std::clamp(axis.position, lo, hi);
        } else if (std::abs(axis.velocity) < restVelocity) {
            axis.velocity = 0;
            axis.done = true;
        }
    };
    // A normal tick of 16.7 ms makes 17 steps. At least one runs, so motion advances even when the
    // clock has not.
    int steps = std::max(1, static_cast<int>(std::lround(elapsed / substep)));
    for (int i = 0; i < steps && !(m_x.done && m_y.done); ++i) {
        step(m_x, minimum.x, maximum.x);
        step(m_y, minimum.y, maximum.y);
    }
    // Applied once after all the steps, so the delegate gets at most one scrollViewDidScroll from
    // this per tick.
    moveOffset({ m_x.position, m_y.position });
    if (m_x.done && m_y.done)
        finishMotion();
}

void UIScrollView::finishMotion()
{
    Motion was = m_motion;
    // Passing false avoids a second report of the same end, since the call below makes it. By then
    // the view is idle and the fade is scheduled, so a scroll started by the delegate can cancel
    // that fade through showIndicators.
    stopMotion(false);
    scheduleIndicatorFade();
    if (auto d = delegate()) {
        if (was == Motion::animate)
            d->scrollViewDidEndScrollingAnimation(this);
        else if (was == Motion::decelerate)
            d->scrollViewDidEndDecelerating(this);
    }
}

// --- Indicators ------------------------------------------------------------------------------

void UIScrollView::showIndicators()
{
    // A fade still waiting from an earlier scroll would hide the indicators in the middle of this
    // one.
    if (m_fadeTimer) {
        m_fadeTimer->invalidate();
        m_fadeTimer.reset();
    }
    auto prepare = [&](Ref<CALayer>& indicator, bool wanted) {
        if (!wanted) {
            if (indicator)
                indicator->setOpacity(0);
            return;
        }
        if (!indicator) {
            indicator = CALayer::layer();
            indicator->setZPosition(1000); // above every subview's layer
            indicator->setCornerRadius(indicatorThickness / 2);
            indicator->setBackgroundColor(UIColor::colorWithWhite(0.5, 0.6).CGColor());
            layer()->addSublayer(indicator);
        }
        // A fade in progress would go on covering the opacity set on the next line.
        indicator->removeAnimationForKey("opacity");
        indicator->setOpacity(1);
    };
    // An axis that scrolls only because it always bounces shows no indicator while its content
    // size is zero.
    prepare(m_verticalIndicator, m_showsVertical && canScrollVertically() && m_contentSize.height > 0);
    prepare(m_horizontalIndicator, m_showsHorizontal && canScrollHorizontally() && m_contentSize.width > 0);
    updateIndicators();
}

void UIScrollView::updateIndicators()
{
    // The indicators are sublayers of the scrolling layer, so their frames include the bounds
    // origin and must be placed again on each move to look fixed.
    CGRect b = bounds();
    UIEdgeInsets inset = adjustedContentInset();
    // One axis: the knob's length is the visible share of the content, shortened while the
    // content is pulled past an edge, and its position the share scrolled.
    auto place = [](CGFloat offset, CGFloat visible, CGFloat content, CGFloat insetStart, CGFloat insetEnd,
                     CGFloat trackStart, CGFloat trackLength, CGFloat& start, CGFloat& length) {
        // With 600 visible of 2400 and a 594 point track, the knob is 148.5 long. Scrolled by 900
        // of the 1800 range, it starts 222.75 into the track.
        CGFloat total = content + insetStart + insetEnd;
        CGFloat range = std::max(0.0, total - visible);
        CGFloat scrolled = offset + insetStart; // 0 at the top
        CGFloat beyond = scrolled < 0 ? -scrolled : (scrolled > range ? scrolled - range : 0);
        length = total > 0 ? trackLength * std::min(1.0, visible / total) : trackLength;
        // The minimum length is applied before the overshoot is taken off, so a 36 point knob
        // pulled 20 points past the edge shrinks to 16.
        length = std::max(indicatorMinimumLength, length) - beyond;
        length = std::clamp(length, indicatorThickness * 2, trackLength);
        // Content that fits has no range; the knob then stays at the start and nothing is divided
        // by zero.
        CGFloat fraction = range > 0 ? std::clamp(scrolled / range, 0.0, 1.0) : 0;
        start = trackStart + (trackLength - length) * fraction;
    };
    if (m_verticalIndicator) {
        CGFloat trackStart = b.origin.y + inset.top + indicatorInset;
        CGFloat trackLength = std::max(0.0, b.size.height - inset.top - inset.bottom - 2 * indicatorInset);
        CGFloat start = 0, length = 0;
        place(b.origin.y, b.size.height, m_contentSize.height, inset.top, inset.bottom, trackStart, trackLength, start, length);
        m_verticalIndicator->setFrame(CGRectMake(CGRectGetMaxX(b) - indicatorInset - indicatorThickness, start, indicatorThickness, length));
    }
    if (m_horizontalIndicator) {
        CGFloat trackStart = b.origin.x + inset.left + indicatorInset;
        CGFloat trackLength = std::max(0.0, b.size.width - inset.left - inset.right - 2 * indicatorInset);
        CGFloat start = 0, length = 0;
        place(b.origin.x, b.size.width, m_contentSize.width, inset.left, inset.right, trackStart, trackLength, start, length);
        m_horizontalIndicator->setFrame(CGRectMake(start, CGRectGetMaxY(b) - inset.bottom - indicatorInset - indicatorThickness, length, indicatorThickness));
    }
}

void UIScrollView::scheduleIndicatorFade()
{
    // Replacing a waiting timer restarts the delay, so one fade at most is pending.
    if (m_fadeTimer)
        m_fadeTimer->invalidate();
    Weak<UIScrollView> weak = std::static_pointer_cast<UIScrollView>(shared_from_this());
    m_fadeTimer = NSTimer::scheduledTimerWithTimeInterval(indicatorFadeDelay, false, [weak](const Ref<NSTimer>&) {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_fadeTimer.reset();
        for (auto* indicator : { &self->m_verticalIndicator, &self->m_horizontalIndicator }) {
            if (!*indicator || (*indicator)->opacity() == 0)
                continue;
            auto fade = CABasicAnimation::animationWithKeyPath("opacity");
            // The starting value is read before the layer's opacity is set to 0 below, so the fade
            // begins from what was set and the layer stays hidden once the animation is gone.
            fade->setFromValue(CAValue(static_cast<double>((*indicator)->opacity())));
            fade->setToValue(CAValue(0.0));
            fade->setDuration(indicatorFadeDuration);
            (*indicator)->setOpacity(0);
            (*indicator)->addAnimation(fade, "opacity");
        }
    });
}
