/*
 * Times a held touch with a main-loop timer. The touch that completes the finger count records the
 * start point and schedules pressed(), which begins the gesture if it is still possible. Before
 * that, an extra finger, too much movement or a lift cancels the timer and fails it; afterwards,
 * moves and lifts report changed and ended. m_timer is 0 when nothing is pending.
 */
#include <UIKit/UILongPressGestureRecognizer.h>

#include <Dispatch/Clock.h>

#include <cmath>

UILongPressGestureRecognizer::~UILongPressGestureRecognizer()
{
    cancelTimer();
}

void UILongPressGestureRecognizer::cancelTimer()
{
    if (m_timer)
        MainLoop::shared().cancel(m_timer);
    m_timer = 0;
}

void UILongPressGestureRecognizer::pressed()
{
    // The timer has fired, so its id is forgotten and cancelTimer() will not use it again.
    m_timer = 0;
    if (state() == UIGestureRecognizerState::possible && numberOfTouches() == m_touchesRequired)
        setState(UIGestureRecognizerState::began);
    // The timer fires outside touch delivery, so settling is asked for here.
    UIGestureRecognizer::settleActiveRecognizers();
}

void UILongPressGestureRecognizer::touchesBegan(const UITouchSet&, const Ref<UIEvent>&)
{
    // Once the gesture has begun, extra fingers are ignored.
    if (state() != UIGestureRecognizerState::possible)
        return;
    if (numberOfTouches() > m_touchesRequired) {
        cancelTimer();
        setState(UIGestureRecognizerState::failed);
        return;
    }
    if (numberOfTouches() < m_touchesRequired)
        return;
    m_start = locationInView(static_cast<const UIView*>(nullptr));
    cancelTimer();
    if (m_minimumPressDuration <= 0) {
        setState(UIGestureRecognizerState::began);
        return;
    }
    // A weak reference, so a pending timer does not keep the recogniser alive.
    Weak<UILongPressGestureRecognizer> weak = std::static_pointer_cast<UILongPressGestureRecognizer>(shared_from_this());
    m_timer = MainLoop::shared().schedule(Clock::now() + m_minimumPressDuration, [weak] {
        if (auto self = weak.lock())
            self->pressed();
    });
}

void UILongPressGestureRecognizer::touchesMoved(const UITouchSet&, const Ref<UIEvent>&)
{
    if (state() == UIGestureRecognizerState::possible) {
        CGPoint here = locationInView(static_cast<const UIView*>(nullptr));
        // Straight-line distance from the start, not the path travelled. With the default of 10, a
        // shift of (6, 8) is exactly 10 and still allowed, while (8, 8) is about 11.3 and fails.
        if (std::hypot(here.x - m_start.x, here.y - m_start.y) > m_allowableMovement) {
            cancelTimer();
            setState(UIGestureRecognizerState::failed);
        }
        return;
    }
    setState(UIGestureRecognizerState::changed);
}

void UILongPressGestureRecognizer::touchesEnded(const UITouchSet&, const Ref<UIEvent>&)
{
    cancelTimer();
    if (state() == UIGestureRecognizerState::possible)
        setState(UIGestureRecognizerState::failed);
    else
        setState(UIGestureRecognizerState::ended);
}

void UILongPressGestureRecognizer::touchesCancelled(const UITouchSet& touches, const Ref<UIEvent>& event)
{
    cancelTimer();
    UIGestureRecognizer::touchesCancelled(touches, event);
}

void UILongPressGestureRecognizer::reset()
{
    UIGestureRecognizer::reset();
    cancelTimer();
}
