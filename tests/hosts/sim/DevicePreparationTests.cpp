/*
 * Checks how prepareDevice brings a device folder up to date from an image folder, and how
 * wipeDevice empties one. The fixture writes a two-file image into a temporary folder before each
 * test and leaves the device root uncreated, so the first call meets an empty device unless the
 * test puts something there. Later calls in a test run against what the earlier steps left, so the
 * order of those steps matters.
 */
#include <support/TemporaryFolder.h>

#include <DevicePreparation.h>

namespace {

namespace fs = std::filesystem;

struct DevicePreparationTests : testing::Test {
    TemporaryFolder folder;
    fs::path image() const { return folder.path() / "image"; }
    fs::path root() const { return folder.path() / "device"; }
    // The copy counts in the tests (2 at first, 1 after one change) rest on the image holding
    // exactly these two files.
    void SetUp() override
    {
        TemporaryFolder::write(image() / "Library/MobileSubstrate/DynamicLibraries/Tavik.dylib", "library v1");
        TemporaryFolder::write(image() / "Applications/MobileSlideshow.app/Info.plist", "info");
    }
};

TEST_F(DevicePreparationTests, AnEmptyDeviceGetsTheWholeImage)
{
    auto result = prepareDevice(image(), root());
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.wasEmpty);
    EXPECT_EQ(result.filesCopied, 2);
    EXPECT_EQ(TemporaryFolder::read(root() / "Library/MobileSubstrate/DynamicLibraries/Tavik.dylib"), "library v1");
    // Nothing changed: nothing is copied again.
    auto again = prepareDevice(image(), root());
    EXPECT_TRUE(again.ok);
    EXPECT_FALSE(again.wasEmpty);
    EXPECT_EQ(again.filesCopied, 0);
}

TEST_F(DevicePreparationTests, NewerDeliverablesReplaceOldOnesAndDeviceDataStays)
{
    ASSERT_TRUE(prepareDevice(image(), root()).ok);
    TemporaryFolder::write(root() / "var/mobile/Library/Preferences/com.quorvane.TavikPrefs.plist", "prefs");
    fs::path staged = image() / "Library/MobileSubstrate/DynamicLibraries/Tavik.dylib";
    TemporaryFolder::write(staged, "library v2");
    // The new text is as long as the old (10 characters), so size cannot reveal the change. Five
    // extra seconds make the image's file clearly newer even if both writes fall within one clock
    // tick.
    fs::last_write_time(staged, fs::last_write_time(staged) + std::chrono::seconds(5));

    auto result = prepareDevice(image(), root());
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.filesCopied, 1);
    EXPECT_EQ(TemporaryFolder::read(root() / "Library/MobileSubstrate/DynamicLibraries/Tavik.dylib"), "library v2");
    EXPECT_EQ(TemporaryFolder::read(root() / "var/mobile/Library/Preferences/com.quorvane.TavikPrefs.plist"), "prefs");

    // A file the device changed itself later than the image is left alone.
    fs::path info = root() / "Applications/MobileSlideshow.app/Info.plist";
    TemporaryFolder::write(info, "edited on the device");
    fs::last_write_time(info, fs::last_write_time(image() / "Applications/MobileSlideshow.app/Info.plist") + std::chrono::seconds(5));
    // Zero also covers the library: its copy must not count as older than the image's file, whose
    // time was moved ahead above.
    EXPECT_EQ(prepareDevice(image(), root()).filesCopied, 0);
    EXPECT_EQ(TemporaryFolder::read(info), "edited on the device");

    std::string error;
    // The root folder itself must survive the wipe, since is_empty throws for a path that does not
    // exist.
    ASSERT_TRUE(wipeDevice(root(), &error)) << error;
    EXPECT_TRUE(fs::is_empty(root()));
}

TEST_F(DevicePreparationTests, LinksOnTheDeviceNeverLeadTheCopyOutside)
{
    TemporaryFolder outside;
    // A folder on the way and a file at a target, both links out of the root.
    fs::create_directories(root() / "Library");
    fs::create_directory_symlink(outside.path(), root() / "Library/MobileSubstrate");
    fs::create_directories(root() / "Applications/MobileSlideshow.app");
    TemporaryFolder::write(outside.path() / "victim", "kept");
    fs::create_symlink(outside.path() / "victim", root() / "Applications/MobileSlideshow.app/Info.plist");

    // The folder link is read inside the root, where it leads nowhere: a clear error.
    auto result = prepareDevice(image(), root());
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("Library/MobileSubstrate"), std::string::npos) << result.error;
    // fs::remove deletes the link and not the folder it points to. The link at Info.plist stays,
    // so the next call has to put a regular file in its place without writing through to "victim".
    fs::remove(root() / "Library/MobileSubstrate");
    result = prepareDevice(image(), root());
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(TemporaryFolder::read(outside.path() / "victim"), "kept");
    std::vector<std::string> outsideEntries;
    for (const auto& entry : fs::recursive_directory_iterator(outside.path()))
        outsideEntries.push_back(entry.path().filename().string());
    EXPECT_EQ(outsideEntries, std::vector<std::string> { "victim" });
    EXPECT_EQ(TemporaryFolder::read(root() / "Applications/MobileSlideshow.app/Info.plist"), "info");
    EXPECT_FALSE(fs::is_symlink(root() / "Applications/MobileSlideshow.app/Info.plist"));
}

TEST_F(DevicePreparationTests, AMissingImageIsAnError)
{
    auto result = prepareDevice(folder.path() / "no-image", root());
    EXPECT_FALSE(result.ok);
    // The path given, "no-image", does not contain the word looked for, so the word has to come
    // from the message.
    EXPECT_NE(result.error.find("missing"), std::string::npos);
}

} // namespace
