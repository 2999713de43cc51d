// tavik-sim: runs the device's apps headless from a scenario script, or in an SDL2 window.
//
//   tavik-sim [OPTIONS] SCRIPT          run a scenario on the device (headless, manual clock)
//   tavik-sim --check SCRIPT            run it on a fresh temporary device, then check the
//                                       expectations in SCRIPT's .expect file
//   tavik-sim [OPTIONS] --window [APP]  open APP (default photos) in a window, real clock
//   tavik-sim [OPTIONS] --photos        a window when a display is available, else the demo
//                                       scenario, writing screenshots into ./out/; either way
//                                       Tavik on (unless switched off) and no permission decided
// Options: --device DIR (else $TAVIK_DEVICE, else ~/.local/share/tavik/device), --fresh (clear
// the device first), --verbose (the apps' printed lines on standard output), --keep (--check
// keeps its temporary folder).
#include "DevicePreparation.h"
#include "Expectations.h"
#include "SimDriver.h"
#include "SimPaths.h"

#include <common/Json.h>
#include <common/SDLWindow.h>

#include <Foundation/Device.h>
#include <Foundation/PrivacyStore.h>
#include <Photos/PhotoLibraryListing.h>
#include <QuorvaneKit/QVPrefsManager.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct SimOptions {
    enum class Mode { script, check, window, photos } mode = Mode::script;
    std::string script;
    std::string app = "photos";
    std::string device;
    bool fresh = false;
    bool verbose = false;
    bool keep = false;
};

void usage()
{
    std::fprintf(stderr,
        "usage: tavik-sim [--device DIR] [--fresh] [--verbose] SCRIPT\n"
        "       tavik-sim [--keep] [--verbose] --check SCRIPT\n"
        "       tavik-sim [--device DIR] [--fresh] --window [photos|settings|springboard]\n"
        "       tavik-sim [--device DIR] [--fresh] --photos\n");
}

std::optional<SimOptions> parseArguments(int argc, char** argv)
{
    SimOptions options;
    bool haveMode = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--device" && i + 1 < argc) {
            options.device = argv[++i];
        } else if (arg == "--fresh") {
            options.fresh = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--keep") {
            options.keep = true;
        } else if (arg == "--check" && i + 1 < argc && !haveMode) {
            options.mode = SimOptions::Mode::check;
            options.script = argv[++i];
            haveMode = true;
        } else if (arg == "--window" && !haveMode) {
            options.mode = SimOptions::Mode::window;
            if (i + 1 < argc && argv[i + 1][0] != '-')
                options.app = argv[++i];
            haveMode = true;
        } else if (arg == "--photos" && !haveMode) {
            options.mode = SimOptions::Mode::photos;
            haveMode = true;
        } else if (arg.empty() || arg[0] == '-' || haveMode) {
            return std::nullopt;
        } else {
            options.script = arg;
            haveMode = true;
        }
    }
    if (!haveMode)
        return std::nullopt;
    return options;
}

std::optional<std::string> readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The device root to use, prepared from the staged image; nothing after printing why not.
std::optional<fs::path> readyDevice(const SimOptions& options)
{
    if (!options.device.empty() && !Device::setRoot(options.device)) {
        std::fprintf(stderr, "tavik-sim: cannot use the device folder '%s'\n", options.device.c_str());
        return std::nullopt;
    }
    fs::path root = Device::root();
    std::string error;
    if (options.fresh && !wipeDevice(root, &error)) {
        std::fprintf(stderr, "tavik-sim: %s\n", error.c_str());
        return std::nullopt;
    }
    auto prepared = prepareDevice(SimPaths::deviceImage(), root);
    if (!prepared.ok) {
        std::fprintf(stderr, "tavik-sim: %s\n", prepared.error.c_str());
        return std::nullopt;
    }
    return root;
}

// Runs a script file on `root`; 0 on success, 1 after printing the failing line.
int runScript(const fs::path& script, const fs::path& root, bool verbose, bool announce)
{
    auto text = readText(script);
    if (!text) {
        std::fprintf(stderr, "tavik-sim: cannot read the script '%s'\n", script.c_str());
        return 1;
    }
    SimDriver::Options options;
    options.deviceRoot = root;
    options.binaries = SimPaths::hostBinaries();
    options.verbose = verbose;
    if (announce)
        options.wroteFile = [](const std::string& path) { std::printf("%s\n", path.c_str()); };
    SimDriver driver(options);
    if (auto error = driver.run(*text)) {
        std::fprintf(stderr, "tavik-sim: %s\n", describeScriptError(script.string(), *error).c_str());
        return 1;
    }
    return 0;
}

// What the expectations know of the device's photo library: its size and its items' files.
ExpectationContext libraryContext(const fs::path& folder)
{
    ExpectationContext context { folder, std::nullopt, {} };
    auto json = Photos::libraryListingJSON(nullptr);
    if (!json)
        return context;
    auto listing = JsonValue::parse(*json);
    if (!listing || !listing->asArray())
        return context;
    context.libraryCount = static_cast<int>(listing->asArray()->size());
    for (const auto& item : *listing->asArray()) {
        const JsonValue* file = item.find("file");
        auto host = file && file->asString() ? Device::hostPath(*file->asString()) : std::nullopt;
        context.libraryFiles.push_back(host ? fs::path(*host) : fs::path());
    }
    return context;
}

int runCheck(const SimOptions& options)
{
    fs::path script = fs::absolute(options.script);
    fs::path expectFile = fs::path(script).replace_extension(".expect");
    auto expectations = readText(expectFile);
    if (!expectations) {
        std::fprintf(stderr, "tavik-sim: no expectation file '%s'\n", expectFile.c_str());
        return 1;
    }
    std::string pattern = (fs::temp_directory_path() / "tavik-scenario-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "tavik-sim: cannot make a temporary folder\n");
        return 1;
    }
    fs::path folder = pattern;
    fs::create_directories(folder / "out");
    fs::current_path(folder);
    if (!Device::setRoot((folder / "device").string())) {
        std::fprintf(stderr, "tavik-sim: cannot make the temporary device\n");
        return 1;
    }
    auto prepared = prepareDevice(SimPaths::deviceImage(), folder / "device");
    if (!prepared.ok) {
        std::fprintf(stderr, "tavik-sim: %s\n", prepared.error.c_str());
        return 1;
    }
    int status = runScript(script, folder / "device", options.verbose, false);
    if (status == 0) {
        auto failures = checkExpectations(*expectations, libraryContext(folder));
        for (const auto& failure : failures)
            std::fprintf(stderr, "%s:%d: %s\n", expectFile.c_str(), failure.line, failure.message.c_str());
        status = failures.empty() ? 0 : 1;
    }
    std::printf("%s: %s\n", script.filename().c_str(), status == 0 ? "passed" : "FAILED");
    if (status == 0 && !options.keep) {
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(folder, ec);
    } else {
        std::printf("scenario files kept in %s\n", folder.c_str());
    }
    return status;
}

// `--photos` shows the device as a new user meets it: Tavik switched on unless the user switched
// it off in Settings, and no permission decided, so the system asks again.
void prepareForNewUser()
{
    QVPrefsManager prefs;
    if (!prefs.objectForKey("toggleTavik", "com.quorvane.TavikPrefs"))
        prefs.setBool(true, "toggleTavik", "com.quorvane.TavikPrefs");
    for (const char* service : { "camera", "microphone", "photos", "photosAddOnly" })
        (void)PrivacyStore::setStatus(service, PrivacyStore::Status::notDetermined);
}

int runWindow(const std::string& appName, const fs::path& root)
{
    auto app = AppCatalogue::find(appName);
    if (!app) {
        std::fprintf(stderr, "tavik-sim: unknown app '%s'\n", appName.c_str());
        return 2;
    }
    HostLaunchOptions launch;
    launch.binaries = SimPaths::hostBinaries();
    launch.deviceRoot = root;
    launch.window = true;
    return HostLauncher::runInWindow(*app, launch);
}

// Ctrl-C, a terminal closing or a kill: the apps end with the simulator, which then ends
// by the same signal.
void endWithHosts(int signal)
{
    HostLauncher::endAllFromSignal();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void endHostsOnSignals()
{
    struct sigaction action {};
    action.sa_handler = endWithHosts;
    sigemptyset(&action.sa_mask);
    for (int signal : { SIGINT, SIGTERM, SIGHUP })
        sigaction(signal, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    endHostsOnSignals();
    auto options = parseArguments(argc, argv);
    if (!options) {
        usage();
        return 2;
    }
    if (options->mode == SimOptions::Mode::check)
        return runCheck(*options);

    auto root = readyDevice(*options);
    if (!root)
        return 1;
    switch (options->mode) {
    case SimOptions::Mode::script:
        return runScript(options->script, *root, options->verbose, true);
    case SimOptions::Mode::window:
        return runWindow(options->app, *root);
    case SimOptions::Mode::photos: {
        prepareForNewUser();
        std::string reason;
        if (sdlVideoAvailable(&reason))
            return runWindow("photos", *root);
        std::printf("No window (%s): running the demo scenario; screenshots go to out/.\n", reason.c_str());
        std::error_code ec;
        fs::create_directories("out", ec);
        return runScript(SimPaths::scenarios() / "demo.tavik", *root, options->verbose, true);
    }
    case SimOptions::Mode::check:
        break;
    }
    return 0;
}
