/*
 * Starts a host app as a child process, talks to it over a socket pair and collects its exit
 * status. A launched host is used through launch, then send as often as needed, then quit;
 * runInWindow instead follows a chain of apps and reads only their "open" requests. The pids of
 * running hosts also stand in a shared table of atomics, filled in by spawn and cleared when a
 * host is reaped, which lets a signal handler end them without touching any HostLauncher. In a
 * HostLauncher a pid of -1 marks a host already reaped.
 */
#include "HostLauncher.h"

#include "SimPaths.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Every host this process started and has not reaped yet, for ending them from a signal
// handler: plain atomics, no allocation.
std::array<std::atomic<pid_t>, 16> liveHosts {};

void remember(pid_t pid)
{
    for (auto& slot : liveHosts) {
        // Reset for each slot, because a failed exchange writes the slot's current value into this
        // variable.
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, pid))
            return;
    }
}

// Must follow every successful wait: once reaped, the pid can be given to an unrelated process,
// which endAllFromSignal would then signal.
void forget(pid_t pid)
{
    for (auto& slot : liveHosts) {
        pid_t expected = pid;
        if (slot.compare_exchange_strong(expected, 0))
            return;
    }
}

std::string describeStatus(int status)
{
    if (WIFEXITED(status))
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("killed by signal ") + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    return "ended";
}

// Options left empty or false add no argument, so the host falls back to its own defaults.
std::vector<std::string> hostArguments(const AppIdentity& app, const HostLaunchOptions& options, int controlFD)
{
    std::vector<std::string> args { (options.binaries / app.hostExecutable).string() };
    if (controlFD >= 0)
        args.insert(args.end(), { "--control-fd", std::to_string(controlFD) });
    if (options.window)
        args.push_back("--window");
    if (!options.profile.empty())
        args.insert(args.end(), { "--profile", options.profile });
    if (!options.appearance.empty())
        args.insert(args.end(), { "--appearance", options.appearance });
    if (options.verbose)
        args.push_back("--verbose");
    // A daemon played under another device path.
    if (auto known = AppCatalogue::find(app.name); !known || known->executablePath != app.executablePath)
        args.insert(args.end(), { "--executable", app.executablePath });
    return args;
}

// fork + exec with TAVIK_DEVICE set; -1 on failure.
pid_t spawn(const std::vector<std::string>& args, const std::filesystem::path& deviceRoot, int keepFD, std::string* error)
{
    // The pointers borrow the strings in args, so args must stay unchanged until the child has
    // called execv.
    std::vector<char*> argv;
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::string device = deviceRoot.string();
    // Installed, the device's frameworks are on the apps' library path.
    std::string libraries = SimPaths::frameworks().string();
    // Our directory goes in front of the inherited list, so its libraries are found first. The
    // colon is added only when both sides have text, since the loader reads an empty entry as the
    // current directory.
    if (const char* inherited = std::getenv("LD_LIBRARY_PATH"); !libraries.empty() && inherited && *inherited)
        libraries += std::string(":") + inherited;
    // Taken before the fork, so that the child can tell whether it has been handed to another
    // parent in the meantime.
    const pid_t parent = getpid();

    pid_t pid = fork();
    if (pid < 0) {
        if (error)
            *error = std::string("cannot start the app: ") + std::strerror(errno);
        return -1;
    }
    if (pid == 0) {
        // A host never outlives its driver: killed with it, or at once if it is gone already.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The death signal covers only a parent that dies after prctl; this comparison catches one
        // that died between fork and prctl.
        if (getppid() != parent)
            _exit(1);
        setenv("TAVIK_DEVICE", device.c_str(), 1);
        if (!libraries.empty())
            setenv("LD_LIBRARY_PATH", libraries.c_str(), 1);
        (void)keepFD; // inherited as it is: not close-on-exec
        // Returns only on failure, so the lines after it are the error path. There _exit keeps the
        // child from running the parent's exit handlers or flushing its copied output buffers; 127
        // is the shell's status for a command that cannot be found.
        execv(argv[0], argv.data());
        std::fprintf(stderr, "tavik-sim: cannot run %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    remember(pid);
    return pid;
}

// The control pipe: ours (close-on-exec) and the child's (inherited); false after setting
// `error`.
bool controlPipe(int& ours, int& theirs, std::string* error)
{
    int fds[2];
    // A socket pair rather than a plain pipe, because commands and replies travel both ways over
    // one descriptor.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        if (error)
            *error = std::string("cannot make the control pipe: ") + std::strerror(errno);
        return false;
    }
    // The child's end must survive exec; ours must not leak into it.
    ours = fds[0];
    // Both ends are created close-on-exec; dup returns a copy without that flag, which is how the
    // child's end survives execv.
    theirs = dup(fds[1]);
    close(fds[1]);
    return true;
}

int waitFor(pid_t pid)
{
    int status = 0;
    pid_t done;
    // A signal may interrupt the wait before the child has ended, so EINTR means try again.
    while ((done = waitpid(pid, &status, 0)) < 0 && errno == EINTR) { }
    forget(pid);
    return done == pid ? status : 0;
}

} // namespace

// Ownership moves in steps: until the HostLauncher exists, each failure closes the descriptors by
// hand; afterwards its destructor ends the host. The error pointer must not be null, as it is
// written without a check.
std::unique_ptr<HostLauncher> HostLauncher::launch(const AppIdentity& app, const HostLaunchOptions& options, std::string* error)
{
    // Checked before forking, so a missing program gets a clear message instead of a child that
    // exits with 127.
    auto executable = options.binaries / app.hostExecutable;
    if (access(executable.c_str(), X_OK) != 0) {
        *error = "the app '" + app.name + "' is not built (" + executable.string() + ")";
        return nullptr;
    }
    int ours = -1, childFD = -1;
    if (!controlPipe(ours, childFD, error))
        return nullptr;
    pid_t pid = spawn(hostArguments(app, options, childFD), options.deviceRoot, childFD, error);
    // The parent must drop its copy of the child's end, or the channel would never report end of
    // file when the host dies.
    close(childFD);
    if (pid < 0) {
        close(ours);
        return nullptr;
    }
    std::unique_ptr<HostLauncher> host(new HostLauncher(app, pid, ours));
    auto first = host->m_channel.readLine(120);
    if (!first || *first != "ready") {
        ControlReply reply = first ? ControlReply::parse(*first) : ControlReply { false, {} };
        // If the pipe closed without a line, the host is ending by itself and its own status is
        // worth waiting for. After a timeout or an unexpected line it may still be running, so it
        // is killed first.
        std::string how = host->reap(!first && !host->m_channel.timedOut());
        *error = "the app '" + app.name + "' did not start: "
            + (!reply.message.empty() ? reply.message : host->m_channel.timedOut() ? std::string("no answer in time") : how);
        return nullptr;
    }
    return host;
}

int HostLauncher::runInWindow(const AppIdentity& first, const HostLaunchOptions& options)
{
    std::optional<AppIdentity> app = first;
    while (app) {
        std::string error;
        int ours = -1, childFD = -1;
        if (!controlPipe(ours, childFD, &error)) {
            std::fprintf(stderr, "tavik-sim: %s\n", error.c_str());
            return 1;
        }
        pid_t pid = spawn(hostArguments(*app, options, childFD), options.deviceRoot, childFD, &error);
        close(childFD);
        if (pid < 0) {
            close(ours);
            std::fprintf(stderr, "tavik-sim: %s\n", error.c_str());
            return 1;
        }
        // The host may ask for another app ("open settings") before it ends; the pipe closes
        // when it does, whichever way.
        std::optional<AppIdentity> next;
        {
            ControlChannel channel(ours);
            // Reads until the host closes its end. With several requests the last one counts, and
            // "open settings" looks up "settings".
            while (auto line = channel.readLine()) {
                if (line->rfind("open ", 0) == 0)
                    next = AppCatalogue::find(line->substr(5));
            }
        }
        int status = waitFor(pid);
        if (WIFSIGNALED(status)) {
            std::fprintf(stderr, "tavik-sim: the app '%s' crashed: %s\n", app->name.c_str(), describeStatus(status).c_str());
            return 1;
        }
        // A failing exit ends the chain, even if the host had asked for another app.
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            return WEXITSTATUS(status);
        app = next;
    }
    return 0;
}

void HostLauncher::endAllFromSignal()
{
    // Async-signal-safe: kill, waitpid and nanosleep only.
    for (auto& slot : liveHosts) {
        if (pid_t pid = slot.load(); pid > 0)
            kill(pid, SIGTERM);
    }
    // At most 100 rounds of 10 ms, about a second, for hosts to act on SIGTERM.
    for (int tick = 0; tick < 100; ++tick) {
        bool left = false;
        for (auto& slot : liveHosts) {
            pid_t pid = slot.load();
            if (pid <= 0)
                continue;
            if (waitpid(pid, nullptr, WNOHANG) == pid || (errno == ECHILD && kill(pid, 0) != 0))
                slot.store(0);
            else
                left = true;
        }
        if (!left)
            return;
        timespec pause { 0, 10'000'000 };
        nanosleep(&pause, nullptr);
    }
    for (auto& slot : liveHosts) {
        // The exchange empties the slot and yields its pid in one step. SIGKILL cannot be caught
        // or ignored, so the blocking wait that follows is short.
        if (pid_t pid = slot.exchange(0); pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
}

HostLauncher::~HostLauncher()
{
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        reap(true);
    }
}

// Blocks until the child is gone in either mode: with wait true it lets the host end by itself,
// with false it kills it first. Calling it again is harmless and gives "ended".
std::string HostLauncher::reap(bool wait)
{
    if (m_pid <= 0)
        return "ended";
    int status = 0;
    pid_t done = 0;
    if (wait) {
        while ((done = waitpid(m_pid, &status, 0)) < 0 && errno == EINTR) { }
    } else {
        kill(m_pid, SIGKILL);
        while ((done = waitpid(m_pid, &status, 0)) < 0 && errno == EINTR) { }
    }
    forget(m_pid);
    m_pid = -1;
    if (done <= 0)
        return "ended";
    return describeStatus(status);
}

// Sends the script line number and the command text as one line, then blocks for one reply. A
// broken pipe or a missing reply also reaps the host, so later calls report that it is not
// running.
ControlReply HostLauncher::send(const ScriptCommand& command, double timeoutSeconds)
{
    if (m_pid <= 0)
        return { false, "the app '" + m_app.name + "' is not running" };
    if (!m_channel.writeLine(std::to_string(command.line) + " " + command.text()))
        return { false, "the app '" + m_app.name + "' has gone away (" + reap(true) + ")" };
    auto line = m_channel.readLine(timeoutSeconds);
    if (!line) {
        bool hung = m_channel.timedOut();
        std::string how = reap(!hung);
        return { false, "the app '" + m_app.name + "' " + (hung ? "stopped answering (ended it)" : "ended unexpectedly: " + how) };
    }
    return ControlReply::parse(*line);
}

// Nothing is returned for a clean exit, for a host already reaped, and when waitpid fails because
// the child was collected elsewhere.
std::optional<std::string> HostLauncher::quit()
{
    if (m_pid <= 0)
        return std::nullopt;
    // The reply only gives the host time to finish, up to 30 seconds; its content is ignored.
    if (m_channel.writeLine("0 quit"))
        (void)m_channel.readLine(30);
    m_channel.close();
    // Give it a moment to exit by itself, then make sure.
    for (int i = 0; i < 300; ++i) {
        int status = 0;
        pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid || done < 0) {
            forget(m_pid);
            m_pid = -1;
            if (done < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
                return std::nullopt;
            return "the app '" + m_app.name + "' " + describeStatus(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reap(false);
    return "the app '" + m_app.name + "' did not quit (ended it)";
}
