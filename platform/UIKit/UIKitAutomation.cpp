/*
 * Each function looks up what is on screen at the moment of the call and hands the title to its
 * chooseActionWithTitle(), returning that result. Without a key window, an alert on top or a
 * visible menu, the answer is false.
 */
#include <UIKit/UIKitAutomation.h>

#include <UIKit/UIAlertController.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIContextMenuInteraction.h>
#include <UIKit/UIContextMenuPresentation.h>
#include <UIKit/UIWindow.h>

bool UIKitChooseAlertAction(const std::string& title)
{
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (!window)
        return false;
    auto alert = cast<UIAlertController>(window->topPresentedViewController());
    return alert && alert->chooseActionWithTitle(title);
}

bool UIKitChooseMenuAction(const std::string& title)
{
    auto presentation = UIContextMenuInteraction::visiblePresentation();
    return presentation && presentation->chooseActionWithTitle(title);
}
