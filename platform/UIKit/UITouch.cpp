/*
 * Works out where a touch lies in a given view, and which touches of an event belong to a view,
 * window or gesture recogniser. Positions are stored in window points and converted at each query,
 * so an answer follows the view's geometry at the time of the call. Recognisers are held weakly
 * and locked on every read, so dead ones drop out of the results. The event queries filter the
 * event's touches and keep their order.
 */
#include <UIKit/UITouch.h>

#include <UIKit/UIEvent.h>
#include <UIKit/UIGestureRecognizer.h>
#include <UIKit/UIView.h>
#include <UIKit/UIWindow.h>

#include <algorithm>

namespace {

// Window points into `view`'s space; the window's own space for a null view.
CGPoint fromWindow(CGPoint point, const UIView* view)
{
    if (!view)
        return point;
    return view->convertPointFromView(point, nullptr);
}

} // namespace

CGPoint UITouch::locationInView(const UIView* view) const
{
    return fromWindow(m_location, view);
}

CGPoint UITouch::previousLocationInView(const UIView* view) const
{
    return fromWindow(m_previous, view);
}

void UITouch::moveTo(CGPoint windowPoint)
{
    // The old location has to be saved before it is overwritten. Moving to the current location
    // makes both equal, which reads as no movement.
    m_previous = m_location;
    m_location = windowPoint;
}

std::vector<Ref<UIGestureRecognizer>> UITouch::gestureRecognizers() const
{
    std::vector<Ref<UIGestureRecognizer>> result;
    for (const auto& weak : m_recognizers) {
        if (auto recognizer = weak.lock())
            result.push_back(std::move(recognizer));
    }
    return result;
}

void UITouch::setGestureRecognizers(const std::vector<Ref<UIGestureRecognizer>>& recognizers)
{
    m_recognizers.assign(recognizers.begin(), recognizers.end());
}

void UITouch::removeGestureRecognizer(const UIGestureRecognizer* recognizer)
{
    std::erase_if(m_recognizers, [&](const Weak<UIGestureRecognizer>& weak) {
        auto strong = weak.lock();
        // Dead entries are swept out along with the match, so a null `recognizer` removes just
        // those.
        return !strong || strong.get() == recognizer;
    });
}

UITouchSet UIEvent::touchesForView(const UIView* view) const
{
    UITouchSet result;
    for (const auto& touch : m_touches) {
        // A null `view` matches the touches whose view is gone or was not set.
        if (touch->view().get() == view)
            result.push_back(touch);
    }
    return result;
}

UITouchSet UIEvent::touchesForWindow(const UIWindow* window) const
{
    UITouchSet result;
    for (const auto& touch : m_touches) {
        if (touch->window().get() == window)
            result.push_back(touch);
    }
    return result;
}

UITouchSet UIEvent::touchesForGestureRecognizer(const UIGestureRecognizer* recognizer) const
{
    UITouchSet result;
    for (const auto& touch : m_touches) {
        auto recognizers = touch->gestureRecognizers();
        if (std::any_of(recognizers.begin(), recognizers.end(), [&](const auto& r) { return r.get() == recognizer; }))
            result.push_back(touch);
    }
    return result;
}
