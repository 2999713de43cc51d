// The keyboard's two notifications and the control sets the editor's situations switch between:
// editing (drawing or typing: the done button and the slider) and browsing (the toolbars and
// the sidebar).
#include <Tavik/editor/PhotoEditorViewController.h>

void PhotoEditorViewController::showEditingControls()
{
    doneButton->setHidden(false);
    setSliderHidden(false);
    topToolbar->setHidden(true);
    bottomToolbar->setHidden(true);
    sidebarView->setHidden(true);
}

void PhotoEditorViewController::showBrowsingControls()
{
    doneButton->setHidden(true);
    setSliderHidden(true);
    topToolbar->setHidden(false);
    bottomToolbar->setHidden(false);
    sidebarView->setHidden(false);
}

void PhotoEditorViewController::keyboardWillShowWithNotification(Ref<NSNotification>)
{
    showEditingControls();
}

void PhotoEditorViewController::keyboardWillHideWithNotification(Ref<NSNotification>)
{
    showBrowsingControls();
}
