// No app outlives the simulator, and a crashed app is reported: tavik-sim and its hosts as real
// processes, signalled as a terminal, a user or a crash would.
#include <support/TemporaryFolder.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The state letter of /proc/PID/stat and the parent; nothing once the process is gone.
struct ProcessInfo {
    char state = 0;
    pid_t parent = 0;
};
std::optional<ProcessInfo> info(pid_t pid)
{
    const std::string text = TemporaryFolder::read("/proc/" + std::to_string(pid) + "/stat");
    auto close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    ProcessInfo found;
    std::istringstream rest(text.substr(close + 1));
    rest >> found.state >> found.parent;
    return found;
}

bool running(pid_t pid)
{
    auto found = info(pid);
    return found && found->state != 'Z' && found->state != 'X';
}

std::vector<pid_t> childrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        pid_t pid = std::stoi(name);
        if (auto found = info(pid); found && found->parent == parent && running(pid))
            children.push_back(pid);
    }
    return children;
}

// Polls `condition` until it holds or `seconds` (a generous bound, not a timing) passed.
template<class Condition>
bool eventually(Condition condition, double seconds = 20)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

struct ProcessEndTests : testing::Test {
    TemporaryFolder folder;
    std::vector<pid_t> unfinished; // simulators started and not yet waited for

    // A test that stops early still ends what it started (its apps then end by themselves).
    void TearDown() override
    {
        for (pid_t sim : unfinished) {
            kill(sim, SIGKILL);
            waitpid(sim, nullptr, 0);
        }
    }

    // tavik-sim with `arguments`, standard error into a file; its pid.
    pid_t start(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> words { TAVIK_SIM, "--device", (folder.path() / "device").string() };
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::string errors = (folder.path() / "stderr.txt").string();
        pid_t pid = fork();
        if (pid == 0) {
            // The window on SDL's off-screen display: no X server needed.
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            // Under AddressSanitizer an app would turn a SIGSEGV into its own report and an
            // abort, depending on whether its handler is in place yet; let the signal kill it
            // as it would on the device.
            const char* options = getenv("ASAN_OPTIONS");
            setenv("ASAN_OPTIONS", (std::string(options ? options : "") + ":handle_segv=0").c_str(), 1);
            int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int none = open("/dev/null", O_WRONLY);
            dup2(none, 1);
            dup2(err, 2);
            std::vector<char*> argv;
            for (auto& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        if (pid > 0)
            unfinished.push_back(pid);
        return pid;
    }
    // The one host the simulator started, once it runs the app's own program: between fork and
    // exec the child is still a copy of the simulator, with the simulator's signal handlers.
    pid_t hostOf(pid_t sim)
    {
        pid_t host = 0;
        EXPECT_TRUE(eventually([&] {
            auto children = childrenOf(sim);
            host = children.empty() ? 0 : children.front();
            return host != 0 && commandName(host) != commandName(sim);
        })) << "the simulator started no app";
        return host;
    }
    static std::string commandName(pid_t pid)
    {
        std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        std::getline(in, name);
        return name;
    }
    int finish(pid_t sim)
    {
        int status = 0;
        waitpid(sim, &status, 0);
        std::erase(unfinished, sim);
        return status;
    }
    std::string errors() { return TemporaryFolder::read(folder.path() / "stderr.txt"); }
};

TEST_F(ProcessEndTests, ASignalledSimulatorEndsItsAppFirst)
{
    for (int signal : { SIGTERM, SIGINT, SIGHUP }) {
        SCOPED_TRACE(strsignal(signal));
        pid_t sim = start({ "--window", "photos" });
        pid_t host = hostOf(sim);
        ASSERT_GT(host, 0);
        kill(sim, signal);
        int status = finish(sim);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "the simulator ends by the same signal";
        // Ended and reaped before the simulator itself went.
        EXPECT_FALSE(info(host)) << "the app " << host << " outlived the simulator";
    }
}

TEST_F(ProcessEndTests, AnAppWhoseSimulatorDiedEndsByItself)
{
    pid_t sim = start({ "--window", "settings" });
    pid_t host = hostOf(sim);
    ASSERT_GT(host, 0);
    kill(sim, SIGKILL); // no handler runs
    finish(sim);
    EXPECT_TRUE(eventually([&] { return !running(host); })) << "the app " << host << " is still running";
}

TEST_F(ProcessEndTests, ACrashedAppIsReportedWithItsSignal)
{
    // In a window: the app dies of a signal.
    pid_t sim = start({ "--window", "photos" });
    pid_t host = hostOf(sim);
    ASSERT_GT(host, 0);
    kill(host, SIGSEGV);
    int status = finish(sim);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(errors().find("the app 'photos' crashed: killed by signal 11 (Segmentation fault)"), std::string::npos) << errors();

    // In a scenario: the app crashes on a command.
    TemporaryFolder::write(folder.path() / "crash.tavik", "launch photos\ncrash abort\ntap 10 10\n");
    sim = start({ (folder.path() / "crash.tavik").string() });
    status = finish(sim);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(errors().find("crash.tavik:2: the app 'photos' ended unexpectedly: killed by signal 6 (Aborted)"), std::string::npos) << errors();
}

} // namespace
