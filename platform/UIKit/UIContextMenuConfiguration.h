#pragma once
// UIContextMenuConfiguration: what a context menu interaction's delegate answers when asked
// for a menu — an identifier (null: none), a preview provider and an action provider.
//
//  - The action provider is asked once each time the menu opens, with the suggested elements
//    (none on this platform), and returns the menu to show; an absent provider, or one that
//    returns null or a menu without visible actions, opens nothing.
//  - The preview provider is kept for the caller; this platform always previews the targeted
//    view (UITargetedPreview.h), never a preview controller.
//
// Main thread only.
#include <ObjC/NSObject.h>

#include <functional>
#include <vector>

class UIMenu;
class UIMenuElement;
class UIViewController;

class UIContextMenuConfiguration : public NSObject {
public:
    OBJC_CLASS(UIContextMenuConfiguration, NSObject)

    using PreviewProvider = std::function<Ref<UIViewController>()>;
    using ActionProvider = std::function<Ref<UIMenu>(const std::vector<Ref<UIMenuElement>>& suggestedActions)>;

    UIContextMenuConfiguration(Ref<NSObject> identifier, PreviewProvider previewProvider, ActionProvider actionProvider)
        : m_identifier(std::move(identifier))
        , m_previewProvider(std::move(previewProvider))
        , m_actionProvider(std::move(actionProvider))
    {
    }
    // configurationWithIdentifier:previewProvider:actionProvider:
    static Ref<UIContextMenuConfiguration> configurationWithIdentifier(Ref<NSObject> identifier,
        PreviewProvider previewProvider, ActionProvider actionProvider)
    {
        return make<UIContextMenuConfiguration>(std::move(identifier), std::move(previewProvider), std::move(actionProvider));
    }

    const Ref<NSObject>& identifier() const { return m_identifier; }
    const PreviewProvider& previewProvider() const { return m_previewProvider; }
    const ActionProvider& actionProvider() const { return m_actionProvider; }

private:
    Ref<NSObject> m_identifier;
    PreviewProvider m_previewProvider;
    ActionProvider m_actionProvider;
};
