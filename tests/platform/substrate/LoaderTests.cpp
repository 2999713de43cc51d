// The substrate's loader: which libraries of the device folder a process gets, by filter plist.
#include <substrate/Substrate.h>

#include <Foundation/Device.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/PropertyListFiles.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The first field is the bundle identifier, the second the executable's path. The filter rows
// below name executables by the last path component, such as SpringBoard.
const substrate::Process photos { "com.apple.mobileslideshow", "/Applications/MobileSlideshow.app/MobileSlideshow" };
const substrate::Process springBoard { "com.apple.springboard", "/System/Library/CoreServices/SpringBoard.app/SpringBoard" };
// An empty identifier stands for a process without a bundle, so a Bundles list cannot match it.
const substrate::Process daemonProcess { "", "/usr/libexec/tavikd" };

// Wraps the given keys in the outer dictionary under "Filter", the shape the tests write beside a
// library.
PlistValue filterPlist(PlistDictionary filter)
{
    return PlistDictionary { { "Filter", PlistValue(std::move(filter)) } };
}

PlistValue list(std::initializer_list<const char*> items)
{
    PlistArray array;
    for (auto item : items)
        array.emplace_back(item);
    return array;
}

// Each test gets its own device root with an empty library folder, so the loader sees just what
// that test installs.
class LoaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep test processes running at the same time apart;
        // the removal below clears what an earlier run with the same id may have left.
        m_root = fs::temp_directory_path() / ("substrate-" + std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        // The root has to be set before the folder is made, because kFolder is a device path that
        // is resolved under it.
        ASSERT_TRUE(Device::setRoot(m_root.string()));
        ASSERT_TRUE(NSFileManager::defaultManager()->createDirectoryAtPath(kFolder, true, nullptr, nullptr));
    }
    void TearDown() override { fs::remove_all(m_root); }

    // A copy of the probe library (a new file, so the dynamic loader sees a new library).
    void install(const std::string& name, std::optional<PlistValue> plist)
    {
        auto host = Device::hostPath(std::string(kFolder) + "/" + name + ".dylib");
        ASSERT_TRUE(host);
        // copy_file throws if the target exists, so a name can be installed once per test.
        fs::copy_file(SUBSTRATE_PROBE, *host);
        // With nullopt the library stands alone, without a plist.
        if (plist) {
            ASSERT_TRUE(PlistFile::write(*plist, std::string(kFolder) + "/" + name + ".plist", true, nullptr));
        }
    }

    // The probe's constructor raises this variable in the process environment at each load. It is
    // not reset between tests, so callers compare with a count taken beforehand.
    static int loads()
    {
        const char* count = std::getenv("SUBSTRATE_PROBE_LOADS");
        return count ? std::atoi(count) : 0;
    }

    static constexpr const char* kFolder = "/Library/MobileSubstrate/DynamicLibraries";
    fs::path m_root;
};

} // namespace

TEST(SubstrateFilter, MatchesByKindAndMode)
{
    using substrate::Filter;
    struct Row {
        const char* what;
        Filter filter;
        substrate::Process process;
        bool expected;
    };
    // The two leading flags say which kinds the filter has, the two lists hold their names, and
    // the last field is anyMode.
    Filter bundles { true, false, { "com.apple.mobileslideshow" }, {}, false };
    Filter executables { false, true, {}, { "SpringBoard" }, false };
    // Photos meets the bundle list but its executable is MobileSlideshow, so one of two kinds
    // matches: false by default, true with anyMode.
    Filter both { true, true, { "com.apple.mobileslideshow" }, { "SpringBoard" }, false };
    Filter bothAny = both;
    bothAny.anyMode = true;
    // The flag is set while the list is empty: a kind that is present but names nobody, unlike
    // Filter {}, which has no kind.
    Filter emptyBundles { true, false, {}, {}, false };
    const Row rows[] = {
        { "bundle listed", bundles, photos, true },
        { "bundle not listed", bundles, springBoard, false },
        { "a daemon has no bundle", bundles, daemonProcess, false },
        { "executable name listed", executables, springBoard, true },
        { "executable not listed", executables, photos, false },
        { "both kinds must match by default", both, photos, false },
        { "Mode Any: one kind is enough", bothAny, photos, true },
        { "Mode Any: the other kind", bothAny, springBoard, true },
        { "Mode Any: neither", bothAny, daemonProcess, false },
        { "an empty list matches nothing", emptyBundles, photos, false },
        { "no kind at all matches nothing", Filter {}, photos, false },
    };
    for (const auto& row : rows) {
        // Adds the row's description to a failure, which would otherwise show only the shared
        // line.
        SCOPED_TRACE(row.what);
        EXPECT_EQ(substrate::matches(row.filter, row.process), row.expected);
    }
}

TEST_F(LoaderTest, LoadsOnlyMatchingLibrariesInNameOrder)
{
    // B is installed before A, so the expected A, B order cannot come from the order of
    // installation.
    install("B-Photos", filterPlist({ { "Bundles", list({ "com.apple.mobileslideshow" }) } }));
    install("A-Also", filterPlist({ { "Executables", list({ "MobileSlideshow" }) } }));
    install("C-SpringBoard", filterPlist({ { "Bundles", list({ "com.apple.springboard" }) } }));
    install("D-NoPlist", std::nullopt);
    install("E-NoFilter", PlistValue(PlistDictionary { { "Other", PlistValue(true) } }));
    int before = loads();

    auto report = substrate::loadLibraries(photos);

    EXPECT_EQ(report.loaded, (std::vector<std::string> { "A-Also", "B-Photos" }));
    EXPECT_EQ(loads() - before, 2) << "each matching library's entry runs once";
    // A missing plist and one without a Filter key count as skipped, just like a filter that does
    // not match; none of them is an error.
    EXPECT_EQ(report.skipped, (std::vector<std::string> { "C-SpringBoard", "D-NoPlist", "E-NoFilter" }));
    EXPECT_TRUE(report.errors.empty());
}

TEST_F(LoaderTest, ADaemonGetsNothing)
{
    install("Tavik", filterPlist({ { "Bundles", list({ "com.apple.mobileslideshow" }) } }));
    int before = loads();
    auto report = substrate::loadLibraries(daemonProcess);
    EXPECT_TRUE(report.loaded.empty());
    EXPECT_EQ(loads(), before);
}

TEST_F(LoaderTest, BrokenFilesAreReportedNotLoaded)
{
    install("Good", filterPlist({ { "Bundles", list({ "com.apple.mobileslideshow" }) } }));
    // A corrupt plist beside a library.
    install("Corrupt", std::nullopt);
    auto corrupt = Device::hostPath(std::string(kFolder) + "/Corrupt.plist");
    ASSERT_TRUE(corrupt);
    { FILE* f = std::fopen(corrupt->c_str(), "w"); std::fputs("<?xml version=\"1.0\"?><plist><dict><key>Fil", f); std::fclose(f); }
    // A matching plist whose library is not a loadable object.
    auto bogus = Device::hostPath(std::string(kFolder) + "/Bogus.dylib");
    ASSERT_TRUE(bogus);
    { FILE* f = std::fopen(bogus->c_str(), "w"); std::fputs("not a library", f); std::fclose(f); }
    // This filter matches Photos, so the loader gets as far as opening the bogus library and the
    // failure comes from there.
    ASSERT_TRUE(PlistFile::write(filterPlist({ { "Bundles", list({ "com.apple.mobileslideshow" }) } }), std::string(kFolder) + "/Bogus.plist", true, nullptr));

    auto report = substrate::loadLibraries(photos);

    EXPECT_EQ(report.loaded, (std::vector<std::string> { "Good" }));
    // Fatal on a mismatch, since the next lines index both entries. Bogus comes first by name
    // although Corrupt was written earlier.
    ASSERT_EQ(report.errors.size(), 2u);
    EXPECT_NE(report.errors[0].find("Bogus"), std::string::npos);
    EXPECT_NE(report.errors[1].find("Corrupt"), std::string::npos);
}

TEST_F(LoaderTest, AMissingFolderLoadsNothing)
{
    // SetUp made this folder, so it is removed again to get a device without one.
    std::filesystem::remove_all(*Device::hostPath(kFolder));
    auto report = substrate::loadLibraries(photos);
    EXPECT_TRUE(report.loaded.empty());
    EXPECT_TRUE(report.errors.empty());
}
