/*
 * Both getters go through one helper that turns a setting's key, default and domain into strings
 * and asks a manager made for that single read, so neither holds any state.
 */
#include "TavikMananger.h"

#include "SettingsKeys.h"

#include <ObjC/Ref.h>
#include <QuorvaneKit/QVPrefsManager.h>

#include <string>

namespace {

UIColor readColour(const TavikSettings::SettingKey& setting)
{
    auto prefs = make<QVPrefsManager>();
    return prefs->colourForKey(std::string(setting.key), std::string(setting.colourDefault), std::string(setting.domain));
}

} // namespace

UIColor TavikMananger::cameraRecordingColour()
{
    return readColour(TavikSettings::cameraRecordingColour);
}

UIColor TavikMananger::cameraRingColour()
{
    return readColour(TavikSettings::cameraRingColour);
}
