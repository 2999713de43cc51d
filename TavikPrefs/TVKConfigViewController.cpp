/*
 * Describes the page in a config and passes it on after the base class has loaded.
 */
#include "TVKConfigViewController.h"

void TVKConfigViewController::viewDidLoad()
{
    QVPreferencesListViewController::viewDidLoad();
    auto config = make<QVPrefsConfig>();
    config->setTweakName("Tavik");
    config->setTitleString("Settings");
    config->setPlistName("PrimarySetting");
    updateWithPrefsConfig(config);
}
