// The crash-point harness: a child process saves in a loop and is killed with SIGKILL at a
// random moment; then the device must hold every item complete or not at all, and nothing else
// once the next open or write has swept. Each path is killed TAVIK_CRASH_KILLS times (a few by
// default, for the suite; `./run crash` asks for many) and the counts are printed.
#include "MovieFixture.h"

#include <support/TemporaryDevice.h>

#include <Tavik/settings/TKSettingManager.h>

#include <Foundation/NSFileManager.h>
#include <Foundation/PropertyListFiles.h>
#include <Photos/store/PhotoStore.h>
#include <QuorvaneKit/QVPrefsManager.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace fixtures;
namespace fs = std::filesystem;

int killsPerPath()
{
    const char* env = std::getenv("TAVIK_CRASH_KILLS");
    int kills = env ? std::atoi(env) : 0;
    return kills > 0 ? kills : 8;
}

struct Counts {
    int kills = 0;
    int complete = 0; // items found whole after the kills (rows with their exact bytes, or a readable store)
    int corrupt = 0;  // an item present but not whole
    int swept = 0;    // leftovers the next open or write cleaned up (partials, temporary files, adopted files)
    int debris = 0;   // leftovers still there after that
};

void report(const char* path, const Counts& c)
{
    std::printf("[crash] %-22s kills %4d  complete %4d  corrupt %d  swept %3d  debris %d\n", path, c.kills, c.complete, c.corrupt, c.swept, c.debris);
    std::fflush(stdout);
}

// Runs `work` in a child until it is killed after a random delay of up to `maxDelay` seconds.
void killDuring(const std::function<void()>& work, double maxDelay, std::mt19937& random)
{
    std::fflush(nullptr);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (;;)
            work();
    }
    std::uniform_real_distribution<double> delay(0.0, maxDelay);
    // The child's own start-up is part of the window: a kill may land before its first write.
    std::this_thread::sleep_for(std::chrono::duration<double>(delay(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child must die of the kill, not of a fault";
}

class CrashPoints : public TemporaryDevice {
protected:
    std::mt19937 random { std::random_device {}() };
};

// Photos and videos to the library: every row's file holds exactly the bytes saved, every file
// in DCIM has a row, and no partial file survives the next open.
void libraryPath(const fs::path& root, const char* name, photos::MediaKind kind, const Bytes& media, const fs::path& source, double maxDelay, std::mt19937& random)
{
    Counts counts;
    const fs::path dcim = root / fs::path(photos::libraryMediaDevicePath).relative_path();
    for (int i = 0; i < killsPerPath(); ++i) {
        killDuring([&] {
            auto store = photos::PhotoStore::open(root);
            if (!store.ok())
                std::_Exit(3);
            photos::AssetCreation creation = source.empty() ? photos::AssetCreation(kind, media) : photos::AssetCreation(kind, source);
            for (;;)
                (void)store.value()->perform({ creation });
        }, maxDelay, random);
        ++counts.kills;
        if (::testing::Test::HasFatalFailure())
            return;
        auto store = photos::PhotoStore::open(root);
        ASSERT_TRUE(store.ok()) << store.error().message;
        counts.swept += store.value()->lastSweep().partialsRemoved + store.value()->lastSweep().filesAdopted;
    }
    auto store = photos::PhotoStore::open(root);
    ASSERT_TRUE(store.ok());
    auto assets = store.value()->assets();
    ASSERT_TRUE(assets.ok());
    std::set<std::string> rows;
    for (const auto& asset : assets.value()) {
        rows.insert(asset.fileName);
        if (readFile(dcim / asset.fileName) == media)
            ++counts.complete;
        else
            ++counts.corrupt;
    }
    for (const auto& entry : fs::directory_iterator(dcim))
        counts.debris += rows.count(entry.path().filename().string()) ? 0 : 1;
    report(name, counts);
    EXPECT_EQ(counts.corrupt, 0);
    EXPECT_EQ(counts.debris, 0);
    EXPECT_GT(counts.complete, 0) << "no save ever completed: the kills came too early to test anything";
}

// A store written atomically: after every kill it reads whole, with the keys it holds besides
// the one being changed exactly as they were, and the next write leaves no temporary file.
void storePath(const std::string& root, const char* name, const std::string& devicePath, const std::function<void(std::int64_t)>& set,
    double maxDelay, std::mt19937& random)
{
    Counts counts;
    const PlistDictionary kept { { "big", std::numeric_limits<std::uint64_t>::max() }, { "nul", std::string("a\0b", 3) }, { "when", NSDate { 0.125 } } };
    const std::string folder = devicePath.substr(0, devicePath.rfind('/'));
    ASSERT_TRUE(NSFileManager::defaultManager()->createDirectoryAtPath(folder, true, nullptr, nullptr));
    ASSERT_TRUE(PlistFile::write(PlistValue(kept), devicePath, true, nullptr));
    auto temporaries = [&] {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(root + folder))
            n += entry.path().filename().string().starts_with(".") ? 1 : 0;
        return n;
    };
    for (int i = 0; i < killsPerPath(); ++i) {
        killDuring([&] {
            for (std::int64_t n = 1;; ++n)
                set(n);
        }, maxDelay, random);
        ++counts.kills;
        if (::testing::Test::HasFatalFailure())
            return;
        Ref<NSError> error;
        auto stored = PlistFile::readStore(devicePath, &error);
        bool whole = stored.has_value();
        for (const auto& [key, value] : kept)
            whole = whole && stored->count(key) && stored->at(key) == value;
        ++(whole ? counts.complete : counts.corrupt);
        const int before = temporaries();
        set(0); // the next write sweeps what a killed one left
        counts.swept += before - temporaries();
        counts.debris += temporaries();
    }
    report(name, counts);
    EXPECT_EQ(counts.corrupt, 0);
    EXPECT_EQ(counts.debris, 0);
}

TEST_F(CrashPoints, PhotoToTheLibrary)
{
    libraryPath(m_root, "photo to the library", photos::MediaKind::image, encodedJPEG(640, 480), {}, 0.15, random);
}

TEST_F(CrashPoints, VideoToTheLibrary)
{
    const Bytes movie = testMovie({ 160, 120, 6, 30, false });
    const fs::path recording = fs::path(host("/var/mobile/Containers/Data/Application/Photos/tmp")) / "recording.mov";
    writeFile(recording, movie);
    libraryPath(m_root, "video to the library", photos::MediaKind::video, movie, recording, 0.3, random);
}

TEST_F(CrashPoints, TheLocalStore)
{
    auto path = TKSettingManager::valueFilePath("TavikSettings");
    ASSERT_TRUE(path);
    storePath(m_root, "the local store", *path, [](std::int64_t n) { TKSettingManager().setInteger(n, "count", "TavikSettings"); }, 0.05, random);
}

TEST_F(CrashPoints, ThePreferences)
{
    const std::string domain = "com.quorvane.TavikPrefs";
    storePath(m_root, "the preferences", *QVPrefsManager::pathForDomain(domain),
        [&](std::int64_t n) { (void)QVPrefsManager().setObject(PlistValue(n), "count", domain); }, 0.05, random);
}

} // namespace
