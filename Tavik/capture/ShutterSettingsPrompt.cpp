// The camera-permission prompt, shown at each appearance while camera access is refused and
// shouldPrompToAppSettings is true.
#include "ShutterViewController.h"

#include <Foundation/NSBundle.h>
#include <Foundation/NSURL.h>
#include <UIKit/UIAlertController.h>

void ShutterViewController::promptToAppSettings()
{
    Weak<ShutterViewController> weakSelf = ref(this);
    DispatchQueue::main()->async([weakSelf] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // Looked up in the host's main bundle; without a translation the key itself shows.
        std::string message = NSLocalizedString("AVCam doesn't have permission to use the camera, please change privacy settings",
            "Alert message when the user has denied access to the camera");
        auto alert = UIAlertController::alertControllerWithTitle("AVCam", message, UIAlertControllerStyle::alert);
        alert->addAction(UIAlertAction::actionWithTitle(NSLocalizedString("OK", "Alert OK button"), UIAlertActionStyle::cancel, nullptr));
        alert->addAction(UIAlertAction::actionWithTitle(NSLocalizedString("Settings", "Alert button to open Settings"),
            UIAlertActionStyle::defaultStyle, [](const Ref<UIAlertAction>&) {
                if (auto url = NSURL::URLWithString(UIApplicationOpenSettingsURLString))
                    UIApplication::sharedApplication()->openURL(url);
            }));
        self->presentViewController(alert, true);
    });
}
