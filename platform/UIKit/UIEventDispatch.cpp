// Weak defaults of the dispatcher seam (see UIEventDispatch.h): the touch machinery's own
// definitions replace these at link time.
#include <UIKit/UIEventDispatch.h>

__attribute__((weak)) bool UIEventDispatchSendEvent(UIWindow&, const Ref<UIEvent>&)
{
    return false;
}

__attribute__((weak)) void UIEventDispatchDidAddGestureRecognizer(UIView&, const Ref<UIGestureRecognizer>&)
{
}

__attribute__((weak)) void UIEventDispatchDidRemoveGestureRecognizer(UIView&, const Ref<UIGestureRecognizer>&)
{
}
