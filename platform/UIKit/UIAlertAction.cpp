/*
 * Holds one alert button's data and passes changes of its enabled state to a single observer,
 * which the alert's view installs.
 */
#include <UIKit/UIAlertAction.h>

UIAlertAction::UIAlertAction(std::string title, UIAlertActionStyle style, Handler handler)
    : m_title(std::move(title))
    , m_style(style)
    , m_handler(std::move(handler))
{
}

Ref<UIAlertAction> UIAlertAction::actionWithTitle(std::string title, UIAlertActionStyle style, Handler handler)
{
    return make<UIAlertAction>(std::move(title), style, std::move(handler));
}

void UIAlertAction::setEnabled(bool enabled)
{
    // Setting the same value again stops here, so the observer hears only real changes.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_enabledObserver)
        m_enabledObserver(enabled);
}

std::string UIAlertAction::description() const
{
    return "<UIAlertAction title=\"" + m_title + "\" style=" + std::to_string(static_cast<long>(m_style)) + ">";
}
