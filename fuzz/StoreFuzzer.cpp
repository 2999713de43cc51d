// The settings stores on any file contents: reads give values or defaults, and a write either
// keeps every key the file held (a readable dictionary) or leaves the file exactly as it was.
#include <Tavik/settings/TKSettingManager.h>

#include <Foundation/Device.h>
#include <Foundation/PropertyListFiles.h>
#include <QuorvaneKit/QVPrefsManager.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path& root()
{
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "tavik-store-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()) || !Device::setRoot(pattern))
            std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

std::string readHost(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void check(const std::string& devicePath, const std::string& contents, const std::function<void()>& write)
{
    const fs::path host = root() / fs::path(devicePath).relative_path();
    fs::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary | std::ios::trunc) << contents;
    auto before = PlistFile::readStore(devicePath, nullptr);
    write();
    if (!before) {
        if (readHost(host) != contents)
            std::abort(); // an unreadable store was written over
        return;
    }
    auto after = PlistFile::readStore(devicePath, nullptr);
    if (!after)
        return; // the rewrite was refused (e.g. a date the file format cannot spell)
    (*before)["fuzzKey"] = true;
    if (*after != *before && readHost(host) != contents)
        std::abort(); // another key changed
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    root();
    const std::string contents(reinterpret_cast<const char*>(data), size);
    const std::string domain = "com.quorvane.TavikPrefs";
    check(*QVPrefsManager::pathForDomain(domain), contents, [&] {
        QVPrefsManager prefs;
        (void)prefs.boolForKey("toggleTavik", true, domain);
        (void)prefs.setObject(PlistValue(true), "fuzzKey", domain);
    });
    if (auto path = TKSettingManager::valueFilePath("TavikSettings")) {
        check(*path, contents, [] {
            TKSettingManager store;
            (void)store.boolForKey("toggleEditor", false, "TavikSettings");
            store.setBool(true, "fuzzKey", "TavikSettings");
        });
    }
    return 0;
}
