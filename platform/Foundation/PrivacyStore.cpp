#include <Foundation/PrivacyStore.h>

#include <Foundation/Device.h>
#include <Foundation/PropertyListFiles.h>

#include <filesystem>

#include <array>
#include <mutex>
#include <string>
#include <utility>

namespace PrivacyStore {

namespace {

std::mutex& lock()
{
    static std::mutex mutex;
    return mutex;
}

// Writes the whole store, creating its folder on first use.
bool save(const PlistDictionary& store)
{
    if (auto host = Device::hostPath(devicePath)) {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(*host).parent_path(), ignored);
    }
    return NSDictionary::writeToFile(store, devicePath, true);
}

PlistDictionary load()
{
    return NSDictionary::dictionaryWithContentsOfFile(devicePath).value_or(PlistDictionary {});
}

std::optional<Status> stored(const PlistDictionary& store, std::string_view service)
{
    auto found = store.find(service);
    if (found == store.end() || !found->second.asString())
        return std::nullopt;
    return statusNamed(*found->second.asString());
}

constexpr std::array<std::pair<Status, const char*>, 5> names { {
    { Status::notDetermined, "notDetermined" },
    { Status::restricted, "restricted" },
    { Status::denied, "denied" },
    { Status::authorized, "authorized" },
    { Status::limited, "limited" },
} };

Status statusIn(const PlistDictionary& store, std::string_view service)
{
    if (auto status = stored(store, service))
        return *status;
    if (service == "photosAddOnly")
        return stored(store, "photos").value_or(Status::notDetermined);
    return Status::notDetermined;
}

} // namespace

const char* statusName(Status status)
{
    for (const auto& [value, name] : names) {
        if (value == status)
            return name;
    }
    return "notDetermined";
}

std::optional<Status> statusNamed(std::string_view name)
{
    for (const auto& [value, text] : names) {
        if (name == text)
            return value;
    }
    return std::nullopt;
}

Status status(std::string_view service)
{
    std::lock_guard guard(lock());
    return statusIn(load(), service);
}

bool setStatus(std::string_view service, Status status)
{
    std::lock_guard guard(lock());
    PlistDictionary store = load();
    store[std::string(service)] = statusName(status);
    return save(store);
}

std::optional<bool> answer(std::string_view service)
{
    std::lock_guard guard(lock());
    const PlistDictionary store = load();
    auto answers = store.find("answers");
    const PlistValue* given = answers == store.end() ? nullptr : answers->second.find(service);
    if (!given || !given->asString())
        return std::nullopt;
    if (*given->asString() == "grant")
        return true;
    if (*given->asString() == "deny")
        return false;
    return std::nullopt;
}

bool setAnswer(std::string_view service, bool grant)
{
    std::lock_guard guard(lock());
    PlistDictionary store = load();
    PlistValue& answers = store["answers"];
    if (!answers.asDictionary())
        answers = PlistDictionary {};
    (*answers.asDictionary())[std::string(service)] = grant ? "grant" : "deny";
    return save(store);
}

Status requestAccess(std::string_view service, std::string_view prompt)
{
    std::lock_guard guard(lock());
    PlistDictionary store = load();
    const Status current = statusIn(store, service);
    if (current != Status::notDetermined)
        return current;
    std::optional<bool> given;
    if (auto answers = store.find("answers"); answers != store.end()) {
        if (const PlistValue* text = answers->second.find(prompt); text && text->asString())
            given = *text->asString() == "grant" ? std::optional(true) : *text->asString() == "deny" ? std::optional(false) : std::nullopt;
    }
    const Status decided = given.value_or(false) ? Status::authorized : Status::denied;
    store[std::string(service)] = statusName(decided);
    // The decision holds for this request even when it cannot be remembered.
    (void)save(store);
    return decided;
}

} // namespace PrivacyStore
