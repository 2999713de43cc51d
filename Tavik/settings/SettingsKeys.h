#pragma once
// Every settings key of the extension, in one table: its type, its default and the domain it
// lives in. "TavikSettings" is the extension's own local store (TKSettingManager); every
// other key is read through the maker's framework (QVPrefsManager) in the settings bundle's
// domain. Colours are six hexadecimal digits, red, green, blue.
//
// Settings are read where they are needed, with the default at the call site; nothing is
// cached except the enable switch, which is read once per process.
#include <array>
#include <string_view>

namespace TavikSettings {

inline constexpr std::string_view prefsDomain = "com.quorvane.TavikPrefs";
inline constexpr std::string_view localStoreID = "TavikSettings";

enum class SettingType { boolean, colour };

struct SettingKey {
    std::string_view key;
    SettingType type;
    bool boolDefault;
    std::string_view colourDefault;
    std::string_view domain;
};

inline constexpr SettingKey toggleTavik { "toggleTavik", SettingType::boolean, false, {}, prefsDomain };
inline constexpr SettingKey toggleFrontCamera { "toggleFrontCamera", SettingType::boolean, false, {}, prefsDomain };
inline constexpr SettingKey toggleTutorial { "toggleTutorial", SettingType::boolean, false, {}, prefsDomain };
inline constexpr SettingKey toggleAlert { "toggleAlert", SettingType::boolean, true, {}, prefsDomain };
inline constexpr SettingKey cameraRingColour { "cameraRingColour", SettingType::colour, false, "FFFFFF", prefsDomain };
inline constexpr SettingKey cameraRecordingColour { "cameraRecordingColour", SettingType::colour, false, "FF3A30", prefsDomain };
inline constexpr SettingKey toggleEditor { "toggleEditor", SettingType::boolean, true, {}, localStoreID };

inline constexpr std::array<SettingKey, 7> all {
    toggleTavik, toggleFrontCamera, toggleTutorial, toggleAlert, cameraRingColour, cameraRecordingColour, toggleEditor,
};

} // namespace TavikSettings
