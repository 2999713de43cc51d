// runHostApp: the start-up sequence and main loop every host app shares (see HostApp.h).
#include "ControlChannel.h"
#include "HostApp.h"
#include "PermissionPrompt.h"
#include "SDLWindow.h"

#include <Dispatch/Clock.h>
#include <Dispatch/MainLoop.h>
#include <Foundation/Log.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSProcessInfo.h>
#include <Foundation/NSSearchPaths.h>
#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>
#include <substrate/Substrate.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// The command line as read, before anything is applied. -1 means no control pipe, and an empty
// string means the option was not given.
struct HostOptions {
    int controlFD = -1;
    bool window = false;
    bool verbose = false;
    std::string profile;
    std::string appearance;
    std::string executable;
};

// Gives nothing at the first bad argument, with the reason in error. A repeated option overrides
// the earlier one.
std::optional<HostOptions> parseOptions(int argc, char** argv, std::string& error)
{
    HostOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option. "--profile" in last place gives "--profile needs a value".
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        if (arg == "--window") {
            options.window = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--control-fd" || arg == "--profile" || arg == "--appearance" || arg == "--executable") {
            auto v = value();
            if (!v)
                return std::nullopt;
            if (arg == "--control-fd") {
                options.controlFD = std::atoi(v->c_str());
                // 0 to 2 are standard input, output and error. atoi gives 0 for a word that is no
                // number, so that is refused here as well.
                if (options.controlFD <= 2) {
                    error = "--control-fd needs a descriptor above 2";
                    return std::nullopt;
                }
            } else if (arg == "--profile") {
                options.profile = *v;
            } else if (arg == "--appearance") {
                options.appearance = *v;
            } else {
                options.executable = *v;
            }
        } else {
            error = "unknown argument '" + arg + "'";
            return std::nullopt;
        }
    }
    return options;
}

// Must run before the app's classes and the loader, which are to find the process already under
// its device identity. A daemon's bundle path is empty.
void takeIdentity(const AppIdentity& identity)
{
    NSProcessInfo::processInfo()->setArguments({ identity.executablePath });
    NSBundle::setMainBundlePath(identity.bundlePath);
    // The container: home with Documents/ and tmp/, made on first use.
    (void)NSHomeDirectory();
}

// Loads the libraries meant for this process and logs the outcome. A skipped library or an error
// is only logged, and start-up goes on.
void runLoader()
{
    auto report = substrate::loadLibrariesForCurrentProcess();
    for (const auto& name : report.loaded)
        Log::print("[substrate]: loaded " + name + ".dylib");
    for (const auto& name : report.skipped)
        Log::print("[substrate]: not loaded " + name + ".dylib (filter)");
    for (const auto& line : report.errors)
        Log::print("[substrate]: " + line);
}

// Answers the simulator's commands until it says quit or goes away.
int serveCommands(HostContext& context, ControlChannel& channel)
{
    HostCommandTable table;
    addCommonHostCommands(table);
    // After the common commands, so an app that adds one of the same name replaces it.
    context.app.addCommands(table);

    // Sent once the table is complete; the driver may write its first command as soon as it reads
    // this.
    if (!channel.writeLine("ready"))
        return 1;
    // No time limit: the host sleeps here between commands, and the loop ends when the driver
    // closes its side.
    while (auto line = channel.readLine()) {
        // "<script line> <command words>"
        auto space = line->find(' ');
        // "7 tap 195 400" leaves "tap 195 400"; a line without a space leaves nothing and counts
        // as an empty command.
        std::string words = space == std::string::npos ? std::string() : line->substr(space + 1);
        std::string error;
        auto tokens = tokenizeScriptLine(words, &error);
        CommandResult result;
        // No tokens at all means the line could not be split, and error says why; an empty list
        // means there was no command word.
        if (!tokens || tokens->empty()) {
            result = CommandResult::failure(tokens ? "empty command" : error);
        } else {
            ScriptCommand command;
            // atoi stops at the space, so the whole line can be passed: "7 tap 195 400" gives 7.
            command.line = std::atoi(line->c_str());
            command.name = (*tokens)[0];
            command.arguments.assign(tokens->begin() + 1, tokens->end());
            result = table.run(context, command);
            // Before the answer and after failures too, so the next command starts from a settled
            // screen.
            settleMainLoop();
        }
        // Each line read gets exactly one answer, also when it could not be split; the driver
        // pairs them by order.
        if (!channel.writeLine(result.ok ? std::string("ok") : "error " + result.message))
            return 1;
        if (context.quitRequested)
            return 0;
    }
    // The simulator went away: nothing more to do.
    return 0;
}

} // namespace

// The order of the steps is the contract here: clock, log capture, profile and appearance come
// first, then identity, classes, loader, interface. Returns 2 for a bad command line, 1 when
// start-up fails or the pipe breaks while writing, and 0 when serving commands ends normally.
int runHostApp(HostApp& app, int argc, char** argv)
{
    std::string error;
    auto options = parseOptions(argc, argv, error);
    // The channel does not exist yet, so this error goes to standard error only.
    if (!options) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 2;
    }
    std::unique_ptr<ControlChannel> channel;
    if (options->controlFD >= 0)
        channel = std::make_unique<ControlChannel>(options->controlFD);
    // Reports on the pipe, where the driver waits for "ready", and on standard error; returns the
    // exit code, so callers can return it directly.
    auto failStartUp = [&](const std::string& message) {
        if (channel)
            (void)channel->writeLine("error " + message);
        std::fprintf(stderr, "%s: %s\n", app.identity().name.c_str(), message.c_str());
        return 1;
    };

    // Before anything that could read the time or start a timer, so that the whole run uses one
    // clock.
    Clock::setManual(!options->window);
    (void)MainLoop::shared(); // this thread is the main thread
    // Everything the app prints, from the first line on (the loader and the extension's entry).
    static Log::Capture printed;
    Log::setStandardOutputEnabled(options->verbose || options->window);

    if (!options->profile.empty() && !UIDeviceProfile::setCurrent(options->profile))
        return failStartUp("unknown device profile '" + options->profile + "'");
    if (!options->appearance.empty()) {
        if (options->appearance != "light" && options->appearance != "dark")
            return failStartUp("appearance must be light or dark, not '" + options->appearance + "'");
        UIScreen::mainScreen()->setDeviceUserInterfaceStyle(options->appearance == "dark" ? UIUserInterfaceStyle::dark : UIUserInterfaceStyle::light);
    }
    // Must precede takeIdentity, which copies the path into the process arguments.
    if (!options->executable.empty())
        app.setExecutablePath(options->executable);

    takeIdentity(app.identity());
    app.registerClasses();
    runLoader();

    // Starts without a window and with touches aimed at nothing; both are filled in once the
    // interface is built. The capture is static and so outlives this reference to it.
    HostContext context { app, nullptr, TouchSynthesizer(Weak<UIWindow>()), printed };
    context.window = app.buildInterface();
    // Needed even though the window is set above: the synthesizer keeps its own target.
    context.touches = TouchSynthesizer(context.window);
    // An app with a screen asks the user itself; a daemon's requests are declined.
    if (context.window)
        PermissionPrompt::install();
    // Lets the first layout and frame happen before "ready" is sent or the window is shown.
    settleMainLoop();

    // Wins over the command loop when both options are given. The channel is passed along and may
    // be null.
    if (options->window)
        return runSDLWindow(context, channel.get());
    if (channel)
        return serveCommands(context, *channel);
    return 0;
}
