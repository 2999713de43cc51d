// The file manager on device paths: folders, listing, copy, move, remove, attributes.
#include <support/TemporaryDevice.h>

#include <Foundation/NSFileManager.h>

#include <filesystem>
#include <unistd.h>

namespace {

using FileManagerTests = TemporaryDevice;

// Drives the file manager with device paths and checks the outcome on real files below the test
// root. Files are laid out with writeHost, the manager acts on them, and readHost or
// std::filesystem then confirms what is really there. Failures are checked through both the result
// and the error code, and several calls pass a null error because reporting it is optional. The
// full-disk cases depend on a global fault switch that has to be turned off again after use.
TEST_F(FileManagerTests, CreatesFoldersWithAndWithoutIntermediates)
{
    auto fm = NSFileManager::defaultManager();
    Ref<NSError> error;
    // Both /x and /x/y are missing, so creating z alone fails for want of a parent; the same call
    // with intermediates then makes all three.
    EXPECT_FALSE(fm->createDirectoryAtPath("/x/y/z", false, nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFileNoSuchFileError);

    EXPECT_TRUE(fm->createDirectoryAtPath("/x/y/z", true, nullptr, nullptr));
    EXPECT_TRUE(fm->createDirectoryAtPath("/x/y/z", true, nullptr, nullptr)); // existing: fine with intermediates
    error = nullptr;
    EXPECT_FALSE(fm->createDirectoryAtPath("/x/y/z", false, nullptr, &error)); // but not without
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFileWriteFileExistsError);

    bool isDirectory = false;
    EXPECT_TRUE(fm->fileExistsAtPath("/x/y/z", &isDirectory));
    EXPECT_TRUE(isDirectory);

    writeHost("/file", "f");
    // Intermediates fill in missing folders but never replace a regular file, whether it is the
    // parent or the target itself.
    EXPECT_FALSE(fm->createDirectoryAtPath("/file/sub", true, nullptr, nullptr)); // a file in the way
    EXPECT_FALSE(fm->createDirectoryAtPath("/file", true, nullptr, nullptr));
}

TEST_F(FileManagerTests, ListsCopiesMovesAndRemoves)
{
    auto fm = NSFileManager::defaultManager();
    writeHost("/src/b.txt", "bee");
    writeHost("/src/a.txt", "ay");
    writeHost("/src/sub/c.txt", "sea");

    // The result is sorted, although b.txt was written before a.txt, and holds direct children
    // only: "sub" is listed but not its c.txt.
    EXPECT_EQ(fm->contentsOfDirectoryAtPath("/src", nullptr), (std::vector<std::string> { "a.txt", "b.txt", "sub" }));
    EXPECT_FALSE(fm->contentsOfDirectoryAtPath("/nothing", nullptr));

    ASSERT_TRUE(fm->copyItemAtPath("/src", "/copy", nullptr));
    EXPECT_EQ(readHost("/copy/sub/c.txt"), "sea");
    Ref<NSError> error;
    // /copy/b.txt came from the folder copy above. It must still read "bee" afterwards, since a
    // copy does not overwrite.
    EXPECT_FALSE(fm->copyItemAtPath("/src/a.txt", "/copy/b.txt", &error)); // destination exists
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFileWriteFileExistsError);
    EXPECT_EQ(readHost("/copy/b.txt"), "bee");

    ASSERT_TRUE(fm->moveItemAtPath("/copy/a.txt", "/copy/moved.txt", nullptr));
    EXPECT_FALSE(fm->fileExistsAtPath("/copy/a.txt"));
    EXPECT_EQ(readHost("/copy/moved.txt"), "ay");
    EXPECT_FALSE(fm->moveItemAtPath("/copy/gone", "/copy/x", nullptr));

    ASSERT_TRUE(fm->removeItemAtURL(NSURL::fileURLWithPath("/copy"), nullptr));
    EXPECT_FALSE(fm->fileExistsAtPath("/copy"));
    error = nullptr;
    // Removing a missing item gives NSFileNoSuchFileError, whereas copying or moving a missing
    // source gives NSFileReadNoSuchFileError.
    EXPECT_FALSE(fm->removeItemAtPath("/copy", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFileNoSuchFileError);
    EXPECT_FALSE(fm->removeItemAtPath("/", nullptr)); // the device itself stays
    EXPECT_TRUE(std::filesystem::exists(host("/src/a.txt")));
}

// A copy and a move refuse the same three ways, before they touch anything.
TEST_F(FileManagerTests, CopyAndMoveRefuseAMissingSourceAnOccupiedDestinationAndAFullDisk)
{
    struct Row {
        const char* what;
        const char* source;
        const char* destination;
        bool diskFull;
        long code;
    } rows[] = {
        { "no source", "/none", "/b.txt", false, NSFileReadNoSuchFileError },
        { "the destination is taken", "/a.txt", "/taken", false, NSFileWriteFileExistsError },
        { "the disk is full", "/a.txt", "/b.txt", true, NSFileWriteOutOfSpaceError },
    };
    auto fm = NSFileManager::defaultManager();
    writeHost("/a.txt", "ay");
    writeHost("/taken", "kept");
    // Six runs, three rows each as copy and as move, share the same two files. That works only
    // because a refused operation leaves both as they were.
    for (const Row& row : rows) {
        for (bool move : { false, true }) {
            SCOPED_TRACE(std::string(row.what) + (move ? ", move" : ", copy"));
            Faults::set(Fault::diskFull, row.diskFull);
            Ref<NSError> error;
            EXPECT_FALSE(move ? fm->moveItemAtPath(row.source, row.destination, &error) : fm->copyItemAtPath(row.source, row.destination, &error));
            // Turned off before any check, because a failing ASSERT leaves the test at once and
            // would otherwise leave the fault on.
            Faults::set(Fault::diskFull, false);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), row.code);
            // A move that removed its source before finding the problem would show up here.
            EXPECT_EQ(readHost("/a.txt"), "ay");
            EXPECT_EQ(readHost("/taken"), "kept");
            EXPECT_FALSE(fm->fileExistsAtPath("/b.txt"));
        }
    }
}

TEST_F(FileManagerTests, RemovingALinkKeepsItsTarget)
{
    writeHost("/data/keep.txt", "kept");
    std::filesystem::create_directories(host("/links"));
    // The target is a device path, so the manager has to read it as /data under the root and not
    // as the host's own /data.
    ASSERT_EQ(symlink("/data", host("/links/data").c_str()), 0);
    auto fm = NSFileManager::defaultManager();
    EXPECT_EQ(fm->contentsOfDirectoryAtPath("/links/data", nullptr), std::vector<std::string> { "keep.txt" });
    ASSERT_TRUE(fm->removeItemAtPath("/links/data", nullptr));
    // symlink_status examines the link itself. A plain exists on the path would follow it to the
    // host's /data and could report nothing there even if the link had survived.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(host("/links/data"))));
    EXPECT_EQ(readHost("/data/keep.txt"), "kept");
}

TEST_F(FileManagerTests, AttributesGiveSizeAndModificationDate)
{
    auto before = NSDate::date();
    writeHost("/a/file.bin", std::string(1234, 'x'));
    auto attributes = NSFileManager::defaultManager()->attributesOfItemAtPath("/a/file.bin", nullptr);
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->fileSize, 1234u);
    EXPECT_EQ(attributes->fileType, NSFileAttributes::Type::regular);
    // Only closeness is required: a minute of slack absorbs coarse file timestamps and a slow run.
    EXPECT_NEAR(attributes->fileModificationDate.timeIntervalSinceReferenceDate, before.timeIntervalSinceReferenceDate, 60.0);
    auto folder = NSFileManager::defaultManager()->attributesOfItemAtPath("/a", nullptr);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->fileType, NSFileAttributes::Type::directory);

    Ref<NSError> error;
    EXPECT_FALSE(NSFileManager::defaultManager()->attributesOfItemAtPath("/a/none", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFileReadNoSuchFileError);
}

} // namespace
