#pragma once
// The simulator's driver: runs a scenario script against the device root.
//
// Commands that act on the device itself (device, pref, store, library) run here, at any point
// of the script. `launch APP` starts the app as a new process (ending the one before) and every
// other command goes to it over the control pipe, one at a time, each answered ok or error.
// `appearance` before any launch sets the appearance the next launch starts with. At the end
// of the script the running app is told to quit.
//
// Before anything runs the whole script is checked: an unknown command or a wrong number of
// words stops it with the line named, so a typo never leaves a half-run scenario behind.
// The first failing command stops the script the same way.
#include "HostLauncher.h"

#include <common/CommandTable.h>
#include <common/HostApp.h>
#include <common/Script.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SimDriver {
public:
    struct Options {
        std::filesystem::path deviceRoot;
        std::filesystem::path binaries;
        bool verbose = false;
        // Called with the path of every file a command wrote (screenshot, dump, log, library).
        std::function<void(const std::string& path)> wroteFile;
    };

    explicit SimDriver(Options options);
    ~SimDriver();

    // Runs the script text; nothing on success, else the failing line and its message.
    std::optional<ScriptError> run(std::string_view script);
    // Checks names and word counts of every line without running any.
    std::optional<ScriptError> check(const ParsedScript& script) const;

    using Table = CommandTable<SimDriver>;

    // --- For the commands ---
    const Options& options() const { return m_options; }
    HostLauncher* host() { return m_host.get(); }
    void setProfile(std::string profile) { m_profile = std::move(profile); }
    void setAppearance(std::string appearance) { m_appearance = std::move(appearance); }
    CommandResult launch(const std::string& app);
    // Ends the running app; how it ended when that was not a clean exit.
    std::optional<std::string> endHost();

private:
    CommandResult forward(const ScriptCommand& command);

    Options m_options;
    Table m_own;
    HostCommandTable m_hostCommands;
    std::unique_ptr<HostLauncher> m_host;
    std::string m_profile;
    std::string m_appearance;
};

// The driver's own commands: device, pref, store, launch, library, quit (and appearance
// before a launch).
void addDriverCommands(SimDriver::Table& table);
