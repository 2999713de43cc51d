/*
 * Reads and writes single keys inside one property list file per domain. The typed getters go
 * through objectForKey, which loads the file again each time. setBool and setColour go through
 * setObject, which loads the dictionary, changes one key and writes the whole of it back;
 * removeObjectForKey does the same for a deletion. Both writing paths hold one lock from load to
 * write, while readers take none.
 */
#include <QuorvaneKit/QVPrefsManager.h>

#include <Foundation/Log.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/PropertyListFiles.h>

#include <mutex>

namespace {

// Guards read-modify-write of the domain files within this process.
std::mutex& writeLock()
{
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static std::mutex lock;
    return lock;
}

// The domain's dictionary as stored now: empty for a missing file, nothing for one that exists
// but cannot be read (which readers take as empty and writers must leave alone).
std::optional<PlistDictionary> readDomain(const std::string& ID, Ref<NSError>* error = nullptr)
{
    auto path = QVPrefsManager::pathForDomain(ID);
    // A refused ID looks like a missing file here, so getters answer their defaults. The writers
    // check the path themselves before they come this far.
    if (!path)
        return PlistDictionary {};
    return PlistFile::readStore(*path, error);
}

// The result points into the dictionary passed in, so that dictionary must outlive it. Null means
// the key is absent.
const PlistValue* findIn(const PlistDictionary& dictionary, const std::string& key)
{
    auto it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : &it->second;
}

std::string describe(const Ref<NSError>& error)
{
    return error ? error->localizedDescription() : std::string("unknown error");
}

} // namespace

Ref<QVPrefsManager> QVPrefsManager::sharedInstance()
{
    static Ref<QVPrefsManager> shared = make<QVPrefsManager>();
    return shared;
}

QVPrefsManager::QVPrefsManager() = default;

// A slash or a dot name could lead out of the preferences folder, and a NUL would cut the path
// short as a C string. "demo" gives the folder followed by "/demo.plist".
std::optional<std::string> QVPrefsManager::pathForDomain(const std::string& ID)
{
    if (ID.empty() || ID == "." || ID == ".." || ID.find('/') != std::string::npos || ID.find('\0') != std::string::npos)
        return std::nullopt;
    return std::string(preferencesFolder) + "/" + ID + ".plist";
}

std::optional<PlistValue> QVPrefsManager::objectForKey(const std::string& key, const std::string& ID) const
{
    auto dictionary = readDomain(ID).value_or(PlistDictionary {});
    if (auto* value = findIn(dictionary, key))
        return *value;
    return std::nullopt;
}

bool QVPrefsManager::boolForKey(const std::string& key, bool defaultValue, const std::string& ID) const
{
    auto value = objectForKey(key, ID);
    // The kind is checked before conversion: a stored string "1" is not a number and gives the
    // default.
    return value && value->isNumber() ? value->boolValue() : defaultValue;
}

std::int64_t QVPrefsManager::integerForKey(const std::string& key, std::int64_t defaultValue, const std::string& ID) const
{
    auto value = objectForKey(key, ID);
    return value && value->isNumber() ? value->integerValue() : defaultValue;
}

std::string QVPrefsManager::stringForKey(const std::string& key, const std::string& defaultValue, const std::string& ID) const
{
    auto value = objectForKey(key, ID);
    return value && value->asString() ? *value->asString() : defaultValue;
}

UIColor QVPrefsManager::colourForKey(const std::string& key, const std::string& defaultColour, const std::string& ID) const
{
    if (auto value = objectForKey(key, ID); value && value->asString()) {
        if (auto colour = UIColor::fromHexString(*value->asString()))
            return *colour;
    }
    // Reached alike for a missing key, a value that is not a string and a string that does not
    // parse.
    return UIColor::fromHexString(defaultColour).value_or(UIColor::blackColor());
}

bool QVPrefsManager::setObject(const PlistValue& value, const std::string& key, const std::string& ID)
{
    auto path = pathForDomain(ID);
    if (!path) {
        Log::print("[QuorvaneKit]: refused preferences domain \"" + ID + "\"");
        return false;
    }
    // Must come before the read: if two threads both loaded the same dictionary and each added a
    // key, the later write would drop the earlier one's key.
    std::lock_guard guard(writeLock());
    Ref<NSError> error;
    if (!NSFileManager::defaultManager()->createDirectoryAtPath(preferencesFolder, true, nullptr, &error)) {
        Log::print("[QuorvaneKit]: cannot create the preferences folder: " + describe(error));
        return false;
    }
    // A file that exists but cannot be read is kept: writing would replace every other key.
    auto dictionary = readDomain(ID, &error);
    if (!dictionary) {
        Log::print("[QuorvaneKit]: not writing " + *path + ", which cannot be read: " + describe(error));
        return false;
    }
    dictionary->insert_or_assign(key, value);
    if (!PlistFile::write(PlistValue(std::move(*dictionary)), *path, true, &error)) {
        Log::print("[QuorvaneKit]: cannot write " + *path + ": " + describe(error));
        return false;
    }
    return true;
}

void QVPrefsManager::setBool(bool value, const std::string& key, const std::string& ID)
{
    (void)setObject(PlistValue(value), key, ID);
}

bool QVPrefsManager::setColour(const UIColor& colour, const std::string& key, const std::string& ID)
{
    return setObject(PlistValue(colour.hexString()), key, ID);
}

bool QVPrefsManager::removeObjectForKey(const std::string& key, const std::string& ID)
{
    auto path = pathForDomain(ID);
    if (!path)
        return false;
    std::lock_guard guard(writeLock());
    Ref<NSError> error;
    auto dictionary = readDomain(ID, &error);
    if (!dictionary) {
        Log::print("[QuorvaneKit]: not writing " + *path + ", which cannot be read: " + describe(error));
        return false;
    }
    // A key that is not there counts as removed, and the write is skipped, so a missing file is
    // not created. Past this point the key was found in the file, so the folder exists and need
    // not be made as in setObject.
    if (dictionary->erase(key) == 0)
        return true;
    return PlistFile::write(PlistValue(std::move(*dictionary)), *path, true, &error);
}
