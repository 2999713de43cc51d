/*
 * Counts taps from touch events, measuring positions in window points. Fingers coming down add to
 * the current tap; the last lift checks the finger count and either ends the gesture or starts a
 * timer for the next tap. Too much movement, a wrong finger count, a distant next tap and a
 * timeout share one failure path. reset() clears the counters and the timer for the next gesture.
 */
#include <UIKit/UITapGestureRecognizer.h>

#include <Dispatch/Clock.h>
#include <UIKit/UIControl.h>
#include <UIKit/UITouch.h>

#include <cmath>

namespace {

double distance(CGPoint a, CGPoint b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

UITapGestureRecognizer::~UITapGestureRecognizer()
{
    cancelTimer();
}

void UITapGestureRecognizer::cancelTimer()
{
    if (m_timer)
        MainLoop::shared().cancel(m_timer);
    m_timer = 0;
}

void UITapGestureRecognizer::fail()
{
    cancelTimer();
    setAwaitingMoreTouches(false);
    setState(UIGestureRecognizerState::failed);
}

bool UITapGestureRecognizer::yieldsToControl() const
{
    if (m_tapsRequired != 1 || m_touchesRequired != 1)
        return false;
    // A touch whose view is the recogniser's own view is passed over, so a recogniser attached to
    // a control itself does not yield to it.
    for (const auto& touch : touches()) {
        auto view = touch->view();
        if (view && view.get() != viewPointer() && dynamic_cast<UIControl*>(view.get()))
            return true;
    }
    return false;
}

void UITapGestureRecognizer::touchesBegan(const UITouchSet& touches, const Ref<UIEvent>&)
{
    cancelTimer();
    setAwaitingMoreTouches(false);
    if (numberOfTouches() > m_touchesRequired) {
        fail();
        return;
    }
    CGPoint here = locationInView(static_cast<const UIView*>(nullptr));
    if (m_touchesThisTap == 0) {
        m_tapStart = here;
        // Later taps are measured from the first, not from the one before: after a first tap at
        // (0, 0), one at (30, 40) is 50 points away and fails against the limit of 45.
        if (m_tapsDone == 0)
            m_firstTap = here;
        else if (distance(here, m_firstTap) > maximumTapDistance) {
            fail();
            return;
        }
    }
    // Fingers may land in separate events, so the count adds up: 1 + 1 makes a two-finger tap.
    m_touchesThisTap += static_cast<long>(touches.size());
    if (yieldsToControl())
        fail();
}

void UITapGestureRecognizer::touchesMoved(const UITouchSet&, const Ref<UIEvent>&)
{
    if (distance(locationInView(static_cast<const UIView*>(nullptr)), m_tapStart) > allowableMovement)
        fail();
}

void UITapGestureRecognizer::touchesEnded(const UITouchSet& touches, const Ref<UIEvent>&)
{
    // The tap is over once its last finger lifts (the lifted touches still count here).
    if (numberOfTouches() > static_cast<long>(touches.size()))
        return;
    if (m_touchesThisTap != m_touchesRequired) {
        fail();
        return;
    }
    m_touchesThisTap = 0;
    ++m_tapsDone;
    if (m_tapsDone >= m_tapsRequired) {
        setState(UIGestureRecognizerState::ended);
        return;
    }
    setAwaitingMoreTouches(true);
    // Held weakly so that a pending timer does not keep the recogniser alive.
    Weak<UITapGestureRecognizer> weak = std::static_pointer_cast<UITapGestureRecognizer>(shared_from_this());
    m_timer = MainLoop::shared().schedule(Clock::now() + maximumTapInterval, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        // This timer has already fired, so its id is cleared before fail() reaches cancelTimer().
        self->m_timer = 0;
        if (!self->isAwaitingMoreTouches())
            return;
        self->fail();
        UIGestureRecognizer::settleActiveRecognizers();
    });
}

void UITapGestureRecognizer::reset()
{
    UIGestureRecognizer::reset();
    cancelTimer();
    m_tapsDone = 0;
    m_touchesThisTap = 0;
}
