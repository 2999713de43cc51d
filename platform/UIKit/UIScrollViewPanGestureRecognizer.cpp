/*
 * Ties a pan recogniser to its scroll view. The first finger down is reported through panTouchDown
 * before the base class sees it, and pan actions go on to handlePan. While the pan is still
 * undecided, a drag along an axis the view cannot scroll makes the recogniser fail.
 */
#include "private/UIScrollViewPanGestureRecognizer.h"

#include <UIKit/UIScrollView.h>

#include <cmath>

void UIScrollViewPanGestureRecognizer::objcRegisterMethods(Class cls)
{
    objc::addMember<&UIScrollViewPanGestureRecognizer::handle>(cls, "_scrollViewPan:");
}

SEL UIScrollViewPanGestureRecognizer::action()
{
    classObject();
    return sel_registerName("_scrollViewPan:");
}

void UIScrollViewPanGestureRecognizer::touchesBegan(const UITouchSet& touches, const Ref<UIEvent>& event)
{
    bool first = state() == UIGestureRecognizerState::possible && numberOfTouches() == static_cast<long>(touches.size());
    if (m_scrollView && first)
        m_scrollView->panTouchDown();
    UIPanGestureRecognizer::touchesBegan(touches, event);
    if (first)
        m_start = locationInView(static_cast<const UIView*>(nullptr));
}

void UIScrollViewPanGestureRecognizer::touchesMoved(const UITouchSet& touches, const Ref<UIEvent>& event)
{
    if (m_scrollView && state() == UIGestureRecognizerState::possible) {
        // Measured without a view, since the scroll view's own coordinates shift with its content
        // offset.
        CGPoint moved = locationInView(static_cast<const UIView*>(nullptr)) - m_start;
        if (std::hypot(moved.x, moved.y) >= hysteresis) {
            bool horizontal = m_scrollView->canScrollHorizontally();
            bool vertical = m_scrollView->canScrollVertically();
            bool mostlyHorizontal = std::abs(moved.x) > std::abs(moved.y);
            // An exact diagonal counts as vertical. A move of (3, 12) past the hysteresis fails
            // when only horizontal scrolling is possible.
            if ((mostlyHorizontal && !horizontal) || (!mostlyHorizontal && !vertical)) {
                setState(UIGestureRecognizerState::failed);
                return;
            }
        }
    }
    UIPanGestureRecognizer::touchesMoved(touches, event);
}

void UIScrollViewPanGestureRecognizer::handle(Ref<UIGestureRecognizer> recognizer)
{
    if (m_scrollView)
        m_scrollView->handlePan(*this);
}
