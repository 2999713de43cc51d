/*
 * Narrows a pan to one that starts at the leading edge and runs sideways, and passes its states to
 * the navigation controller. The touch overrides only add reasons to fail; beginning, changing and
 * ending are left to the base class.
 */
#include "private/UINavigationEdgePanRecognizer.h"

#include <UIKit/UINavigationController.h>

#include <cmath>

void UINavigationEdgePanRecognizer::objcRegisterMethods(Class cls)
{
    objc::addMember<&UINavigationEdgePanRecognizer::handle>(cls, "_navigationEdgeSwipe:");
}

SEL UINavigationEdgePanRecognizer::action()
{
    classObject();
    return sel_registerName("_navigationEdgeSwipe:");
}

void UINavigationEdgePanRecognizer::touchesBegan(const UITouchSet& touches, const Ref<UIEvent>& event)
{
    // Taken before the base call, which may change the state. Fingers that join later are not
    // tested against the edge.
    bool first = state() == UIGestureRecognizerState::possible && numberOfTouches() == static_cast<long>(touches.size());
    UIPanGestureRecognizer::touchesBegan(touches, event);
    if (!first)
        return;
    m_start = locationInView(viewPointer());
    if (!m_controller || !m_controller->canBeginEdgeSwipe() || m_start.x > UINavigationController::edgeWidth)
        setState(UIGestureRecognizerState::failed);
}

void UINavigationEdgePanRecognizer::touchesMoved(const UITouchSet& touches, const Ref<UIEvent>& event)
{
    if (state() == UIGestureRecognizerState::possible) {
        CGPoint moved = locationInView(viewPointer()) - m_start;
        // Tested before the base class sees the move, since it begins at 10 points in any
        // direction. A move of (6, 9) is about 10.8 long and mostly vertical, so it fails; (9, 6)
        // goes on and can begin the pan.
        if (std::hypot(moved.x, moved.y) >= hysteresis && std::abs(moved.y) > std::abs(moved.x)) {
            setState(UIGestureRecognizerState::failed);
            return;
        }
    }
    UIPanGestureRecognizer::touchesMoved(touches, event);
}

void UINavigationEdgePanRecognizer::handle(Ref<UIGestureRecognizer>)
{
    if (m_controller)
        m_controller->handleEdgeSwipe(*this);
}
