/*
 * Reads the view through the shared handle on each call, so both accessors give null without a
 * handle or once the handle's view pointer is null.
 */
#include <UIKit/UIInteraction.h>

#include <UIKit/NSLayoutConstraint.h>
#include <UIKit/UIView.h>

UIView* UIInteraction::viewPointer() const
{
    return m_viewHandle ? m_viewHandle->view : nullptr;
}

Ref<UIView> UIInteraction::view() const
{
    return ref(viewPointer());
}
