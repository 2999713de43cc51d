#include "HostLauncher.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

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
    std::vector<char*> argv;
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::string device = deviceRoot.string();

    pid_t pid = fork();
    if (pid < 0) {
        if (error)
            *error = std::string("cannot start the app: ") + std::strerror(errno);
        return -1;
    }
    if (pid == 0) {
        setenv("TAVIK_DEVICE", device.c_str(), 1);
        (void)keepFD; // inherited as it is: not close-on-exec
        execv(argv[0], argv.data());
        std::fprintf(stderr, "tavik-sim: cannot run %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    return pid;
}

} // namespace

std::unique_ptr<HostLauncher> HostLauncher::launch(const AppIdentity& app, const HostLaunchOptions& options, std::string* error)
{
    auto executable = options.binaries / app.hostExecutable;
    if (access(executable.c_str(), X_OK) != 0) {
        *error = "the app '" + app.name + "' is not built (" + executable.string() + ")";
        return nullptr;
    }
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        *error = std::string("cannot make the control pipe: ") + std::strerror(errno);
        return nullptr;
    }
    // The child's end must survive exec; ours must not leak into it.
    int childFD = dup(fds[1]);
    close(fds[1]);
    pid_t pid = spawn(hostArguments(app, options, childFD), options.deviceRoot, childFD, error);
    close(childFD);
    if (pid < 0) {
        close(fds[0]);
        return nullptr;
    }
    std::unique_ptr<HostLauncher> host(new HostLauncher(app, pid, fds[0]));
    auto first = host->m_channel.readLine(120);
    if (!first || *first != "ready") {
        ControlReply reply = first ? ControlReply::parse(*first) : ControlReply { false, {} };
        std::string how = host->reap(!first && !host->m_channel.timedOut());
        *error = "the app '" + app.name + "' did not start: "
            + (!reply.message.empty() ? reply.message : host->m_channel.timedOut() ? std::string("no answer in time") : how);
        return nullptr;
    }
    return host;
}

int HostLauncher::runInWindow(const AppIdentity& app, const HostLaunchOptions& options)
{
    std::string error;
    pid_t pid = spawn(hostArguments(app, options, -1), options.deviceRoot, -1, &error);
    if (pid < 0) {
        std::fprintf(stderr, "tavik-sim: %s\n", error.c_str());
        return 1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

HostLauncher::~HostLauncher()
{
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        reap(true);
    }
}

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
    m_pid = -1;
    if (done <= 0)
        return "ended";
    if (WIFEXITED(status))
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("killed by signal ") + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    return "ended";
}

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

void HostLauncher::quit()
{
    if (m_pid <= 0)
        return;
    if (m_channel.writeLine("0 quit"))
        (void)m_channel.readLine(30);
    m_channel.close();
    // Give it a moment to exit by itself, then make sure.
    for (int i = 0; i < 300; ++i) {
        int status = 0;
        pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid || done < 0) {
            m_pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reap(false);
}
