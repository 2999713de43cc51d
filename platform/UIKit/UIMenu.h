#pragma once
// UIMenu: a titled list of elements (actions and nested menus).
//
//  - Shown as a context menu, the title (when not empty) heads the list in a small grey
//    font; a nested menu is shown in place as its own section (its title heading it),
//    separated from its neighbours by a wider gap.
//  - identifier absent: none; options are the device's bits (displayInline, destructive,
//    singleSelection, displayAsPalette) and are kept as given.
//
// Main thread only.
#include <UIKit/UIMenuElement.h>

#include <optional>
#include <string>
#include <vector>

using UIMenuOptions = unsigned long;
inline constexpr UIMenuOptions UIMenuOptionsDisplayInline = 1 << 0;
inline constexpr UIMenuOptions UIMenuOptionsDestructive = 1 << 1;
inline constexpr UIMenuOptions UIMenuOptionsSingleSelection = 1 << 5;
inline constexpr UIMenuOptions UIMenuOptionsDisplayAsPalette = 1 << 7;

class UIAction;

class UIMenu : public UIMenuElement {
public:
    OBJC_CLASS(UIMenu, UIMenuElement)

    UIMenu(std::string title, Ref<UIImage> image, std::optional<std::string> identifier, UIMenuOptions options,
        std::vector<Ref<UIMenuElement>> children);
    // menuWithTitle:children:
    static Ref<UIMenu> menuWithTitle(std::string title, std::vector<Ref<UIMenuElement>> children);
    // menuWithTitle:image:identifier:options:children:
    static Ref<UIMenu> menuWithTitle(std::string title, Ref<UIImage> image, std::optional<std::string> identifier,
        UIMenuOptions options, std::vector<Ref<UIMenuElement>> children);
    // menuByReplacingChildren:
    Ref<UIMenu> menuByReplacingChildren(std::vector<Ref<UIMenuElement>> children) const;

    const std::optional<std::string>& identifier() const { return m_identifier; }
    UIMenuOptions options() const { return m_options; }
    const std::vector<Ref<UIMenuElement>>& children() const { return m_children; }

    // Every action of this menu and the menus inside it, depth first, hidden ones left out.
    std::vector<Ref<UIAction>> visibleActions() const;

    std::string description() const override;

private:
    std::optional<std::string> m_identifier;
    UIMenuOptions m_options;
    std::vector<Ref<UIMenuElement>> m_children;
};
