/*
 * Keeps the named device profiles and the current one in a single table, built with two phones on
 * first use. Lookups return copies, and the current profile is itself a copy, so registering a new
 * version of its name changes nothing until setCurrent is called again.
 */
#include <UIKit/UIDeviceProfile.h>

#include <algorithm>
#include <map>

namespace {

struct ProfileTable {
    std::map<std::string, UIDeviceProfile> profiles;
    UIDeviceProfile current;
};

UIDeviceProfile iphone14()
{
    UIDeviceProfile profile;
    profile.name = "iphone-14";
    profile.model = "iPhone";
    profile.screenSize = { 390, 844 };
    profile.scale = 3;
    // With the 49-point bar, the bottom inset of 34 gives a tab bar frame 83 points high;
    // iphone-se, with no bottom inset, gets 49.
    profile.safeAreaInsets = { 47, 0, 34, 0 };
    profile.tabBarHeight = 49;
    profile.cameras = { { "back", true, true, 16 }, { "front", false, false, 1 } };
    return profile;
}

UIDeviceProfile iphoneSE()
{
    UIDeviceProfile profile;
    profile.name = "iphone-se";
    profile.model = "iPhone";
    profile.screenSize = { 375, 667 };
    profile.scale = 2;
    profile.safeAreaInsets = { 20, 0, 0, 0 };
    profile.tabBarHeight = 49;
    profile.cameras = { { "back", true, true, 5 }, { "front", false, false, 1 } };
    return profile;
}

ProfileTable& table()
{
    static ProfileTable table = [] {
        ProfileTable t;
        for (auto profile : { iphone14(), iphoneSE() })
            t.profiles[profile.name] = profile;
        t.current = t.profiles["iphone-14"];
        return t;
    }();
    return table;
}

} // namespace

std::optional<UIDeviceProfile> UIDeviceProfile::named(const std::string& name)
{
    auto& profiles = table().profiles;
    auto it = profiles.find(name);
    if (it == profiles.end())
        return std::nullopt;
    return it->second;
}

std::vector<std::string> UIDeviceProfile::names()
{
    std::vector<std::string> result;
    // The map is sorted, so names come out in alphabetical order, not in order of registration.
    for (auto& [name, profile] : table().profiles)
        result.push_back(name);
    return result;
}

void UIDeviceProfile::registerProfile(UIDeviceProfile profile)
{
    auto name = profile.name;
    table().profiles[name] = std::move(profile);
}

// The reference is to the table's own slot, so one that is kept shows the new values after a
// switch.
const UIDeviceProfile& UIDeviceProfile::current()
{
    return table().current;
}

bool UIDeviceProfile::setCurrent(const std::string& name)
{
    auto profile = named(name);
    if (!profile)
        return false;
    table().current = *profile;
    return true;
}

// Makes the profile current without adding it to the table, so named() does not find it.
void UIDeviceProfile::setCurrent(UIDeviceProfile profile)
{
    table().current = std::move(profile);
}
