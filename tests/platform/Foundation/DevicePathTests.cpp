// Device paths map into the device root and nothing - no "..", no link - can leave it.
#include <support/TemporaryDevice.h>

#include <Foundation/NSData.h>
#include <Foundation/NSFileManager.h>

#include <filesystem>
#include <optional>
#include <unistd.h>

namespace {

using DevicePathTests = TemporaryDevice;

// Checks the mapping between device paths and host paths in both directions. normalizePath works
// on the text alone, hostPath puts the result under the root and follows links, and devicePath
// turns a host path back. Tables pair an input with its expected result, where an empty optional
// means the path is refused. The last two tests check that file operations turn a refusal into an
// error, and that setRoot redirects later mappings.
TEST_F(DevicePathTests, LexicalNormalisationStaysInsideTheRoot)
{
    struct Case {
        const char* devicePath;
        std::optional<std::string> expected; // device path it normalises to; nothing = refused
        const char* why;
    };
    const Case cases[] = {
        { "/", "/", "the root itself" },
        { "/var/mobile/Documents", "/var/mobile/Documents", "plain path" },
        { "/var//mobile/./Documents/", "/var/mobile/Documents", "empty and '.' components, trailing slash" },
        { "/var/mobile/../LIY", "/var/LIY", "'..' inside the tree" },
        { "/var/..", "/", "'..' back to the root" },
        { "/..", std::nullopt, "'..' above the root" },
        { "/var/../../etc/passwd", std::nullopt, "climbs out in the middle" },
        { "/a/b/../../../x", std::nullopt, "one '..' too many" },
        { "var/mobile", std::nullopt, "relative path" },
        { "", std::nullopt, "empty path" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.devicePath) + " - " + c.why);
        EXPECT_EQ(Device::normalizePath(c.devicePath), c.expected);
        auto mapped = Device::hostPath(c.devicePath);
        if (c.expected) {
            // Must be an ASSERT: the next lines dereference the optional, which is undefined when
            // it is empty.
            ASSERT_TRUE(mapped);
            // The root is a special case because m_root + "/" would end in a slash: "/var/.." maps
            // to m_root itself, while "/var/mobile/../LIY" maps to m_root + "/var/LIY".
            EXPECT_EQ(*mapped, *c.expected == "/" ? m_root : m_root + *c.expected);
            EXPECT_EQ(Device::devicePath(*mapped), c.expected); // and back
        } else {
            EXPECT_FALSE(mapped);
        }
    }
}

TEST_F(DevicePathTests, HostPathsOutsideTheRootHaveNoDevicePath)
{
    EXPECT_FALSE(Device::devicePath("/etc/passwd"));
    EXPECT_FALSE(Device::devicePath(m_root + "-sibling/x")); // shares the prefix only
    // The text starts with the root, yet its ".." steps out, so comparing prefixes before
    // normalising would wrongly accept it.
    EXPECT_FALSE(Device::devicePath(m_root + "/../x"));
    EXPECT_EQ(Device::devicePath(m_root + "/var/./LIY"), "/var/LIY");
}

TEST_F(DevicePathTests, LinksAreFollowedAsTheDeviceSeesThem)
{
    std::filesystem::create_directories(host("/var/mobile/real"));
    std::filesystem::create_directories(host("/var/links"));
    // An absolute target is a device path: it lands inside the root, never on the host's /etc.
    ASSERT_EQ(symlink("/etc", host("/var/links/etc").c_str()), 0);
    ASSERT_EQ(symlink("../mobile/real", host("/var/links/relative").c_str()), 0);
    // The link sits two folders deep, so two of the four ".." reach the root and the other two go
    // above it.
    ASSERT_EQ(symlink("../../../../outside", host("/var/links/climb").c_str()), 0);
    // symlink does not check its target, so each half of the cycle can be made before the other
    // exists. Following them must end in a refusal, not an endless loop.
    ASSERT_EQ(symlink("loop2", host("/var/links/loop1").c_str()), 0);
    ASSERT_EQ(symlink("loop1", host("/var/links/loop2").c_str()), 0);

    struct Case {
        const char* devicePath;
        std::optional<std::string> expectedHostSuffix;
        const char* why;
    };
    const Case cases[] = {
        { "/var/links/etc/passwd", "/etc/passwd", "absolute target re-rooted" },
        { "/var/links/relative/file", "/var/mobile/real/file", "relative target from the link's folder" },
        { "/var/links/relative/../../links", "/var/links", "'..' is applied lexically, before links are read" },
        { "/var/links/climb", std::nullopt, "relative target climbing above the root" },
        { "/var/links/loop1", std::nullopt, "a cycle of links" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.devicePath) + " - " + c.why);
        auto mapped = Device::hostPath(c.devicePath);
        if (c.expectedHostSuffix) {
            ASSERT_TRUE(mapped);
            EXPECT_EQ(*mapped, m_root + *c.expectedHostSuffix);
        } else {
            EXPECT_FALSE(mapped);
        }
    }
}

TEST_F(DevicePathTests, FileOperationsRefuseEscapingPathsWithAnError)
{
    Ref<NSError> error;
    EXPECT_FALSE(NSData::dataWithString("x")->writeToFile("/../escaped", NSDataWritingAtomic, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFileWriteInvalidFileNameError);
    // Looks in the root's parent folder, where the file would land if the path were simply
    // appended to the root.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(m_root).parent_path() / "escaped"));

    // Cleared so that the check below cannot pass on the error left by the write.
    error = nullptr;
    EXPECT_FALSE(NSData::dataWithContentsOfFile("/../../etc/hostname", 0, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFileReadInvalidFileNameError);
    // The folder above the root does exist on the host, so answering true here would mean the
    // lookup had left the root.
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath("/.."));
}

TEST_F(DevicePathTests, SetRootCreatesTheFolderAndSwitchesMapping)
{
    auto before = Device::rootGeneration();
    // Neither folder of this path has been made by the test, so setRoot has to create the
    // intermediate one too.
    std::string other = m_root + "/nested/other-root";
    ASSERT_TRUE(Device::setRoot(other));
    EXPECT_GT(Device::rootGeneration(), before);
    EXPECT_TRUE(std::filesystem::is_directory(other));
    EXPECT_EQ(Device::hostPath("/var"), other + "/var");
    // A root under a regular file cannot be made.
    writeHost("/plain-file", "x");
    EXPECT_FALSE(Device::setRoot(host("/plain-file") + "/root"));
    // A failed setRoot changes nothing: the root from the earlier successful call stays in effect.
    EXPECT_EQ(Device::root(), other);
}

} // namespace
