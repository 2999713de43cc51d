// Movies stay inside the device: reads and writes through links out of the root, or through a
// folder swapped for such a link while an export runs, touch nothing outside; a FIFO in place of
// a movie is refused at once; a movie that claims to last for weeks is refused by name.
#include "../AVTestSupport.h"

#include <AVFoundation/AVAssetExportSession.h>
#include <AVFoundation/AVAssetImageGenerator.h>
#include <AVFoundation/AVError.h>
#include <AVFoundation/AVPlayerItem.h>
#include <AVFoundation/media/MovieFile.h>

#include <atomic>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace {

namespace fs = std::filesystem;
using avtest::Outcome;

class ConfinedMovieTest : public avtest::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        avtest::writeMovie(host("/var/mobile/Movies/clip.mov"), { .frames = 3, .audio = false });
        // The same movie outside the device, where nothing may reach it.
        fs::copy_file(host("/var/mobile/Movies/clip.mov"), outside.path() / "clip.mov");
    }

    std::vector<std::string> outsideEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(outside.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static Ref<AVAssetExportSession> exportTo(const std::string& source, const std::string& output)
    {
        auto exporter = AVAssetExportSession::exportSessionWithAsset(AVURLAsset::URLAssetWithURL(NSURL::fileURLWithPath(source)),
            AVAssetExportPresetHighestQuality);
        exporter->setOutputFileType(AVFileTypeQuickTimeMovie);
        exporter->setOutputURL(NSURL::fileURLWithPath(output));
        Outcome<bool> done;
        exporter->exportAsynchronouslyWithCompletionHandler([&] { done.set(true); });
        EXPECT_TRUE(done.wait(60));
        return exporter;
    }

    TemporaryFolder outside;
};

TEST_F(ConfinedMovieTest, LinksOutOfTheRootLeadNeitherReadsNorWritesOut)
{
    const std::string targets[] = {
        outside.path().string(),                                   // absolute host path: re-rooted on the device
        fs::relative(outside.path(), host("/var/mobile")).string(), // relative, climbing out of the root
    };
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        fs::remove_all(host("/var/mobile/Linked"));
        fs::create_directory_symlink(target, host("/var/mobile/Linked"));

        auto asset = AVURLAsset::URLAssetWithURL(NSURL::fileURLWithPath("/var/mobile/Linked/clip.mov"));
        EXPECT_FALSE(asset->isPlayable()) << "the movie outside was read";
        EXPECT_TRUE(asset->tracks().empty());

        // An export into the linked folder, a recording's file and an export of the movie out there.
        auto exporter = exportTo("/var/mobile/Movies/clip.mov", "/var/mobile/Linked/video.mp4");
        EXPECT_EQ(exporter->status(), AVAssetExportSessionStatus::failed);
        EXPECT_FALSE(media::MovieFile::writeDevice("/var/mobile/Linked/recording.mov").ok());
        EXPECT_EQ(exportTo("/var/mobile/Linked/clip.mov", "/var/mobile/Movies/copy.mov")->status(), AVAssetExportSessionStatus::failed);
        EXPECT_FALSE(fs::exists(host("/var/mobile/Movies/copy.mov")));
        EXPECT_EQ(outsideEntries(), std::vector<std::string> { "clip.mov" }) << "written outside the device";
    }

    // A link to the file itself, by its host path: read as a device path, where nothing is.
    fs::create_symlink(outside.path() / "clip.mov", host("/var/mobile/Movies/link.mov"));
    EXPECT_FALSE(AVURLAsset::URLAssetWithURL(NSURL::fileURLWithPath("/var/mobile/Movies/link.mov"))->isPlayable());
    // A link inside the device is followed as the device reads it.
    fs::create_symlink("/var/mobile/Movies/clip.mov", host("/var/mobile/Movies/inside.mov"));
    EXPECT_TRUE(AVURLAsset::URLAssetWithURL(NSURL::fileURLWithPath("/var/mobile/Movies/inside.mov"))->isPlayable());
}

TEST_F(ConfinedMovieTest, AFolderSwappedForALinkDuringExportsKeepsEveryMovieInside)
{
    fs::create_directories(host("/var/mobile/Documents"));
    std::atomic<bool> stop { false };
    std::thread swapper([&] {
        // Documents flips between a folder and a link out of the root.
        const fs::path documents = host("/var/mobile/Documents");
        const fs::path link = host("/var/mobile/Link");
        const fs::path parked = host("/var/mobile/Parked");
        fs::create_directory_symlink(outside.path(), link);
        while (!stop) {
            ::rename(documents.c_str(), parked.c_str());
            ::rename(link.c_str(), documents.c_str());
            ::rename(documents.c_str(), link.c_str());
            ::rename(parked.c_str(), documents.c_str());
        }
    });
    int completed = 0;
    for (int i = 0; i < 12; ++i) {
        const std::string output = "/var/mobile/Documents/video" + std::to_string(i) + ".mov";
        completed += exportTo("/var/mobile/Movies/clip.mov", output)->status() == AVAssetExportSessionStatus::completed;
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(outsideEntries(), std::vector<std::string> { "clip.mov" }) << "a movie or its temporary file was written outside the device";
    std::printf("%d of 12 exports completed while the folder was swapped\n", completed);
}

TEST_F(ConfinedMovieTest, AFIFOInPlaceOfAMovieIsRefusedAtOnce)
{
    ASSERT_EQ(::mkfifo(host("/var/mobile/Movies/fifo.mov").c_str(), 0644), 0);
    // Each of these would wait for a writer forever if the FIFO were opened for reading.
    auto asset = AVURLAsset::URLAssetWithURL(NSURL::fileURLWithPath("/var/mobile/Movies/fifo.mov"));
    EXPECT_FALSE(asset->isPlayable());
    ASSERT_TRUE(asset->openError());
    EXPECT_NE(asset->openError()->message.find("/var/mobile/Movies/fifo.mov"), std::string::npos) << asset->openError()->message;
    EXPECT_NE(asset->openError()->message.find("not a regular file"), std::string::npos) << asset->openError()->message;

    auto item = AVPlayerItem::playerItemWithAsset(asset);
    item->prepare(); // as a player does when it takes the item
    EXPECT_EQ(item->status(), AVPlayerItemStatus::failed);
    ASSERT_TRUE(item->error());
    const auto* reason = item->error()->userInfo().count(NSLocalizedFailureReasonErrorKey) ? item->error()->userInfo().at(NSLocalizedFailureReasonErrorKey).asString() : nullptr;
    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find("/var/mobile/Movies/fifo.mov"), std::string::npos) << *reason;

    Ref<NSError> error;
    EXPECT_FALSE(AVAssetImageGenerator::assetImageGeneratorWithAsset(asset)->copyCGImageAtTime(kCMTimeZero, nullptr, &error));
    EXPECT_TRUE(error);
    EXPECT_EQ(exportTo("/var/mobile/Movies/fifo.mov", "/var/mobile/Movies/out.mov")->status(), AVAssetExportSessionStatus::failed);
    // A FIFO where a recording goes is not written into either.
    EXPECT_FALSE(media::MovieFile::writeDevice("/var/mobile/Movies/fifo.mov").ok());
    EXPECT_TRUE(fs::is_fifo(host("/var/mobile/Movies/fifo.mov")));
}

// The movie header's duration (version 0: after version and flags, creation and modification
// times and the time scale) set to its largest value: weeks at any time scale a camera uses.
void claimAbsurdDuration(const fs::path& file)
{
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), {});
    const auto at = bytes.find("mvhd");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes[at + 4], 0) << "a version 0 header";
    f.seekp(std::streamoff(at + 4 + 4 + 4 + 4 + 4));
    f.write("\xff\xff\xff\xff", 4);
}

TEST_F(ConfinedMovieTest, AMovieClaimingAnAbsurdDurationIsRefusedByName)
{
    fs::copy_file(host("/var/mobile/Movies/clip.mov"), host("/var/mobile/Movies/forged.mov"));
    claimAbsurdDuration(host("/var/mobile/Movies/forged.mov"));

    auto asset = AVURLAsset::URLAssetWithURL(NSURL::fileURLWithPath("/var/mobile/Movies/forged.mov"));
    EXPECT_FALSE(asset->isPlayable());
    EXPECT_EQ(CMTimeGetSeconds(asset->duration()), 0) << "no duration is trusted from a refused movie";
    ASSERT_TRUE(asset->openError());
    EXPECT_EQ(asset->openError()->code, MediaErrorCode::TooLong);
    EXPECT_NE(asset->openError()->message.find("/var/mobile/Movies/forged.mov"), std::string::npos) << asset->openError()->message;
    auto item = AVPlayerItem::playerItemWithAsset(asset);
    item->prepare(); // as a player does when it takes the item
    EXPECT_EQ(item->status(), AVPlayerItemStatus::failed);
    EXPECT_EQ(exportTo("/var/mobile/Movies/forged.mov", "/var/mobile/Movies/out.mov")->status(), AVAssetExportSessionStatus::failed);
    EXPECT_FALSE(fs::exists(host("/var/mobile/Movies/out.mov")));

    // The honest original still plays.
    EXPECT_TRUE(AVURLAsset::URLAssetWithURL(NSURL::fileURLWithPath("/var/mobile/Movies/clip.mov"))->isPlayable());
}

} // namespace
