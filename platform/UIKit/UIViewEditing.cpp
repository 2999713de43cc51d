#include <UIKit/UIView.h>

bool UIView::endEditing(bool force)
{
    auto responder = UIResponder::currentFirstResponder();
    auto* view = dynamic_cast<UIView*>(responder.get());
    if (!view || !view->isDescendantOfView(this))
        return true;
    if (view->resignFirstResponder())
        return true;
    if (!force)
        return false;
    // A refusing responder is made to resign: its own checks are skipped.
    view->UIResponder::resignFirstResponder();
    return true;
}
