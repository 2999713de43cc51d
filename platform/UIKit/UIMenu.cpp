/*
 * Builds menus that do not change after construction, and flattens a tree of them into the actions
 * to show. Both factories and the copy with new children go through the one constructor, so its
 * clean-up of the child list applies to each.
 */
#include <UIKit/UIMenu.h>

#include <UIKit/UIAction.h>

UIMenu::UIMenu(std::string title, Ref<UIImage> image, std::optional<std::string> identifier, UIMenuOptions options,
    std::vector<Ref<UIMenuElement>> children)
    : UIMenuElement(std::move(title), std::move(image))
    , m_identifier(std::move(identifier))
    , m_options(options)
    , m_children(std::move(children))
{
    // Null children are dropped here, so visibleActions() can use each child unchecked and
    // description() counts real elements.
    std::erase(m_children, nullptr);
}

Ref<UIMenu> UIMenu::menuWithTitle(std::string title, std::vector<Ref<UIMenuElement>> children)
{
    return make<UIMenu>(std::move(title), nullptr, std::nullopt, 0, std::move(children));
}

Ref<UIMenu> UIMenu::menuWithTitle(std::string title, Ref<UIImage> image, std::optional<std::string> identifier,
    UIMenuOptions options, std::vector<Ref<UIMenuElement>> children)
{
    return make<UIMenu>(std::move(title), std::move(image), std::move(identifier), options, std::move(children));
}

Ref<UIMenu> UIMenu::menuByReplacingChildren(std::vector<Ref<UIMenuElement>> children) const
{
    return make<UIMenu>(title(), image(), m_identifier, m_options, std::move(children));
}

std::vector<Ref<UIAction>> UIMenu::visibleActions() const
{
    std::vector<Ref<UIAction>> result;
    for (const auto& child : m_children) {
        // A nested menu's actions land at its own place in the order: [a, menu[b, hidden c], d]
        // gives a, b, d. An element of another kind adds nothing.
        if (auto action = cast<UIAction>(child)) {
            if (!action->isHidden())
                result.push_back(action);
        } else if (auto menu = cast<UIMenu>(child)) {
            auto inner = menu->visibleActions();
            result.insert(result.end(), inner.begin(), inner.end());
        }
    }
    return result;
}

std::string UIMenu::description() const
{
    return "<UIMenu title=\"" + title() + "\" children=" + std::to_string(m_children.size()) + ">";
}
