/*
 * Holds the current trait collection in one shared slot, which a scope object swaps and later puts
 * back. While the slot is empty, the main screen's traits are used. The setter also passes the
 * style on to UIColor, so changes must go through it to keep the two in step.
 */
#include <UIKit/UITraitCollection.h>

#include <UIKit/UIScreen.h>

namespace {

Ref<UITraitCollection>& currentSlot()
{
    static Ref<UITraitCollection> current;
    return current;
}

} // namespace

Ref<UITraitCollection> UITraitCollection::traitCollectionWithUserInterfaceStyle(UIUserInterfaceStyle style)
{
    return make<UITraitCollection>(style);
}

Ref<UITraitCollection> UITraitCollection::currentTraitCollection()
{
    if (auto current = currentSlot())
        return current;
    return UIScreen::mainScreen()->traitCollection();
}

void UITraitCollection::setCurrentTraitCollection(const Ref<UITraitCollection>& collection)
{
    currentSlot() = collection;
    // Colours resolve by the current traits (UIColor::CGColor()).
    UIColor::setCurrentInterfaceStyle(collection ? collection->userInterfaceStyle() : UIScreen::mainScreen()->deviceUserInterfaceStyle());
}

bool UITraitCollection::isEqual(const NSObject* other) const
{
    auto* traits = dynamic_cast<const UITraitCollection*>(other);
    return traits && traits->m_style == m_style;
}

std::string UITraitCollection::description() const
{
    const char* names[] = { "unspecified", "light", "dark" };
    auto index = static_cast<long>(m_style);
    // A style outside the table prints as "?" instead of reading past the array.
    return std::string("<UITraitCollection; userInterfaceStyle = ") + (index >= 0 && index <= 2 ? names[index] : "?") + ">";
}

// Saves the raw slot, not currentTraitCollection(): an empty slot is then restored as empty and
// goes on following the screen. Nested scopes must end in reverse order.
UITraitCollectionScope::UITraitCollectionScope(const Ref<UITraitCollection>& collection)
    : m_previous(currentSlot())
{
    UITraitCollection::setCurrentTraitCollection(collection);
}

UITraitCollectionScope::~UITraitCollectionScope()
{
    UITraitCollection::setCurrentTraitCollection(m_previous);
}
