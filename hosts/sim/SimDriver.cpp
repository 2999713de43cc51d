/*
 * Runs a scenario by sending each command down one of two routes: the driver's own table acts in
 * this process, and the rest goes to the running app through m_host. The table of host commands is
 * used only by check, to know their names and word counts. run parses the text, has check pass
 * over the whole script, then executes command by command until one fails or quit is reached.
 * launch and endHost replace and release m_host, and the profile and appearance kept here go into
 * the next launch.
 */
#include "SimDriver.h"

#include <common/HostApp.h>

#include <Foundation/Device.h>

namespace {

// Commands whose output file the driver announces once the app wrote it.
bool writesFile(const std::string& name)
{
    return name == "screenshot" || name == "dump" || name == "log";
}

} // namespace

SimDriver::SimDriver(Options options)
    : m_options(std::move(options))
{
    addDriverCommands(m_own);
    addCommonHostCommands(m_hostCommands);
    // The driver's own Foundation (prefs, stores, the library) works on the same device.
    Device::setRoot(m_options.deviceRoot.string());
}

// A run that stops at a failing command returns without ending the app, so this is where that app
// is told to quit. Nobody is left to hear of a problem, so it is dropped.
SimDriver::~SimDriver()
{
    (void)endHost();
}

std::optional<ScriptError> SimDriver::check(const ParsedScript& script) const
{
    if (script.error)
        return script.error;
    for (const auto& command : script.commands) {
        size_t count = command.arguments.size();
        std::string usage;
        size_t low = 0, high = 0;
        // The driver's table comes first here as it does in run, so a name found in both tables is
        // held to the word counts of the one that will execute it.
        if (const auto* own = m_own.find(command.name)) {
            usage = own->usage;
            low = own->minArguments;
            high = own->maxArguments;
        } else if (const auto* hosted = m_hostCommands.find(command.name)) {
            usage = hosted->usage;
            low = hosted->minArguments;
            high = hosted->maxArguments;
        } else {
            return ScriptError { command.line, "unknown command '" + command.name + "'" };
        }
        if (count < low || count > high)
            return ScriptError { command.line, "usage: " + usage };
    }
    return std::nullopt;
}

std::optional<ScriptError> SimDriver::run(std::string_view text)
{
    auto script = parseScript(text);
    if (auto problem = check(script))
        return problem;
    for (const auto& command : script.commands) {
        CommandResult result;
        // Handled ahead of both tables, because forward would refuse it while no app is running.
        // Once one is up, appearance takes the ordinary route below.
        bool appearanceForNextLaunch = command.name == "appearance" && !m_host;
        if (appearanceForNextLaunch) {
            const auto& style = command.arguments[0];
            if (style != "light" && style != "dark")
                result = CommandResult::failure("appearance: expected light or dark, not '" + style + "'");
            else
                m_appearance = style;
        } else if (m_own.has(command.name)) {
            result = m_own.run(*this, command);
        } else {
            result = forward(command);
        }
        if (!result.ok)
            return ScriptError { command.line, result.message };
        // Lines after quit have been checked but are not run.
        if (command.name == "quit")
            break;
    }
    // A bad exit of the last app fails the scenario too. No single command caused it, so the
    // script's last line is named; the test for an empty script guards back().
    if (auto problem = endHost(); problem && !script.commands.empty())
        return ScriptError { script.commands.back().line, *problem };
    return std::nullopt;
}

CommandResult SimDriver::forward(const ScriptCommand& command)
{
    if (!m_host)
        return CommandResult::failure("'" + command.name + "' needs a running app: launch one first");
    auto reply = m_host->send(command);
    if (!reply.ok)
        return CommandResult::failure(reply.message);
    if (writesFile(command.name) && m_options.wroteFile)
        m_options.wroteFile(command.arguments[0]);
    return CommandResult::success();
}

CommandResult SimDriver::launch(const std::string& name)
{
    auto app = AppCatalogue::find(name);
    // The tavikd entry serves as the template, with its name and executable replaced: launching
    // /usr/libexec/food gives an app with that string as both.
    if (!app && !name.empty() && name[0] == '/') {
        // Any other device path is a daemon living there.
        app = *AppCatalogue::find("tavikd");
        app->name = name;
        app->executablePath = name;
    }
    if (!app)
        return CommandResult::failure("launch: unknown app '" + name + "' (photos, settings, springboard or a daemon's device path)");
    // The old app must be gone before the new one starts. If it ended badly the launch fails and
    // no new app is started.
    if (auto problem = endHost())
        return CommandResult::failure("launch: " + *problem);
    HostLaunchOptions options;
    options.binaries = m_options.binaries;
    options.deviceRoot = m_options.deviceRoot;
    options.profile = m_profile;
    options.appearance = m_appearance;
    options.verbose = m_options.verbose;
    std::string error;
    m_host = HostLauncher::launch(*app, options, &error);
    if (!m_host)
        return CommandResult::failure("launch: " + error);
    return CommandResult::success();
}

std::optional<std::string> SimDriver::endHost()
{
    std::optional<std::string> problem;
    if (m_host) {
        problem = m_host->quit();
        m_host.reset();
    }
    return problem;
}
