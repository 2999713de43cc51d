// The commands every host app answers on its control pipe.
#include "HostApp.h"
#include "KeyboardInput.h"
#include "Screenshot.h"
#include "ViewDump.h"

#include <Dispatch/Clock.h>
#include <Dispatch/MainLoop.h>
#include <Dispatch/Testing.h>
#include <Foundation/Log.h>
#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UIFrameLoop.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

namespace {

using Args = HostCommandTable::Arguments;

// Reads the numbers of a command in order; the first bad one is the error.
struct Numbers {
    // In the order of the words, so values[i] belongs to args[i]; incomplete when error is set.
    std::vector<double> values;
    std::string error;
};
Numbers numbers(const std::string& command, const Args& args, const std::vector<std::string>& names)
{
    Numbers out;
    // Stops at the shorter list, which is how an optional last word works: "tap 10 20" has three
    // names but gives two values.
    for (size_t i = 0; i < args.size() && i < names.size(); ++i) {
        auto number = numberArgument(command, names[i], args[i]);
        if (!number.value) {
            out.error = number.error;
            return out;
        }
        out.values.push_back(*number.value);
    }
    return out;
}

// Commands that touch or draw the window ask this first, since context.window is null in a daemon.
CommandResult needsWindow(const HostContext& context, const std::string& command)
{
    if (!context.window)
        return CommandResult::failure(command + ": this app has no window");
    return CommandResult::success();
}

// The frame shared by the touch commands: check for a window, read the numbers, then let perform
// check their ranges and send the touch. perform returns an empty string on success or the reason
// it refused, which gets the command's name in front. It may index the required values without a
// size check, because CommandTable::run has already turned away a command with too few words.
CommandResult touchCommand(HostContext& context, const std::string& command, const Args& args, const std::vector<std::string>& names,
    const std::function<std::string(TouchSynthesizer&, const std::vector<double>&)>& perform)
{
    if (auto check = needsWindow(context, command); !check.ok)
        return check;
    auto parsed = numbers(command, args, names);
    if (!parsed.error.empty())
        return CommandResult::failure(parsed.error);
    if (auto problem = perform(context.touches, parsed.values); !problem.empty())
        return CommandResult::failure(command + ": " + problem);
    return CommandResult::success();
}

} // namespace

// The frame comes last, so that it follows whatever the first two calls ran. serveCommands calls
// this before it answers, so a driver that has read "ok" can count on this pass being over.
void settleMainLoop()
{
    MainLoop::shared().runOnce(false);
    Dispatch::runUntilIdle();
    UIFrameLoop::runFrame();
}

// The default for apps that do not override it. The name in the message comes from the identity,
// for example "tab: springboard has no tabs".
CommandResult HostApp::selectTab(const std::string& name)
{
    return CommandResult::failure("tab: " + identity().name + " has no tabs");
}

// Fills the table with the commands that do not depend on the app. The two numbers after each
// usage line are the fewest and the most words allowed; outside them the table answers with the
// usage line, so handlers index args freely within that range. Adding a name twice keeps the later
// entry, so the order of registration matters.
void addCommonHostCommands(HostCommandTable& table)
{
    // The tab names are not checked here; accepting or refusing one is up to the app's selectTab.
    table.add("tab", "tab library|foryou|albums|search", 1, 1,
        [](HostContext& context, const Args& args) { return context.app.selectTab(args[0]); });

    table.add("appearance", "appearance light|dark", 1, 1, [](HostContext&, const Args& args) {
        // Checked before the style is set, as the choice below would take any word but "dark" for
        // light.
        if (args[0] != "light" && args[0] != "dark")
            return CommandResult::failure("appearance: expected light or dark, not '" + args[0] + "'");
        UIScreen::mainScreen()->setDeviceUserInterfaceStyle(args[0] == "dark" ? UIUserInterfaceStyle::dark : UIUserInterfaceStyle::light);
        return CommandResult::success();
    });

    table.add("tap", "tap X Y [COUNT]", 2, 3, [](HostContext& context, const Args& args) {
        return touchCommand(context, "tap", args, { "X", "Y", "COUNT" }, [](TouchSynthesizer& touches, const std::vector<double>& v) {
            // Without a third word the count is 1.
            int count = v.size() > 2 ? static_cast<int>(v[2]) : 1;
            // The cast drops the fraction, so comparing with the original finds it: 2.5 becomes 2,
            // which differs, and is refused. 0.5 becomes 0 and already fails the first test.
            if (count < 1 || (v.size() > 2 && v[2] != count))
                return std::string("COUNT must be a whole number of at least 1");
            touches.tap({ v[0], v[1] }, count);
            return std::string();
        });
    });

    table.add("press", "press X Y SECONDS", 3, 3, [](HostContext& context, const Args& args) {
        return touchCommand(context, "press", args, { "X", "Y", "SECONDS" }, [](TouchSynthesizer& touches, const std::vector<double>& v) {
            // Refused before any touch is sent, so a failed command leaves the screen alone. 0 is
            // allowed.
            if (v[2] < 0)
                return std::string("SECONDS must not be negative");
            touches.press({ v[0], v[1] }, v[2]);
            return std::string();
        });
    });

    table.add("drag", "drag X1 Y1 X2 Y2 SECONDS", 5, 5, [](HostContext& context, const Args& args) {
        return touchCommand(context, "drag", args, { "X1", "Y1", "X2", "Y2", "SECONDS" },
            [](TouchSynthesizer& touches, const std::vector<double>& v) {
                if (v[4] < 0)
                    return std::string("SECONDS must not be negative");
                touches.drag({ v[0], v[1] }, { v[2], v[3] }, v[4]);
                return std::string();
            });
    });

    table.add("pinch", "pinch X Y SCALE SECONDS", 4, 4, [](HostContext& context, const Args& args) {
        return touchCommand(context, "pinch", args, { "X", "Y", "SCALE", "SECONDS" }, [](TouchSynthesizer& touches, const std::vector<double>& v) {
            // SCALE is a factor, so 0 and negative values are refused; both 0.5 and 2 pass.
            if (v[2] <= 0)
                return std::string("SCALE must be above 0");
            if (v[3] < 0)
                return std::string("SECONDS must not be negative");
            touches.pinch({ v[0], v[1] }, v[2], v[3]);
            return std::string();
        });
    });

    table.add("rotate", "rotate X Y RADIANS SECONDS", 4, 4, [](HostContext& context, const Args& args) {
        return touchCommand(context, "rotate", args, { "X", "Y", "RADIANS", "SECONDS" },
            [](TouchSynthesizer& touches, const std::vector<double>& v) {
                // Only the duration is limited; RADIANS may be negative or more than a full turn.
                if (v[3] < 0)
                    return std::string("SECONDS must not be negative");
                touches.rotate({ v[0], v[1] }, v[2], v[3]);
                return std::string();
            });
    });

    table.add("wait", "wait SECONDS", 1, 1, [](HostContext&, const Args& args) {
        // Reads its number directly rather than through touchCommand, because waiting needs no
        // window and works in a daemon too.
        auto seconds = numberArgument("wait", "SECONDS", args[0]);
        if (!seconds.value)
            return CommandResult::failure(seconds.error);
        if (*seconds.value < 0)
            return CommandResult::failure("wait: SECONDS must not be negative");
        // Headless, the clock is manual (runHostApp sets it so), and script time passes by this
        // call instead of by sleeping.
        Clock::advance(*seconds.value);
        return CommandResult::success();
    });

    table.add("type", "type TEXT", 1, 1, [](HostContext&, const Args& args) {
        // TEXT must reach the handler as a single word; two words fail the table's count check.
        if (!KeyboardInput::type(args[0]))
            return CommandResult::failure("type: nothing on screen takes text input");
        return CommandResult::success();
    });

    table.add("key", "key return|backspace", 1, 1, [](HostContext&, const Args& args) {
        // An unknown key name and a known key that nothing accepts are separate failures, so the
        // script's author can tell a typo from a missing text field.
        auto key = KeyboardInput::keyNamed(args[0]);
        if (!key)
            return CommandResult::failure("key: expected return or backspace, not '" + args[0] + "'");
        if (!KeyboardInput::press(*key))
            return CommandResult::failure("key: nothing on screen takes text input");
        return CommandResult::success();
    });

    table.add("screenshot", "screenshot FILE.png", 1, 1, [](HostContext& context, const Args& args) {
        // Must come before the write, which dereferences the window.
        if (auto check = needsWindow(context, "screenshot"); !check.ok)
            return check;
        auto problem = writeWindowPNG(*context.window, UIDeviceProfile::current().scale, args[0]);
        return problem.empty() ? CommandResult::success() : CommandResult::failure(problem);
    });

    // Has no window check, unlike screenshot, so it is also accepted in a process without a
    // window.
    table.add("dump", "dump FILE.json", 1, 1, [](HostContext&, const Args& args) {
        auto problem = writeTextFile("dump", args[0], ViewDump::application().write() + "\n");
        return problem.empty() ? CommandResult::success() : CommandResult::failure(problem);
    });

    table.add("log", "log FILE", 1, 1, [](HostContext& context, const Args& args) {
        std::string text;
        // Every line gets its own newline, the last one included; with nothing printed the text is
        // empty.
        for (const auto& line : context.printed.lines())
            text += line + "\n";
        auto problem = writeTextFile("log", args[0], text);
        return problem.empty() ? CommandResult::success() : CommandResult::failure(problem);
    });

    table.add("quit", "quit", 0, 0, [](HostContext& context, const Args&) {
        // Only sets a flag. serveCommands looks at it after sending the answer, so the driver
        // still gets its "ok" before the process ends.
        context.quitRequested = true;
        return CommandResult::success();
    });

    addDeviceHostCommands(table);
}
