#pragma once
// The environment a view or controller is drawn in. Only the interface style (light / dark)
// varies here; it is what dynamic colours resolve by.
//
// Where a trait comes from, nearest first: the view's overrideUserInterfaceStyle, the
// override of the controller whose root view it is, its superview's traits (for a window: the
// window's own override), then the device appearance (UIScreen::setDeviceUserInterfaceStyle,
// light at start). A view or controller hears traitCollectionDidChange: (through the runtime)
// when its resolved traits change, parents before children.
//
// currentTraitCollection is the collection of the view or controller whose callback (layout,
// drawing, trait change, appearance) is running on the main thread, and the device's outside
// them.
#include <ObjC/NSObject.h>
#include <UIKit/UIColor.h>

class UITraitCollection : public NSObject {
public:
    OBJC_CLASS(UITraitCollection, NSObject)

    UITraitCollection() = default;
    explicit UITraitCollection(UIUserInterfaceStyle style)
        : m_style(style)
    {
    }
    static Ref<UITraitCollection> traitCollectionWithUserInterfaceStyle(UIUserInterfaceStyle style);

    UIUserInterfaceStyle userInterfaceStyle() const { return m_style; }

    static Ref<UITraitCollection> currentTraitCollection();
    static void setCurrentTraitCollection(const Ref<UITraitCollection>& collection);

    // The style a dynamic colour resolves to (unspecified reads as light).
    UIUserInterfaceStyle resolvedStyle() const
    {
        return m_style == UIUserInterfaceStyle::dark ? UIUserInterfaceStyle::dark : UIUserInterfaceStyle::light;
    }

    bool isEqual(const NSObject* other) const override;
    std::string description() const override;

private:
    UIUserInterfaceStyle m_style = UIUserInterfaceStyle::unspecified;
};

// Makes `collection` current for the life of the scope, then restores the previous one.
class UITraitCollectionScope {
public:
    explicit UITraitCollectionScope(const Ref<UITraitCollection>& collection);
    ~UITraitCollectionScope();
    UITraitCollectionScope(const UITraitCollectionScope&) = delete;
    UITraitCollectionScope& operator=(const UITraitCollectionScope&) = delete;

private:
    Ref<UITraitCollection> m_previous;
};
