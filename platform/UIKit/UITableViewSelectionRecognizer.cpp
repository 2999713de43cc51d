/*
 * Turns a finished tap inside a table into a row tap: it narrows the tap recogniser so that
 * touches on controls fail, and reports an ended tap to the table view as a point in the table's
 * own coordinates.
 */
#include "private/UITableViewSelectionRecognizer.h"

#include <UIKit/UIControl.h>
#include <UIKit/UITableView.h>

UITableViewSelectionRecognizer::UITableViewSelectionRecognizer(UITableView* tableView)
    : m_tableView(tableView)
{
    setCancelsTouchesInView(false);
}

void UITableViewSelectionRecognizer::objcRegisterMethods(Class cls)
{
    objc::addMember<&UITableViewSelectionRecognizer::handle>(cls, "_tableViewRowTap:");
}

SEL UITableViewSelectionRecognizer::action()
{
    classObject();
    return sel_registerName("_tableViewRowTap:");
}

void UITableViewSelectionRecognizer::touchesBegan(const UITouchSet& touches, const Ref<UIEvent>& event)
{
    for (const auto& touch : touches) {
        // The whole chain up to the table is searched, so a touch on a subview of a control also
        // fails; the base class tests just the touched view itself.
        for (UIView* view = touch->view().get(); view && view != m_tableView; view = view->superviewPointer()) {
            if (dynamic_cast<UIControl*>(view)) {
                setState(UIGestureRecognizerState::failed);
                return;
            }
        }
    }
    UITapGestureRecognizer::touchesBegan(touches, event);
}

void UITableViewSelectionRecognizer::handle(Ref<UIGestureRecognizer>)
{
    if (m_tableView && state() == UIGestureRecognizerState::ended)
        m_tableView->rowTapped(locationInView(m_tableView));
}
