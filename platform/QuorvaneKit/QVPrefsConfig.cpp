/*
 * Works out the bundle folder afresh on each call, so a later setter call counts.
 */
#include <QuorvaneKit/QVPrefsConfig.h>

std::string QVPrefsConfig::bundlePath() const
{
    if (!m_bundlePath.empty())
        return m_bundlePath;
    return std::string(preferencesFolder) + "/" + m_tweakName + "Prefs.bundle";
}
