#pragma once
// UIAction: a menu entry that runs a handler when chosen.
//
//  - identifier: absent means none was given.
//  - state (off / on / mixed) shows a check mark (on) or a dash (mixed) before the title;
//    attributes: disabled (greyed, cannot be chosen), destructive (red), hidden (not listed),
//    keepsMenuPresented (accepted; the menu still closes).
//  - The handler gets the action itself; it runs on the main thread once the menu that showed
//    the action has gone away. An action without a handler does nothing when chosen.
//
// Main thread only.
#include <UIKit/UIMenuElement.h>

#include <functional>
#include <optional>
#include <string>

class UIAction : public UIMenuElement {
public:
    OBJC_CLASS(UIAction, UIMenuElement)

    using Handler = std::function<void(const Ref<UIAction>&)>;

    UIAction(std::string title, Ref<UIImage> image, std::optional<std::string> identifier, Handler handler);
    // actionWithTitle:image:identifier:handler:
    static Ref<UIAction> actionWithTitle(std::string title, Ref<UIImage> image, std::optional<std::string> identifier,
        Handler handler);
    // actionWithHandler: (an untitled action)
    static Ref<UIAction> actionWithHandler(Handler handler);

    const std::optional<std::string>& identifier() const { return m_identifier; }
    const std::string& discoverabilityTitle() const { return m_discoverabilityTitle; }
    void setDiscoverabilityTitle(std::string title) { m_discoverabilityTitle = std::move(title); }
    UIMenuElementAttributes attributes() const { return m_attributes; }
    void setAttributes(UIMenuElementAttributes attributes) { m_attributes = attributes; }
    UIMenuElementState state() const { return m_state; }
    void setState(UIMenuElementState state) { m_state = state; }
    const Handler& handler() const { return m_handler; }

    bool isDisabled() const { return m_attributes & UIMenuElementAttributesDisabled; }
    bool isHidden() const { return m_attributes & UIMenuElementAttributesHidden; }
    bool isDestructive() const { return m_attributes & UIMenuElementAttributesDestructive; }

    // Runs the handler with this action (framework: the menu calls it once it is gone).
    void performWithSender();

    std::string description() const override;

private:
    std::optional<std::string> m_identifier;
    std::string m_discoverabilityTitle;
    UIMenuElementAttributes m_attributes = 0;
    UIMenuElementState m_state = UIMenuElementState::off;
    Handler m_handler;
};
