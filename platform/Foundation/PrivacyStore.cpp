/*
 * Keeps a status per service in a property list at devicePath and settles requests for access.
 * Each operation loads the whole store, and those that change it write it back, under the one
 * mutex from lock(). requestAccess decides at once from the stored status or a preset answer.
 * requestAccessAsync can instead ask the handler given to setPrompt, with requests for the same
 * service sharing one prompt; that bookkeeping has its own mutex, taken before the store's when
 * both are held.
 */
#include <Foundation/PrivacyStore.h>

#include <Foundation/Device.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/NSPathUtilities.h>
#include <Foundation/PropertyListFiles.h>

#include <Dispatch/DispatchQueue.h>

#include <array>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace PrivacyStore {

namespace {

// Not recursive: load and save expect the caller to hold it, and calling status() or setStatus()
// while holding it would deadlock.
std::mutex& lock()
{
    static std::mutex mutex;
    return mutex;
}

// Writes the whole store, creating its folder on first use. A store that exists but could not
// be read is never written over.
bool save(const PlistDictionary& store)
{
    Ref<NSError> unreadable;
    if (!PlistFile::readStore(devicePath, &unreadable))
        return false;
    NSFileManager::defaultManager()->createDirectoryAtPath(stringByDeletingLastPathComponent(devicePath), true, nullptr, nullptr);
    return NSDictionary::writeToFile(store, devicePath, true);
}

PlistDictionary load()
{
    // A store that yields nothing counts as empty here, while save refuses to write in that same
    // case.
    return PlistFile::readStore(devicePath, nullptr).value_or(PlistDictionary {});
}

std::optional<Status> stored(const PlistDictionary& store, std::string_view service)
{
    auto found = store.find(service);
    // An entry that is not a string, or whose text is no known status name, counts as no status.
    if (found == store.end() || !found->second.asString())
        return std::nullopt;
    return statusNamed(*found->second.asString());
}

// The prompt and the requests waiting for the user, per service.
struct Prompting {
    std::mutex lock;
    Prompt prompt;
    // An entry exists from the first undecided request until its answer arrives, and its presence
    // keeps a second prompt from going up.
    std::map<std::string, std::vector<std::function<void(Status)>>, std::less<>> waiting;
};

Prompting& prompting()
{
    static Prompting state;
    return state;
}

// Looks up a preset answer in the "answers" dictionary of the store. Anything but "grant" or
// "deny" counts as no answer.
std::optional<bool> answerIn(const PlistDictionary& store, std::string_view prompt)
{
    auto answers = store.find("answers");
    const PlistValue* given = answers == store.end() ? nullptr : answers->second.find(prompt);
    if (!given || !given->asString())
        return std::nullopt;
    if (*given->asString() == "grant")
        return true;
    if (*given->asString() == "deny")
        return false;
    return std::nullopt;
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
    // Without a status of its own, photosAddOnly takes the one of photos: if photos is authorized,
    // so is this. Once it has its own entry, that one wins.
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
    return answerIn(load(), service);
}

bool setAnswer(std::string_view service, bool grant)
{
    std::lock_guard guard(lock());
    PlistDictionary store = load();
    PlistValue& answers = store["answers"];
    // A missing entry was just created as an empty dictionary; one of another type is replaced,
    // which makes the dereference below valid.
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
    // No preset answer means denied. The result is stored, so later requests return it from the
    // check above.
    const Status decided = answerIn(store, prompt).value_or(false) ? Status::authorized : Status::denied;
    store[std::string(service)] = statusName(decided);
    // The decision holds for this request even when it cannot be remembered.
    (void)save(store);
    return decided;
}

void setPrompt(Prompt prompt)
{
    std::lock_guard guard(prompting().lock);
    prompting().prompt = std::move(prompt);
}

void requestAccessAsync(std::string_view service, std::string_view prompt, std::function<void(Status)> decided)
{
    auto& state = prompting();
    Prompt ask;
    {
        std::lock_guard guard(state.lock);
        bool undecided = false;
        {
            std::lock_guard storeGuard(lock());
            const PlistDictionary store = load();
            // With a stored status or a preset answer there is nothing to ask, and requestAccess
            // settles it below.
            undecided = statusIn(store, service) == Status::notDetermined && !answerIn(store, prompt);
        }
        if (undecided && state.prompt) {
            auto& waiters = state.waiting[std::string(service)];
            waiters.push_back(std::move(decided));
            if (waiters.size() > 1)
                return; // the prompt is up already: this request waits for the same answer
            // Copied so that the handler runs without the lock and a later setPrompt does not
            // affect this request.
            ask = state.prompt;
        }
    }
    // No prompt is needed or none is set: the callback runs on the calling thread before this
    // function returns. `decided` is still intact, as it is moved only on the path that prompts.
    if (!ask) {
        const Status status = requestAccess(service, prompt);
        if (decided)
            decided(status);
        return;
    }
    // The block runs later, so it owns a copy of the name; the string_view might no longer be
    // valid by then.
    DispatchQueue::main()->async([ask, name = std::string(service)] {
        ask(name, [name](bool granted) {
            // The status is stored before the waiting entry is removed. In the other order, a
            // request arriving in between would find neither and raise a second prompt.
            const Status status = granted ? Status::authorized : Status::denied;
            // A refused write still answers these requests; the next one asks again.
            (void)setStatus(name, status);
            std::vector<std::function<void(Status)>> waiters;
            {
                std::lock_guard guard(prompting().lock);
                auto found = prompting().waiting.find(name);
                if (found != prompting().waiting.end()) {
                    // The callbacks are taken out under the lock but called after it is released,
                    // so one of them can request access again without a deadlock.
                    waiters = std::move(found->second);
                    prompting().waiting.erase(found);
                }
            }
            for (auto& waiter : waiters) {
                if (waiter)
                    waiter(status);
            }
        });
    });
}

} // namespace PrivacyStore
