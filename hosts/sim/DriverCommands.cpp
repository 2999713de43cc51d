// The commands the simulator's driver runs itself, on the device root.
#include "SimDriver.h"

#include <common/Screenshot.h>

#include <Foundation/NSFileManager.h>
#include <Foundation/PrivacyStore.h>
#include <Foundation/NSSearchPaths.h>
#include <Foundation/PropertyListFiles.h>
#include <Photos/PhotoLibraryListing.h>
#include <QuorvaneKit/QVPrefsManager.h>
#include <UIKit/UIDeviceProfile.h>

#include <cerrno>
#include <cstdlib>

namespace {

using Args = SimDriver::Table::Arguments;

// Words match exactly and in lower case: "on" gives true, "On" gives nullopt, which the callers
// turn into a failure.
std::optional<bool> parseBool(const std::string& word)
{
    if (word == "true" || word == "yes" || word == "on" || word == "1")
        return true;
    if (word == "false" || word == "no" || word == "off" || word == "0")
        return false;
    return std::nullopt;
}

// The whole word must be one decimal number. For "12x" strtoll() stops at the x, `end` falls short
// of the word's end and the result is nullopt. errno is cleared first because strtoll() does not
// reset it, and an old ERANGE would refuse a good number.
std::optional<long long> parseInteger(const std::string& word)
{
    if (word.empty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(word.c_str(), &end, 10);
    if (errno == ERANGE || end != word.c_str() + word.size())
        return std::nullopt;
    return value;
}

// Converts VALUE by TYPE and writes it as one preference. It reads args[0] to args[3] without a
// size check, so its table entry must keep asking for four arguments.
CommandResult pref(SimDriver&, const Args& args)
{
    const auto& domain = args[0];
    const auto& key = args[1];
    const auto& type = args[2];
    const auto& word = args[3];
    PlistValue value;
    if (type == "bool") {
        auto b = parseBool(word);
        if (!b)
            return CommandResult::failure("pref: '" + word + "' is not a bool (true or false)");
        value = PlistValue(*b);
    } else if (type == "int") {
        auto i = parseInteger(word);
        if (!i)
            return CommandResult::failure("pref: '" + word + "' is not an int");
        value = PlistValue(static_cast<std::int64_t>(*i));
    } else if (type == "string") {
        value = PlistValue(word);
    } else if (type == "colour" || type == "color") {
        if (!UIColor::fromHexString(word))
            return CommandResult::failure("pref: '" + word + "' is not a colour (six hex digits, RRGGBB)");
        // The parsed colour serves only as a check; the preference holds the text as typed, just
        // as TYPE string would store it.
        value = PlistValue(word);
    } else {
        return CommandResult::failure("pref: TYPE must be bool, int, string or colour, not '" + type + "'");
    }
    QVPrefsManager prefs;
    // A bad TYPE or VALUE has returned by now, so a refused command leaves the domain unchanged.
    if (!prefs.setObject(value, key, domain))
        return CommandResult::failure("pref: cannot write " + key + " in the domain '" + domain + "'");
    return CommandResult::success();
}

// Sets one bool in a property list of the app's container by reading the whole dictionary,
// changing the one key and writing it all back, so the other keys survive.
CommandResult store(SimDriver&, const Args& args)
{
    auto app = AppCatalogue::find(args[0]);
    // Without a bundle identifier there is no container to find, so such an entry is refused like
    // an unknown name.
    if (!app || app->bundleIdentifier.empty())
        return CommandResult::failure("store: unknown app '" + args[0] + "' (photos, settings or springboard)");
    const auto& id = args[1];
    // The id becomes a file name: "main" gives Documents/main.plist. A slash would lead to another
    // folder, so it is refused, as are the two dot names.
    if (id.empty() || id.find('/') != std::string::npos || id == "." || id == "..")
        return CommandResult::failure("store: '" + id + "' is not a store name");
    if (args[3] != "bool")
        return CommandResult::failure("store: only bool values can be stored, not '" + args[3] + "'");
    auto value = parseBool(args[4]);
    if (!value)
        return CommandResult::failure("store: '" + args[4] + "' is not a bool (true or false)");

    std::string documents = NSContainerPathForBundleIdentifier(app->bundleIdentifier) + "/Documents";
    std::string file = documents + "/" + id + ".plist";
    // The app may not have made its folder yet, and the write below needs it; `true` also creates
    // missing parents.
    if (!NSFileManager::defaultManager()->createDirectoryAtPath(documents, true, nullptr, nullptr))
        return CommandResult::failure("store: cannot create " + documents);
    // A corrupt store is replaced, as the app's own store would do.
    auto dictionary = NSDictionary::dictionaryWithContentsOfFile(file).value_or(PlistDictionary {});
    dictionary.insert_or_assign(args[2], PlistValue(*value));
    if (!NSDictionary::writeToFile(dictionary, file, true))
        return CommandResult::failure("store: cannot write " + file);
    return CommandResult::success();
}

// The privacy store is a file on the device, so the driver writes it whether or not an app runs;
// an app reads it afresh at every authorisation check.
CommandResult permission(SimDriver&, const Args& args)
{
    const auto& service = args[0];
    if (service != "camera" && service != "microphone" && service != "photos")
        return CommandResult::failure("permission: expected camera, microphone or photos, not '" + service + "'");
    // `limited` is a status the store knows but this command does not offer, so it gets the same
    // message as an unknown word.
    auto status = PrivacyStore::statusNamed(args[1]);
    if (!status || *status == PrivacyStore::Status::limited)
        return CommandResult::failure("permission: expected notDetermined, authorized, denied or restricted, not '" + args[1] + "'");
    // The photo library's add-only access follows its full access, as the prompt decided it.
    bool written = PrivacyStore::setStatus(service, *status);
    // The second write is tried only after the first succeeded, and `written` then carries its
    // result, so a failure of either fails the command.
    if (written && service == "photos")
        written = PrivacyStore::setStatus("photosAddOnly", *status);
    if (!written)
        return CommandResult::failure("permission: cannot write the privacy store");
    return CommandResult::success();
}

// Records a yes or no for the service through setAnswer(), where permission() sets the status
// itself.
CommandResult answer(SimDriver&, const Args& args)
{
    const auto& service = args[0];
    if (service != "camera" && service != "microphone" && service != "photos")
        return CommandResult::failure("answer: expected camera, microphone or photos, not '" + service + "'");
    if (args[1] != "grant" && args[1] != "deny")
        return CommandResult::failure("answer: expected grant or deny, not '" + args[1] + "'");
    // Other words were refused above, so a misspelt "grant" cannot slip through this comparison as
    // a deny.
    if (!PrivacyStore::setAnswer(service, args[1] == "grant"))
        return CommandResult::failure("answer: cannot write the privacy store");
    return CommandResult::success();
}

} // namespace

// The two numbers of an entry match the words in its usage text, and the handlers index their
// arguments on that basis: `store` has five and reads up to args[4]. Change the usage, the numbers
// and the handler together.
void addDriverCommands(SimDriver::Table& table)
{
    table.add("device", "device NAME", 1, 1, [](SimDriver& driver, const Args& args) {
        // Checked before the driver takes the name, so a misspelt profile leaves the current one
        // in place and the message lists the known names.
        if (!UIDeviceProfile::named(args[0])) {
            std::string known;
            for (const auto& name : UIDeviceProfile::names())
                known += (known.empty() ? "" : ", ") + name;
            return CommandResult::failure("device: unknown profile '" + args[0] + "' (" + known + ")");
        }
        driver.setProfile(args[0]);
        return CommandResult::success();
    });
    table.add("pref", "pref DOMAIN KEY bool|int|string|colour VALUE", 4, 4, pref);
    table.add("store", "store APP ID KEY bool VALUE", 5, 5, store);
    table.add("permission", "permission camera|microphone|photos notDetermined|authorized|denied|restricted", 2, 2, permission);
    table.add("answer", "answer camera|microphone|photos grant|deny", 2, 2, answer);
    table.add("launch", "launch photos|settings|springboard|DAEMON-PATH", 1, 1,
        [](SimDriver& driver, const Args& args) { return driver.launch(args[0]); });
    table.add("library", "library FILE.json", 1, 1, [](SimDriver& driver, const Args& args) {
        Ref<NSError> error;
        auto json = Photos::libraryListingJSON(&error);
        if (!json)
            return CommandResult::failure("library: cannot read the photo library" + (error ? ": " + error->localizedDescription() : std::string()));
        std::string text = *json;
        // Adds a final newline only where the listing does not already end in one; an empty
        // listing becomes a single newline.
        if (text.empty() || text.back() != '\n')
            text += '\n';
        auto problem = writeTextFile("library", args[0], text);
        // An empty string from writeTextFile() means success; any other text is passed on as the
        // whole message.
        if (!problem.empty())
            return CommandResult::failure(problem);
        // The callback is optional and runs only once the file has been written.
        if (driver.options().wroteFile)
            driver.options().wroteFile(args[0]);
        return CommandResult::success();
    });
    table.add("quit", "quit", 0, 0, [](SimDriver& driver, const Args&) {
        // endHost() gives a text when something went wrong, so a filled result is the failure
        // here.
        if (auto problem = driver.endHost())
            return CommandResult::failure("quit: " + *problem);
        return CommandResult::success();
    });
}
