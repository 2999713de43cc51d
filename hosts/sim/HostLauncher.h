#pragma once
// One running host app, as the simulator sees it: a child process with the control pipe
// (hosts/common/ControlChannel.h). Starting waits for its "ready"; each command waits for its
// answer. A host that dies or stops answering is reported, never waited for forever.
// Destroying a HostLauncher ends a host that is still running.
//
// No host outlives the simulator: each is started with the parent-death signal (SIGTERM when
// the simulator dies, however it dies), and endAllFromSignal ends every host still running
// from the simulator's own SIGINT / SIGTERM / SIGHUP handler.
#include <common/AppCatalogue.h>
#include <common/ControlChannel.h>
#include <common/Script.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

struct HostLaunchOptions {
    std::filesystem::path binaries;   // where the host executables are
    std::filesystem::path deviceRoot; // passed as TAVIK_DEVICE
    std::string profile;              // empty: the default profile
    std::string appearance;           // empty: light
    bool verbose = false;
    bool window = false;              // the SDL window instead of the control pipe
};

class HostLauncher {
public:
    ~HostLauncher();

    // The host is running and ready, or an error message.
    static std::unique_ptr<HostLauncher> launch(const AppIdentity& app, const HostLaunchOptions& options, std::string* error);
    // For --window: runs the host in its window until it ends; the exit code. A host that
    // asks for another app on its pipe ("open settings") before it ends is followed by that
    // app. A host that crashes is reported on standard error with its signal, and gives 1.
    static int runInWindow(const AppIdentity& app, const HostLaunchOptions& options);
    // Async-signal-safe: ends (SIGTERM, then SIGKILL after a second) and reaps every host.
    static void endAllFromSignal();

    ControlReply send(const ScriptCommand& command, double timeoutSeconds = 120);
    // Sends quit (if it is still talking) and waits for the process to end; how it ended
    // when that was not a clean exit.
    std::optional<std::string> quit();
    const AppIdentity& app() const { return m_app; }

private:
    HostLauncher(AppIdentity app, pid_t pid, int fd) : m_app(std::move(app)), m_pid(pid), m_channel(fd) { }
    // Reaps the child; a description of how it ended ("exited with status 3", "killed by signal 11").
    std::string reap(bool wait);

    AppIdentity m_app;
    pid_t m_pid;
    ControlChannel m_channel;
};
