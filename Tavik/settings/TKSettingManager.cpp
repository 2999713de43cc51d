#include <Tavik/settings/TKSettingManager.h>

#include <Foundation/Log.h>
#include <Foundation/NSData.h>
#include <Foundation/NSSearchPaths.h>
#include <Foundation/PropertyListFiles.h>
#include <UIKit/UIImage.h>

namespace {

// The last document folder of the user domain, tilde expanded: this process's Documents.
std::optional<std::string> documentsDirectory()
{
    auto folders = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true);
    if (folders.empty())
        return std::nullopt;
    return folders.back();
}

// A missing file is an empty store; one that exists but cannot be read gives nothing.
std::optional<PlistDictionary> readStore(const std::string& path, Ref<NSError>* error = nullptr)
{
    return PlistFile::readStore(path, error);
}

// A number the integer getters turn into 0 counts as not set.
template<class T>
T nonZeroOr(T value, T defaultValue)
{
    return value != 0 ? value : defaultValue;
}

} // namespace

Ref<TKSettingManager> TKSettingManager::sharedInstance()
{
    static const Ref<TKSettingManager> instance = make<TKSettingManager>();
    return instance;
}

std::optional<std::string> TKSettingManager::valueFilePath(TKSettingDomain ID)
{
    if (!ID)
        return std::nullopt;
    auto folder = documentsDirectory();
    if (!folder)
        return std::nullopt;
    return *folder + "/" + std::string(*ID) + ".plist";
}

std::optional<std::string> TKSettingManager::thumbnailPath(std::string_view key, TKSettingDomain ID)
{
    if (!ID)
        return std::nullopt;
    auto folder = documentsDirectory();
    if (!folder)
        return std::nullopt;
    return *folder + "/" + std::string(*ID) + "_" + std::string(key) + ".png";
}

std::optional<PlistValue> TKSettingManager::storedValue(std::string_view key, TKSettingDomain ID) const
{
    auto path = valueFilePath(ID);
    if (!path)
        return std::nullopt;
    // An unreadable store reads as empty: every getter gives its default.
    PlistDictionary entries = readStore(*path).value_or(PlistDictionary {});
    auto found = entries.find(key);
    if (found == entries.end())
        return std::nullopt;
    return found->second;
}

void TKSettingManager::store(std::string_view key, PlistValue value, TKSettingDomain ID) const
{
    auto path = valueFilePath(ID);
    if (!path)
        return;
    Ref<NSError> error;
    auto entries = readStore(*path, &error);
    if (!entries) {
        // Writing would replace every key the file holds with this one.
        Log::print("Not saving " + std::string(key) + ": the store cannot be read: " + (error ? error->localizedDescription() : std::string("unknown error")));
        return;
    }
    entries->insert_or_assign(std::string(key), std::move(value));
    // Atomic: a failed write leaves the previous file as it was. The outcome is not reported.
    (void)NSDictionary::writeToFile(*entries, *path, true);
}

void TKSettingManager::setBool(bool value, std::string_view key, TKSettingDomain ID) const { store(key, PlistValue(value), ID); }
void TKSettingManager::setObject(const PlistValue& object, std::string_view key, TKSettingDomain ID) const { store(key, object, ID); }
void TKSettingManager::setFloat(std::int64_t value, std::string_view key, TKSettingDomain ID) const { store(key, PlistValue(value), ID); }
void TKSettingManager::setInt(std::int32_t value, std::string_view key, TKSettingDomain ID) const { store(key, PlistValue(value), ID); }
void TKSettingManager::setInteger(std::int64_t value, std::string_view key, TKSettingDomain ID) const { store(key, PlistValue(value), ID); }

bool TKSettingManager::boolForKey(std::string_view key, bool defaultValue, TKSettingDomain ID) const
{
    auto value = storedValue(key, ID);
    if (!value || !value->isNumber())
        return defaultValue;
    return value->boolValue();
}

std::optional<PlistValue> TKSettingManager::objectForKey(std::string_view key, std::optional<PlistValue> defaultValue, TKSettingDomain ID) const
{
    auto value = storedValue(key, ID);
    return value ? value : defaultValue;
}

std::int64_t TKSettingManager::floatForKey(std::string_view key, std::int64_t defaultValue, TKSettingDomain ID) const
{
    auto value = storedValue(key, ID);
    if (!value || !value->isNumber())
        return defaultValue;
    return nonZeroOr(value->integerValue(), defaultValue);
}

std::int32_t TKSettingManager::intForKey(std::string_view key, std::int32_t defaultValue, TKSettingDomain ID) const
{
    auto value = storedValue(key, ID);
    if (!value || !value->isNumber())
        return defaultValue;
    return nonZeroOr(value->intValue(), defaultValue);
}

std::int64_t TKSettingManager::integerForKey(std::string_view key, std::int64_t defaultValue, TKSettingDomain ID) const
{
    auto value = storedValue(key, ID);
    if (!value || !value->isNumber())
        return defaultValue;
    return nonZeroOr(static_cast<std::int64_t>(value->intValue()), defaultValue);
}

void TKSettingManager::setThumbnailImage(const Ref<UIImage>& image, std::string_view key, TKSettingDomain ID) const
{
    auto path = thumbnailPath(key, ID);
    if (!path || !image)
        return;
    auto data = UIImageJPEGRepresentation(image, 1.0);
    if (!data)
        return;
    // The atomic write replaces an old thumbnail in one step, so there is no separate removal
    // that a failed write could turn into a lost thumbnail.
    (void)data->writeToFile(*path, true);
    Log::print(*path);
}

Ref<UIImage> TKSettingManager::thumbnailImageForKey(std::string_view key, const std::string& defaultImage, TKSettingDomain ID) const
{
    if (auto path = thumbnailPath(key, ID)) {
        if (auto image = UIImage::imageWithContentsOfFile(*path))
            return image;
    }
    return UIImage::systemImageNamed(defaultImage);
}
