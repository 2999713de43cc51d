#pragma once
// UIAlertController: a modal alert (style alert 1: a box in the middle of the screen) or action
// sheet (style actionSheet 0: boxes at the bottom), presented like any controller with
// presentViewController:animated:completion:.
//
//  - Presentation: custom style (it covers the window without removing the presenter's view,
//    so the presenter gets no appearance calls) with a cross-dissolve (0.3 s when animated).
//  - The view (UIAlertControllerView.h) is a dimmed backdrop over the whole window holding the
//    blurred box: title, message and one button per action, as real views, so screenshots and
//    view dumps show them.
//  - Actions are shown in the order added, except that the cancel action goes where the device
//    puts it (UIAlertAction.h). Only one action may have the cancel style: a second one is
//    refused with a log line. Actions added while the alert is shown appear at once.
//  - preferredAction (one of the actions, or null) is drawn bold instead of the cancel action.
//    Setting an action that is not one of the alert's is ignored with a log line.
//  - A tap on an enabled action's button (through the normal touch path), or chooseAction /
//    chooseActionWithTitle, dismisses the alert (animated) and then runs the action's handler,
//    once: further taps while the alert goes away are ignored. In an action sheet a tap on the
//    backdrop chooses the cancel action, if there is one; in an alert it does nothing.
//  - title is the controller's title (empty: none); message empty: none.
//
// Main thread only.
#include <UIKit/UIAlertAction.h>
#include <UIKit/UIViewController.h>

#include <optional>
#include <string>
#include <vector>

class UIControl;
class UIAlertControllerView;

enum class UIAlertControllerStyle : long {
    actionSheet = 0,
    alert = 1,
};

class UIAlertController : public UIViewController {
public:
    OBJC_CLASS_WITH_METHODS(UIAlertController, UIViewController)

    UIAlertController(std::optional<std::string> title, std::optional<std::string> message, UIAlertControllerStyle style);
    // alertControllerWithTitle:message:preferredStyle:
    static Ref<UIAlertController> alertControllerWithTitle(std::optional<std::string> title,
        std::optional<std::string> message, UIAlertControllerStyle preferredStyle);

    UIAlertControllerStyle preferredStyle() const { return m_style; }
    const std::string& message() const { return m_message; }
    void setMessage(std::string message);

    const std::vector<Ref<UIAlertAction>>& actions() const { return m_actions; }
    void addAction(const Ref<UIAlertAction>& action);
    const Ref<UIAlertAction>& preferredAction() const { return m_preferredAction; }
    void setPreferredAction(const Ref<UIAlertAction>& action);

    // What a tap on the action's button does. False (and nothing happens) when the alert is not
    // presented, is already going away, or the action is not one of its enabled actions.
    bool chooseAction(const Ref<UIAlertAction>& action);
    // The first enabled action with exactly this title, chosen as above. False when none matches.
    bool chooseActionWithTitle(const std::string& title);

    // The alert's view, once loaded (null before).
    Ref<UIAlertControllerView> alertView() const;

    // UIViewController
    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    void actionButtonTapped(Ref<UIControl> sender);
    void backdropTapped();
    void refreshView();

    UIAlertControllerStyle m_style;
    std::string m_message;
    std::vector<Ref<UIAlertAction>> m_actions;
    Ref<UIAlertAction> m_preferredAction;
    bool m_chosen = false;
};
