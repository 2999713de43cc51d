// The bundle's classes enter the object runtime when the Settings app loads the library, as a
// loaded image's classes do on the device, so the app can make its principal class by name.
// This is the bundle's only load-time initialiser.
#include "TVKConfigViewController.h"
#include "TVKHomeViewController.h"
#include "TVKToggleView.h"

__attribute__((constructor)) static void TavikPrefsRegisterClasses()
{
    TVKHomeViewController::classObject();
    TVKConfigViewController::classObject();
    TVKToggleView::classObject();
}
