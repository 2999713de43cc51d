// The app container and the standard folders in it.
#include <support/TemporaryDevice.h>

#include <Foundation/NSFileManager.h>
#include <Foundation/NSSearchPaths.h>

#include <filesystem>

namespace {

using SearchPathTests = TemporaryDevice;

// Goes from the bundle's identifier to the home folder and from there to the folders and URLs
// built on it.
TEST_F(SearchPathTests, AnAppLivesInItsContainer)
{
    // The Info.plist is written before the bundle is chosen, because its identifier becomes the
    // last part of the container path.
    writeHost("/Applications/MobileSlideshow.app/Info.plist",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>com.apple.mobileslideshow</string></dict></plist>");
    NSBundle::setMainBundlePath("/Applications/MobileSlideshow.app");

    const std::string home = "/var/mobile/Containers/Data/Application/com.apple.mobileslideshow";
    EXPECT_EQ(NSHomeDirectory(), home);
    // Device paths are turned into host paths first, as the folders really lie under the fixture's
    // root.
    for (const char* folder : { "/Documents", "/tmp", "/Library/Caches", "/Library/Preferences" })
        EXPECT_TRUE(std::filesystem::is_directory(host(home + folder))) << folder; // made on demand

    EXPECT_EQ(NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true), std::vector<std::string> { home + "/Documents" });
    // With false as the last argument the tilde is left in place instead of being expanded to the
    // home.
    EXPECT_EQ(NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, false), std::vector<std::string> { "~/Documents" });
    // Two domains give two results, the user's first; the local one lies outside the container.
    EXPECT_EQ(NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask | NSLocalDomainMask, true),
        (std::vector<std::string> { home + "/Library/Caches", "/Library/Caches" }));
    // The system domain has no documents folder, which is an empty list and not an error.
    EXPECT_TRUE(NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSSystemDomainMask, true).empty());

    // Ends in a slash, unlike the other folder paths, so a file name can be appended directly.
    EXPECT_EQ(NSTemporaryDirectory(), home + "/tmp/");
    auto urls = NSFileManager::defaultManager()->URLsForDirectory(NSDocumentDirectory, NSUserDomainMask);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0]->absoluteString(), "file://" + home + "/Documents/");
    EXPECT_EQ(urls[0]->URLByAppendingPathComponent("video.mp4")->path(), home + "/Documents/video.mp4");
}

TEST_F(SearchPathTests, WithoutABundleIdentifierTheHomeIsShared)
{
    // A bare executable belongs to no bundle, so there is no identifier to name a container after.
    NSProcessInfo::processInfo()->setArguments({ "/usr/libexec/somed" });
    EXPECT_EQ(NSHomeDirectory(), "/var/mobile");
    EXPECT_TRUE(std::filesystem::is_directory(host("/var/mobile/Documents")));
}

TEST_F(SearchPathTests, ANewRootGetsItsOwnContainer)
{
    // Asked once before the root changes, so that a home remembered from the first root would show
    // up below.
    EXPECT_EQ(NSHomeDirectory(), "/var/mobile");
    std::string other = m_root + "/second";
    ASSERT_TRUE(Device::setRoot(other));
    // The device path is the same under both roots. The folder check after it is what shows that
    // the second root was set up as well, by this call.
    EXPECT_EQ(NSHomeDirectory(), "/var/mobile");
    EXPECT_TRUE(std::filesystem::is_directory(other + "/var/mobile/tmp"));
}

} // namespace
