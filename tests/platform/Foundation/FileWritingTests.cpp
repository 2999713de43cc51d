// Writes through Foundation: atomic replacement, and failures (full disk, a folder that cannot
// exist) that leave the old file intact and no temporary file behind.
#include <support/TemporaryDevice.h>

#include <Foundation/NSData.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/PropertyListFiles.h>

#include <cerrno>

namespace {

using FileWritingTests = TemporaryDevice;

// Writes and reads files through Foundation and checks that a failed write changes nothing on
// disk. Each test prepares a file with writeHost, makes a call that should succeed or fail, then
// compares contents with readHost. Where leftovers matter, hostEntries lists the folder, so a
// forgotten temporary file shows up as an extra name. Failures come from the diskFull fault, a
// file standing where a folder is needed, a missing folder or an existing target.
TEST_F(FileWritingTests, AtomicWriteReplacesTheFileWithoutLeftovers)
{
    writeHost("/var/mobile/Documents/a.txt", "old contents");
    ASSERT_TRUE(NSData::dataWithString("new")->writeToFile("/var/mobile/Documents/a.txt", true));
    EXPECT_EQ(readHost("/var/mobile/Documents/a.txt"), "new");
    EXPECT_EQ(hostEntries("/var/mobile/Documents"), std::vector<std::string> { "a.txt" });

    auto read = NSData::dataWithContentsOfURL(NSURL::fileURLWithPath("/var/mobile/Documents/a.txt"));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->isEqualToData(*NSData::dataWithString("new")));
}

TEST_F(FileWritingTests, DiskFullFailsEveryWriteAndKeepsTheOldFile)
{
    writeHost("/var/mobile/Documents/TavikSettings.plist", "old contents");
    Faults::set(Fault::diskFull, true);

    // Covers the atomic and the direct write. The zero is written 0UL because all elements of a
    // braced list in a range-for must have the same type.
    for (unsigned long options : { NSDataWritingAtomic, 0UL }) {
        SCOPED_TRACE(options);
        Ref<NSError> error;
        EXPECT_FALSE(NSData::dataWithString("new")->writeToFile("/var/mobile/Documents/TavikSettings.plist", options, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), NSCocoaErrorDomain);
        EXPECT_EQ(error->code(), NSFileWriteOutOfSpaceError);
        // The Cocoa error tells the caller what failed and wraps the POSIX error that caused it,
        // here ENOSPC. The lines below dereference it, hence the ASSERT.
        ASSERT_TRUE(error->underlyingError());
        EXPECT_EQ(error->underlyingError()->domain(), NSPOSIXErrorDomain);
        EXPECT_EQ(error->underlyingError()->code(), ENOSPC);
        // This holds for the direct write too, so the failure has to come before the old file is
        // truncated.
        EXPECT_EQ(readHost("/var/mobile/Documents/TavikSettings.plist"), "old contents");
        EXPECT_EQ(hostEntries("/var/mobile/Documents"), std::vector<std::string> { "TavikSettings.plist" });
    }
    // The property list writer, the copy and the folder creation go through other calls but must
    // respect the same fault.
    EXPECT_FALSE(NSDictionary::writeToFile(PlistDictionary { { "k", 1 } }, "/var/mobile/Documents/TavikSettings.plist", true));
    auto fm = NSFileManager::defaultManager();
    EXPECT_FALSE(fm->copyItemAtPath("/var/mobile/Documents/TavikSettings.plist", "/var/mobile/Documents/copy", nullptr));
    EXPECT_FALSE(fm->createDirectoryAtPath("/var/mobile/new", true, nullptr, nullptr));
    EXPECT_EQ(hostEntries("/var/mobile/Documents"), std::vector<std::string> { "TavikSettings.plist" });

    // Removing still works on a full disk; writing works again once the fault is off.
    EXPECT_TRUE(fm->removeItemAtPath("/var/mobile/Documents/TavikSettings.plist", nullptr));
    Faults::set(Fault::diskFull, false);
    EXPECT_TRUE(NSData::dataWithString("new")->writeToFile("/var/mobile/Documents/TavikSettings.plist", true));
}

TEST_F(FileWritingTests, AFolderThatCannotExistFailsWithoutCreatingAnything)
{
    // Tests may run as root, where permissions do not stop a write; a regular file standing
    // where the folder should be does.
    writeHost("/var/mobile/blocker", "I am a file");
    Ref<NSError> error;
    EXPECT_FALSE(NSData::dataWithString("x")->writeToFile("/var/mobile/blocker/file.plist", NSDataWritingAtomic, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFileWriteUnknownError); // ENOTDIR has no more specific code
    EXPECT_EQ(error->underlyingError()->code(), ENOTDIR);
    EXPECT_EQ(readHost("/var/mobile/blocker"), "I am a file");
    // One entry means that neither the target nor a temporary file was created beside the blocker.
    EXPECT_EQ(hostEntries("/var/mobile"), std::vector<std::string> { "blocker" });

    error = nullptr;
    // Writing does not create missing parent folders. A missing parent has its own code, unlike
    // the parent above that exists but is a file.
    EXPECT_FALSE(NSData::dataWithString("x")->writeToFile("/var/missing/file", NSDataWritingAtomic, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFileNoSuchFileError);
}

TEST_F(FileWritingTests, WithoutOverwritingRefusesAnExistingFile)
{
    writeHost("/a/keep", "kept");
    Ref<NSError> error;
    // The two options combine. An atomic write usually ends in a rename, which replaces an
    // existing target silently, so refusing to overwrite needs its own check in this mode.
    EXPECT_FALSE(NSData::dataWithString("x")->writeToFile("/a/keep", NSDataWritingWithoutOverwriting | NSDataWritingAtomic, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFileWriteFileExistsError);
    EXPECT_EQ(readHost("/a/keep"), "kept");
}

TEST_F(FileWritingTests, ReadingFailuresAreErrors)
{
    // The file inside is there only to make /a/folder exist as a folder.
    writeHost("/a/folder/.keep", "");
    struct Case {
        const char* path;
        long code;
    };
    // A folder exists but cannot be read as data, so it gets the general read error and not the
    // one for a missing file.
    for (auto c : { Case { "/a/missing", NSFileReadNoSuchFileError }, Case { "/a/folder", NSFileReadUnknownError } }) {
        SCOPED_TRACE(c.path);
        Ref<NSError> error;
        EXPECT_FALSE(NSData::dataWithContentsOfFile(c.path, 0, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), c.code);
        EXPECT_NE(error->localizedDescription().find(c.path), std::string::npos);
    }
    // An https URL does not name a file, so no data comes back.
    EXPECT_FALSE(NSData::dataWithContentsOfURL(NSURL::URLWithString("https://example.com/x")));
}

} // namespace
