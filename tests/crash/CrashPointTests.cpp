// The crash-point harness: a child process saves in a loop and is killed with SIGKILL at a
// random moment; then the device must hold every item complete or not at all, and nothing else
// once the next open or write has swept. Each path is killed TAVIK_CRASH_KILLS times (a few by
// default, for the suite; `./run crash` asks for many) and the counts are printed.
#include "MovieFixture.h"

#include <support/TemporaryDevice.h>

#include <Tavik/settings/TKSettingManager.h>

#include <AVFoundation/AVAssetExportSession.h>
#include <AVFoundation/media/MovieReader.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/PendingFile.h>
#include <Foundation/PropertyListFiles.h>
#include <Photos/store/PhotoStore.h>
#include <QuorvaneKit/QVPrefsManager.h>

#include <gtest/gtest.h>

#include <atomic>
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

// The store's sweep at the next open, after a kill: what it removed or adopted.
void sweepLibrary(const fs::path& root, Counts& counts)
{
    auto store = photos::PhotoStore::open(root);
    ASSERT_TRUE(store.ok()) << store.error().message;
    counts.swept += store.value()->lastSweep().partialsRemoved + store.value()->lastSweep().filesAdopted;
}

// Every row's file whole (as `whole` judges it), and every file in DCIM a row's.
void countLibrary(const fs::path& root, const std::function<bool(const fs::path&)>& whole, Counts& counts)
{
    const fs::path dcim = root / fs::path(photos::libraryMediaDevicePath).relative_path();
    auto store = photos::PhotoStore::open(root);
    ASSERT_TRUE(store.ok());
    auto assets = store.value()->assets();
    ASSERT_TRUE(assets.ok());
    std::set<std::string> rows;
    for (const auto& asset : assets.value()) {
        rows.insert(asset.fileName);
        ++(whole(dcim / asset.fileName) ? counts.complete : counts.corrupt);
    }
    for (const auto& entry : fs::directory_iterator(dcim))
        counts.debris += rows.count(entry.path().filename().string()) ? 0 : 1;
}

// Photos and videos to the library: every row's file holds exactly the bytes saved, every file
// in DCIM has a row, and no partial file survives the next open.
void libraryPath(const fs::path& root, const char* name, photos::MediaKind kind, const Bytes& media, const fs::path& source, double maxDelay, std::mt19937& random)
{
    Counts counts;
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
        sweepLibrary(root, counts);
    }
    countLibrary(root, [&](const fs::path& file) { return readFile(file) == media; }, counts);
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

// The number of frames a movie file holds when it reads to its end; 0 when it does not open.
int framesIn(const fs::path& file)
{
    auto reader = MovieReader::open(file.string());
    if (!reader)
        return 0;
    int frames = 0;
    while (reader.value()->nextFrame().ok())
        ++frames;
    return frames;
}

// The editor's video save: the old "video.mp4" in Documents removed, the recording exported to
// it, then the file added to the library. After every kill "video.mp4" is absent or a whole
// movie (it is only ever renamed into place complete), the killed export's temporary file goes
// at the next export, and the library holds whole movies only.
void exportPath(const fs::path& root, const fs::path& recording, int frames, double maxDelay, std::mt19937& random)
{
    Counts counts;
    const std::string output = "/var/mobile/Documents/video.mp4";
    const fs::path documents = root / "var/mobile/Documents";
    ASSERT_TRUE(NSFileManager::defaultManager()->createDirectoryAtPath("/var/mobile/Documents", true, nullptr, nullptr));
    auto temporaries = [&] {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(documents))
            n += entry.path().filename().string().starts_with(".video.mp4.") ? 1 : 0;
        return n;
    };
    for (int i = 0; i < killsPerPath(); ++i) {
        killDuring([&] {
            auto store = photos::PhotoStore::open(root);
            if (!store.ok())
                std::_Exit(3);
            for (;;) {
                if (NSFileManager::defaultManager()->fileExistsAtPath(output) && !NSFileManager::defaultManager()->removeItemAtPath(output, nullptr))
                    std::_Exit(4);
                auto exporter = AVAssetExportSession::exportSessionWithAsset(AVURLAsset::URLAssetWithURL(NSURL::fileURLWithPath(
                                                                                 *Device::devicePath(recording.string()))),
                    AVAssetExportPresetHighestQuality);
                exporter->setOutputFileType(AVFileTypeQuickTimeMovie);
                exporter->setOutputURL(NSURL::fileURLWithPath(output));
                std::atomic<bool> done { false };
                exporter->exportAsynchronouslyWithCompletionHandler([&] { done = true; });
                while (!done)
                    std::this_thread::yield();
                if (exporter->status() != AVAssetExportSessionStatus::completed)
                    std::_Exit(5);
                (void)store.value()->perform({ photos::AssetCreation(photos::MediaKind::video, documents / "video.mp4") });
            }
        }, maxDelay, random);
        ++counts.kills;
        if (::testing::Test::HasFatalFailure())
            return;
        sweepLibrary(root, counts);
        if (::testing::Test::HasFatalFailure())
            return;
        if (fs::exists(fs::symlink_status(documents / "video.mp4")))
            ++(framesIn(documents / "video.mp4") == frames ? counts.complete : counts.corrupt);
        // The next export's first step, without exporting: its sweep of abandoned temporaries.
        const int before = temporaries();
        Foundation::PendingFile next;
        ASSERT_EQ(Foundation::PendingFile::create(output, next), 0);
        next.discard();
        counts.swept += before - temporaries();
        counts.debris += temporaries();
    }
    countLibrary(root, [&](const fs::path& file) { return framesIn(file) == frames; }, counts);
    for (const auto& entry : fs::directory_iterator(documents))
        counts.debris += entry.path().filename() == "video.mp4" ? 0 : 1;
    report("the editor's export", counts);
    EXPECT_EQ(counts.corrupt, 0);
    EXPECT_EQ(counts.debris, 0);
    EXPECT_GT(counts.complete, 0) << "no export ever completed: the kills came too early to test anything";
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

TEST_F(CrashPoints, TheEditorsExport)
{
    const fs::path recording = fs::path(host("/var/mobile/Containers/Data/Application/Photos/tmp")) / "recording.mov";
    writeFile(recording, testMovie({ 160, 120, 6, 30, false }));
    exportPath(m_root, recording, 6, 0.6, random);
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
