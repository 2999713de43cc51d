/*
 * Answers screen geometry from the current device profile on every call, and holds the device's
 * light or dark style for the windows.
 */
#include <UIKit/UIScreen.h>

#include <UIKit/UIApplication.h>
#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UIWindow.h>

Ref<UIScreen> UIScreen::mainScreen()
{
    static Ref<UIScreen> screen = make<UIScreen>();
    return screen;
}

CGRect UIScreen::bounds() const
{
    auto size = UIDeviceProfile::current().screenSize;
    return { { 0, 0 }, size };
}

CGRect UIScreen::nativeBounds() const
{
    // Points times scale gives pixels: 390 by 844 at scale 3 is 1170 by 2532.
    auto size = UIDeviceProfile::current().screenSize;
    double scale = UIDeviceProfile::current().scale;
    return { { 0, 0 }, { size.width * scale, size.height * scale } };
}

CGFloat UIScreen::scale() const
{
    return UIDeviceProfile::current().scale;
}

CGFloat UIScreen::nativeScale() const
{
    return UIDeviceProfile::current().scale;
}

Ref<UITraitCollection> UIScreen::traitCollection() const
{
    return UITraitCollection::traitCollectionWithUserInterfaceStyle(m_style);
}

void UIScreen::setDeviceUserInterfaceStyle(UIUserInterfaceStyle style)
{
    if (style == m_style)
        return;
    // Stored before the loop, so a window asking traitCollection() during its update gets the new
    // style.
    m_style = style;
    for (auto& window : UIApplication::sharedApplication()->windows())
        window->updateTraitsIfNeeded();
}
