/*
 * Builds menu actions through two factories that share one constructor, and runs an action's
 * handler with the action itself as the argument.
 */
#include <UIKit/UIAction.h>

UIAction::UIAction(std::string title, Ref<UIImage> image, std::optional<std::string> identifier, Handler handler)
    : UIMenuElement(std::move(title), std::move(image))
    , m_identifier(std::move(identifier))
    , m_handler(std::move(handler))
{
}

Ref<UIAction> UIAction::actionWithTitle(std::string title, Ref<UIImage> image, std::optional<std::string> identifier,
    Handler handler)
{
    return make<UIAction>(std::move(title), std::move(image), std::move(identifier), std::move(handler));
}

Ref<UIAction> UIAction::actionWithHandler(Handler handler)
{
    return make<UIAction>("", nullptr, std::nullopt, std::move(handler));
}

void UIAction::performWithSender()
{
    // An empty std::function would throw when called, hence the test. shared_from_this needs a
    // live shared owner, so the action must be held by a Ref.
    if (m_handler)
        m_handler(std::static_pointer_cast<UIAction>(shared_from_this()));
}

std::string UIAction::description() const
{
    return "<UIAction title=\"" + title() + "\" state=" + std::to_string(static_cast<long>(m_state)) + ">";
}
