/*
 * Provides one shared device, made on first use, whose name and model both read the current
 * profile's model at each call.
 */
#include <UIKit/UIDevice.h>

#include <UIKit/UIDeviceProfile.h>
#include <UIKit/private/UIKitNotifications.h>

Ref<UIDevice> UIDevice::currentDevice()
{
    static Ref<UIDevice> device = make<UIDevice>();
    return device;
}

void UIDevice::setOrientation(UIDeviceOrientation orientation)
{
    if (orientation == m_orientation)
        return;
    // Stored before posting, so an observer reading orientation gets the new value.
    m_orientation = orientation;
    UIKitPrivate::postNotification(UIDeviceOrientationDidChangeNotification, this);
}

std::string UIDevice::name() const
{
    return UIDeviceProfile::current().model;
}

std::string UIDevice::model() const
{
    return UIDeviceProfile::current().model;
}
