/*
 * Keeps an alert's message and actions and pushes the whole content into the view whenever the
 * message, the actions or the preferred action change; the title is picked up on the next such
 * push or when the view is about to appear. Taps come back through two selectors registered on the
 * class and end in chooseAction. That starts the dismissal and runs the handler from its
 * completion, while m_chosen turns down further choices in between.
 */
#include <UIKit/UIAlertController.h>

#include <UIKit/UIAlertControllerView.h>
#include <UIKit/UIControl.h>
#include <UIKit/private/UIKitLog.h>

#include <algorithm>

namespace {

// The names here must match the ones registered in objcRegisterMethods, or the controls would send
// a selector the class does not answer.
SEL buttonSelector() { return sel_registerName("_alertActionButtonTapped:"); }
SEL backdropSelector() { return sel_registerName("_alertBackdropTapped"); }

} // namespace

void UIAlertController::objcRegisterMethods(Class cls)
{
    objc::addMember<&UIAlertController::actionButtonTapped>(cls, "_alertActionButtonTapped:");
    objc::addMember<&UIAlertController::backdropTapped>(cls, "_alertBackdropTapped");
}

// Any style value other than actionSheet is stored as alert.
UIAlertController::UIAlertController(std::optional<std::string> title, std::optional<std::string> message,
    UIAlertControllerStyle style)
    : m_style(style == UIAlertControllerStyle::actionSheet ? style : UIAlertControllerStyle::alert)
    , m_message(message.value_or(""))
{
    setTitle(title.value_or(""));
    setModalPresentationStyle(UIModalPresentationStyle::custom);
    setModalTransitionStyle(UIModalTransitionStyle::crossDissolve);
}

Ref<UIAlertController> UIAlertController::alertControllerWithTitle(std::optional<std::string> title,
    std::optional<std::string> message, UIAlertControllerStyle preferredStyle)
{
    return make<UIAlertController>(std::move(title), std::move(message), preferredStyle);
}

void UIAlertController::setMessage(std::string message)
{
    m_message = std::move(message);
    refreshView();
}

void UIAlertController::addAction(const Ref<UIAlertAction>& action)
{
    // Null and an action already in the list are dropped without a log line.
    if (!action || std::find(m_actions.begin(), m_actions.end(), action) != m_actions.end())
        return;
    if (action->style() == UIAlertActionStyle::cancel) {
        bool hasCancel = std::any_of(m_actions.begin(), m_actions.end(),
            [](const auto& existing) { return existing->style() == UIAlertActionStyle::cancel; });
        if (hasCancel) {
            UIKitPrivate::log("UIAlertController can only have one action with a style of UIAlertActionStyleCancel");
            return;
        }
    }
    m_actions.push_back(action);
    refreshView();
}

void UIAlertController::setPreferredAction(const Ref<UIAlertAction>& action)
{
    // Null passes this test and clears the preference, which makes the cancel action bold again.
    if (action && std::find(m_actions.begin(), m_actions.end(), action) == m_actions.end()) {
        UIKitPrivate::log("The -preferredAction of an alert controller must be one of its actions");
        return;
    }
    m_preferredAction = action;
    refreshView();
}

Ref<UIAlertControllerView> UIAlertController::alertView() const
{
    // viewIfLoaded does not load the view, so changes made before that only update the members.
    // The static cast relies on loadView installing this view type.
    return std::static_pointer_cast<UIAlertControllerView>(viewIfLoaded());
}

void UIAlertController::loadView()
{
    // The view must be set before the refresh, because refreshView finds it through alertView.
    setView(make<UIAlertControllerView>(m_style));
    refreshView();
}

void UIAlertController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    // The title may have been set since the view was built.
    refreshView();
}

void UIAlertController::refreshView()
{
    if (auto view = alertView())
        view->setContent(title(), m_message, m_actions, m_preferredAction, ref(this), buttonSelector(), backdropSelector());
}

bool UIAlertController::chooseAction(const Ref<UIAlertAction>& action)
{
    if (!action || !action->isEnabled() || m_chosen || isBeingDismissed() || !presentingViewController())
        return false;
    if (std::find(m_actions.begin(), m_actions.end(), action) == m_actions.end())
        return false;
    m_chosen = true;
    // The strong reference keeps the controller alive until the completion has run, even if the
    // presenter has let go of it.
    auto self = std::static_pointer_cast<UIAlertController>(shared_from_this());
    dismissViewControllerAnimated(true, [self, action] {
        // Cleared before the handler runs, so the same alert can be presented again and accept a
        // new choice.
        self->m_chosen = false;
        if (action->handler())
            action->handler()(action);
    });
    return true;
}

bool UIAlertController::chooseActionWithTitle(const std::string& title)
{
    // Enabled is part of the search, so a disabled action does not hide a later enabled one with
    // the same title.
    auto it = std::find_if(m_actions.begin(), m_actions.end(), [&](const auto& action) { return action->title() == title && action->isEnabled(); });
    return it != m_actions.end() && chooseAction(*it);
}

void UIAlertController::actionButtonTapped(Ref<UIControl> sender)
{
    if (auto button = cast<UIAlertActionButton>(sender))
        chooseAction(button->action());
}

void UIAlertController::backdropTapped()
{
    if (m_style != UIAlertControllerStyle::actionSheet)
        return;
    auto it = std::find_if(m_actions.begin(), m_actions.end(),
        [](const auto& action) { return action->style() == UIAlertActionStyle::cancel; });
    // A disabled cancel action is found here but refused by chooseAction, so the sheet stays up.
    if (it != m_actions.end())
        chooseAction(*it);
}
