#pragma once
// UIMenuElement: what a menu lists — an action (UIAction.h) or a nested menu (UIMenu.h). An
// element has a title and an optional image (null: none); both are fixed at creation.
//
// Main thread only.
#include <ObjC/NSObject.h>
#include <UIKit/UIImage.h>

#include <string>

// The check-mark state of an element, in the device's numbering.
enum class UIMenuElementState : long {
    off = 0,
    on = 1,
    mixed = 2,
};

using UIMenuElementAttributes = unsigned long;
inline constexpr UIMenuElementAttributes UIMenuElementAttributesDisabled = 1 << 0;
inline constexpr UIMenuElementAttributes UIMenuElementAttributesDestructive = 1 << 1;
inline constexpr UIMenuElementAttributes UIMenuElementAttributesHidden = 1 << 2;
inline constexpr UIMenuElementAttributes UIMenuElementAttributesKeepsMenuPresented = 1 << 3;

class UIMenuElement : public NSObject {
public:
    OBJC_CLASS(UIMenuElement, NSObject)

    const std::string& title() const { return m_title; }
    const Ref<UIImage>& image() const { return m_image; }

protected:
    UIMenuElement(std::string title, Ref<UIImage> image)
        : m_title(std::move(title))
        , m_image(std::move(image))
    {
    }

private:
    std::string m_title;
    Ref<UIImage> m_image;
};
