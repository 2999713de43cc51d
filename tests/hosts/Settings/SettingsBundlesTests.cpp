// The Settings app's bundles: found through their loader entries, in name order, and opened by
// loading their library and making their principal class; what cannot be used is skipped or
// refused with one line.
#include "SettingsBundles.h"

#include <support/TemporaryDevice.h>

#include <Foundation/Log.h>
#include <UIKit/UIViewController.h>

#include <filesystem>

namespace {

// Wraps the fields in the dictionary under the "entry" key, where a loader entry keeps them. They
// are pasted in as XML without escaping, so callers pass complete key and value elements.
std::string entry(const std::string& fields)
{
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>entry</key><dict>" + fields + "</dict></dict></plist>";
}

// Bundles made this way differ only in their principal class. The executable "Lib" and the display
// name "Shown" are fixed, and the expected paths and labels below depend on them.
std::string info(const std::string& principal)
{
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>Lib</string>"
           "<key>CFBundleDisplayName</key><string>Shown</string><key>NSPrincipalClass</key><string>"
        + principal + "</string></dict></plist>";
}

struct SettingsBundlesTest : TemporaryDevice {
    // Tests compare exact line counts, so an extra line logged anywhere during the test makes them
    // fail.
    Log::Capture log;

    void SetUp() override
    {
        TemporaryDevice::SetUp();
        // Keeps the expected refusals out of the test output; the capture still receives them.
        Log::setStandardOutputEnabled(false);
    }
    void addEntry(const std::string& file, const std::string& contents)
    {
        writeHost(std::string(SettingsBundles::loaderFolder) + "/" + file, contents);
    }
    // Writes only the Info.plist and no library, so such a bundle can be listed but not opened.
    void addBundle(const std::string& name, const std::string& principal)
    {
        writeHost(std::string(SettingsBundles::folder) + "/" + name + ".bundle/Info.plist", info(principal));
    }
};

TEST_F(SettingsBundlesTest, EntriesAreListedInNameOrderAndBrokenOnesSkipped)
{
    // Beta is written before Alpha, so the expected order cannot come from the order of creation.
    addBundle("Beta", "BetaController");
    addBundle("Alpha", "AlphaController");
    addEntry("b.plist", entry("<key>bundle</key><string>Beta</string><key>icon</key><string>icon.png</string>"));
    addEntry("a.plist", entry("<key>bundle</key><string>Alpha</string><key>label</key><string>First</string>"));
    // Three ways to be left out: no bundle key, a bundle that is not there, and a name that climbs
    // out of the bundles folder.
    addEntry("c.plist", entry("<key>label</key><string>No bundle</string>"));
    addEntry("d.plist", entry("<key>bundle</key><string>Missing</string>"));
    addEntry("e.plist", entry("<key>bundle</key><string>../../etc</string>"));
    // Passed over without a line, which is why three lines are expected and not four.
    addEntry("notes.txt", "not an entry");

    auto bundles = SettingsBundles::installed();
    ASSERT_EQ(bundles.size(), 2u);
    EXPECT_EQ(bundles[0].name, "Alpha");
    EXPECT_EQ(bundles[0].label, "First");
    EXPECT_EQ(bundles[0].principalClass, "AlphaController");
    // The bundle's folder joined with its CFBundleExecutable. Listing does not need the file to
    // exist.
    EXPECT_EQ(bundles[0].executablePath, "/var/LIY/Quorvane/Preferences/Alpha.bundle/Lib");
    EXPECT_EQ(bundles[1].label, "Shown"); // no label: the bundle's display name
    EXPECT_EQ(bundles[1].iconPath, "/var/LIY/Quorvane/Preferences/Beta.bundle/icon.png");
    // One line for each entry left out.
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST_F(SettingsBundlesTest, ABundleWithoutItsLibraryOrPageClassOpensNothing)
{
    addBundle("Alpha", "AlphaController");
    addEntry("a.plist", entry("<key>bundle</key><string>Alpha</string>"));
    auto bundles = SettingsBundles::installed();
    ASSERT_EQ(bundles.size(), 1u);
    // The missing library is noticed only here, on opening; listing the bundle succeeded and
    // logged nothing.
    EXPECT_EQ(SettingsBundles::open(bundles[0]), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    // Searching backwards from position 0 can match only there, so a result of 0 means the line
    // starts with this text.
    EXPECT_EQ(log.lines()[0].rfind("[Settings]: cannot load", 0), 0u) << log.lines()[0];
}

#ifdef TAVIK_PREFS_LIBRARY
// Built only when the build defines the path of the real library.
TEST_F(SettingsBundlesTest, OpeningTheTavikBundleLoadsItsLibraryAndMakesItsHomePage)
{
    const std::string folder = std::string(SettingsBundles::folder) + "/TavikPrefs.bundle";
    writeHost(folder + "/Info.plist",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>TavikPrefs</string>"
        "<key>NSPrincipalClass</key><string>TVKHomeViewController</string></dict></plist>");
    // The name must match CFBundleExecutable above, or the loader would not find the library.
    std::filesystem::copy_file(TAVIK_PREFS_LIBRARY, host(folder + "/TavikPrefs"));
    addEntry("TavikPrefs.plist", entry("<key>bundle</key><string>TavikPrefs</string><key>label</key><string>Tavik</string>"));
    // Loading the library registers the class, so this holds only if nothing earlier in the
    // process has loaded it.
    EXPECT_EQ(objc_getClass("TVKHomeViewController"), nullptr); // not before the bundle is loaded

    auto bundles = SettingsBundles::installed();
    ASSERT_EQ(bundles.size(), 1u);
    auto page = SettingsBundles::open(bundles[0]);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->className(), "TVKHomeViewController");
    EXPECT_TRUE(class_isSubclassOf(page->objcClass(), objc_getClass("QVPaidPrefsHomeViewController")));
    EXPECT_TRUE(log.lines().empty());
}
#endif

} // namespace
