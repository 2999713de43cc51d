// The commands that act on the device around the app rather than on its screen: injected
// faults, the accelerometer, choosing from what UIKit shows (menus, alerts, sheets), and a
// crash on request, to see how the simulator reports one; what the speaker was given.
#include "HostApp.h"
#include "Json.h"
#include "Screenshot.h"

#include <AVFoundation/AudioOutput.h>
#include <CoreMotion/ScriptedAccelerometer.h>

#include <csignal>
#include <Foundation/Faults.h>
#include <UIKit/UIKitAutomation.h>
#include <UIKit/UIPresentationController.h>

namespace {

using Args = HostCommandTable::Arguments;

} // namespace

void addDeviceHostCommands(HostCommandTable& table)
{
    table.add("fault", "fault lock|torch|audio-category|disk-full on|off", 2, 2, [](HostContext&, const Args& args) {
        auto fault = Faults::named(args[0]);
        if (!fault)
            return CommandResult::failure("fault: unknown fault '" + args[0] + "' (lock, torch, audio-category or disk-full)");
        if (args[1] != "on" && args[1] != "off")
            return CommandResult::failure("fault: expected on or off, not '" + args[1] + "'");
        Faults::set(*fault, args[1] == "on");
        return CommandResult::success();
    });

    table.add("accelerometer", "accelerometer X Y Z", 3, 3, [](HostContext&, const Args& args) {
        double value[3];
        const char* names[3] = { "X", "Y", "Z" };
        for (int i = 0; i < 3; ++i) {
            auto number = numberArgument("accelerometer", names[i], args[i]);
            if (!number.value)
                return CommandResult::failure(number.error);
            value[i] = *number.value;
        }
        // Held until the next command; delivered at each manager's interval on the clock.
        ScriptedAccelerometer::set({ value[0], value[1], value[2] });
        return CommandResult::success();
    });

    table.add("menu", "menu TITLE", 1, 1, [](HostContext&, const Args& args) {
        if (!UIKitChooseMenuAction(args[0]))
            return CommandResult::failure("menu: no menu action titled '" + args[0] + "' is on screen");
        settleMainLoop();
        return CommandResult::success();
    });

    table.add("alert", "alert TITLE", 1, 1, [](HostContext&, const Args& args) {
        if (!UIKitChooseAlertAction(args[0]))
            return CommandResult::failure("alert: no alert button titled '" + args[0] + "' is on screen");
        settleMainLoop();
        return CommandResult::success();
    });

    table.add("crash", "crash segv|abort", 1, 1, [](HostContext&, const Args& args) {
        if (args[0] != "segv" && args[0] != "abort")
            return CommandResult::failure("crash: expected segv or abort, not '" + args[0] + "'");
        std::signal(SIGSEGV, SIG_DFL);
        std::signal(SIGABRT, SIG_DFL);
        std::raise(args[0] == "segv" ? SIGSEGV : SIGABRT);
        return CommandResult::failure("crash: the app is still running");
    });

    table.add("swipe-down", "swipe-down", 0, 0, [](HostContext&, const Args&) {
        if (!UIKitSwipeDownTopSheet())
            return CommandResult::failure("swipe-down: no sheet is on top");
        settleMainLoop();
        return CommandResult::success();
    });

    // What the device's audio output was given so far: seconds in all, seconds not silent, and
    // how many times a sound began from its start.
    table.add("sound", "sound FILE.json", 1, 1, [](HostContext&, const Args& args) {
        const auto& sink = AudioDevice::recording();
        int starts = 0;
        for (const auto& chunk : sink.chunks())
            starts += chunk.itemTime < 1e-6;
        JsonValue summary(JsonValue::Object {});
        summary.set("seconds", sink.seconds());
        summary.set("audibleSeconds", sink.audibleSeconds());
        summary.set("starts", starts);
        auto problem = writeTextFile("sound", args[0], summary.write() + "\n");
        return problem.empty() ? CommandResult::success() : CommandResult::failure(problem);
    });
}
