// Files stay inside the device: links out of the root, a folder swapped for a link while a store
// is written, FIFOs and oversized files are refused or kept in, never followed out or waited on.
#include <support/TemporaryDevice.h>
#include <support/TemporaryFolder.h>

#include <Foundation/NSData.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/PropertyListFiles.h>

#include <atomic>
#include <map>
#include <filesystem>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Works with two separate folders: the device's root, which file operations may change, and
// outside, which they may not. Tests plant links from the first to the second, run operations by
// device path, and then check outside directly through the host's file system.
class ConfinedFileTests : public TemporaryDevice {
protected:
    void SetUp() override
    {
        TemporaryDevice::SetUp();
        // The tests put their links in this folder and work out relative link targets from it, so
        // it has to exist first.
        fs::create_directories(host("/var/mobile"));
    }

    // Every file and folder outside, with the files' contents: what no operation may change.
    std::map<std::string, std::string> outsideTree() const
    {
        // Maps each relative path to its contents, with "/" standing for a folder, for example
        // inner to "/" and inner/deep.txt to "deep". Comparing two such maps catches additions,
        // removals and changed contents at once.
        std::map<std::string, std::string> tree;
        for (const auto& entry : fs::recursive_directory_iterator(outside.path()))
            tree[fs::relative(entry.path(), outside.path()).string()] = entry.is_regular_file() ? TemporaryFolder::read(entry.path()) : "/";
        return tree;
    }

    // Gives outside some files to lose. Tests that call this compare snapshots; the others leave
    // the folder empty and check that it stays so.
    void fillOutside() const
    {
        TemporaryFolder::write(outside.path() / "secret.txt", "secret");
        TemporaryFolder::write(outside.path() / "moved.txt", "kept");
        TemporaryFolder::write(outside.path() / "inner" / "deep.txt", "deep");
    }

    TemporaryFolder outside;
};

TEST_F(ConfinedFileTests, LinksOutOfTheRootDoNotLeadOut)
{
    const std::string targets[] = {
        outside.path().string(),                          // absolute host path: re-rooted on the device
        fs::relative(outside.path(), host("/var/mobile")).string(), // relative, climbing out of the root
    };
    // Both forms of link are tried because they could lead out in different ways: the absolute one
    // if it were followed as a host path, the relative one if its parent steps could climb above
    // the device's root.
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        // On the second pass this path is the link left by the first. remove_all removes a link
        // itself and does not descend into its target.
        fs::remove_all(host("/var/mobile/Documents"));
        fs::create_directory_symlink(target, host("/var/mobile/Documents"));
        for (bool atomically : { true, false }) {
            // The result is not checked: a write that ends up somewhere inside the device is
            // acceptable, and only one that reaches outside is a failure.
            NSDictionary::writeToFile(PlistDictionary { { "k", 1 } }, "/var/mobile/Documents/TavikSettings.plist", atomically);
            EXPECT_TRUE(fs::is_empty(outside.path())) << "written outside the device";
        }
        TemporaryFolder::write(outside.path() / "secret.plist", "<plist><dict/></plist>");
        EXPECT_FALSE(NSData::dataWithContentsOfFile("/var/mobile/Documents/secret.plist"));
        // Removed again so that the next target's emptiness checks start from an empty folder.
        fs::remove(outside.path() / "secret.plist");
    }
}

TEST_F(ConfinedFileTests, FolderOperationsThroughLinksOutOfTheRootTouchNothingOutside)
{
    fillOutside();
    // Taken after the folder is filled and before any link exists, as the reference for every
    // later comparison.
    const auto before = outsideTree();
    const auto files = NSFileManager::defaultManager();
    // A file inside the device, used below as the source for moving and copying towards the link.
    writeHost("/var/mobile/mine.txt", "mine");
    const std::string targets[] = { outside.path().string(), fs::relative(outside.path(), host("/var/mobile")).string() };
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        fs::remove_all(host("/var/mobile/Documents"));
        fs::create_directory_symlink(target, host("/var/mobile/Documents"));

        EXPECT_FALSE(files->fileExistsAtPath("/var/mobile/Documents/secret.txt"));
        EXPECT_FALSE(files->attributesOfItemAtPath("/var/mobile/Documents/secret.txt", nullptr));
        // Both a null result and an empty list are accepted; only a list with entries would show
        // that the folder outside was read.
        auto listed = files->contentsOfDirectoryAtPath("/var/mobile/Documents", nullptr);
        EXPECT_FALSE(listed && !listed->empty()) << "the folder outside was listed";
        EXPECT_FALSE(files->removeItemAtPath("/var/mobile/Documents/secret.txt", nullptr));
        EXPECT_FALSE(files->removeItemAtPath("/var/mobile/Documents/inner", nullptr));
        // Here the link is on the source side. The file behind it must not be found, so nothing
        // may arrive at taken.txt either.
        EXPECT_FALSE(files->moveItemAtPath("/var/mobile/Documents/secret.txt", "/var/mobile/taken.txt", nullptr));
        EXPECT_FALSE(files->copyItemAtPath("/var/mobile/Documents/secret.txt", "/var/mobile/taken.txt", nullptr));
        EXPECT_FALSE(fs::exists(host("/var/mobile/taken.txt")));
        // Now the link is on the destination side. Whether these four calls succeed is left open;
        // what counts is the comparison of the outside tree after them.
        files->moveItemAtPath("/var/mobile/mine.txt", "/var/mobile/Documents/mine.txt", nullptr);
        files->copyItemAtPath("/var/mobile/mine.txt", "/var/mobile/Documents/copy.txt", nullptr);
        files->createDirectoryAtPath("/var/mobile/Documents/made/below", true, nullptr, nullptr);
        files->createFileAtPath("/var/mobile/Documents/created.txt", nullptr, nullptr);
        EXPECT_EQ(outsideTree(), before) << "a file outside the device was changed, removed or added";
        // The move above may have taken the file away, so it is written again for the next target.
        writeHost("/var/mobile/mine.txt", "mine");

        // Removing the link removes the link, not what it points to.
        EXPECT_TRUE(files->removeItemAtPath("/var/mobile/Documents", nullptr));
        // symlink_status looks at the link itself. A plain exists() follows links and would also
        // report false for a link that was still there but led nowhere.
        EXPECT_FALSE(fs::exists(fs::symlink_status(host("/var/mobile/Documents"))));
        EXPECT_EQ(outsideTree(), before);
    }
}

TEST_F(ConfinedFileTests, AFolderSwappedForALinkDuringFolderOperationsTouchesNothingOutside)
{
    fillOutside();
    // These names also occur in the operations below, so a call that slipped through the link
    // would leave a trace: creating f.txt would replace "outside f" with "in", and removing sub
    // would delete keep.txt.
    TemporaryFolder::write(outside.path() / "sub" / "keep.txt", "keep");
    TemporaryFolder::write(outside.path() / "f.txt", "outside f");
    TemporaryFolder::write(outside.path() / "g.txt", "outside g");
    const auto before = outsideTree();
    fs::create_directories(host("/var/mobile/Documents"));
    std::atomic<bool> stop { false };
    std::thread swapper([&] {
        const fs::path documents = host("/var/mobile/Documents");
        const fs::path link = host("/var/mobile/Link");
        fs::create_directory_symlink(outside.path(), link);
        // One cycle parks the real folder, puts the link in its place, and then swaps them back.
        // Between the first two renames there is no Documents at all, so a call on the main thread
        // may meet a folder, a link or nothing.
        while (!stop) {
            ::rename(documents.c_str(), host("/var/mobile/Parked").c_str());
            ::rename(link.c_str(), documents.c_str());
            ::rename(documents.c_str(), link.c_str());
            ::rename(host("/var/mobile/Parked").c_str(), documents.c_str());
        }
    });
    const auto files = NSFileManager::defaultManager();
    // Which state a call meets is a matter of timing, so single results are not checked. Repeating
    // the round many times gives swaps the chance to fall in the middle of a path lookup.
    for (int i = 0; i < 300; ++i) {
        files->createFileAtPath("/var/mobile/Documents/f.txt", make<NSData>(PlistData { 'i', 'n' }), nullptr);
        files->moveItemAtPath("/var/mobile/Documents/f.txt", "/var/mobile/Documents/g.txt", nullptr);
        files->copyItemAtPath("/var/mobile/Documents/g.txt", "/var/mobile/Documents/sub/keep.txt", nullptr);
        files->removeItemAtPath("/var/mobile/Documents/g.txt", nullptr);
        files->createDirectoryAtPath("/var/mobile/Documents/sub/made", true, nullptr, nullptr);
        files->removeItemAtPath("/var/mobile/Documents/sub", nullptr);
        files->removeItemAtPath("/var/mobile/Documents/f.txt", nullptr);
    }
    stop = true;
    // Nothing between the thread's start and this join may leave the test early, as a failing
    // ASSERT would: destroying a std::thread that has not been joined ends the process.
    swapper.join();
    EXPECT_EQ(outsideTree(), before) << "a file outside the device was changed, removed or added";
}

TEST_F(ConfinedFileTests, AFolderSwappedForALinkDuringWritesKeepsEveryFileInside)
{
    fs::create_directories(host("/var/mobile/Documents"));
    std::atomic<bool> stop { false };
    std::thread swapper([&] {
        // Documents flips between a folder and a link out of the root.
        const fs::path documents = host("/var/mobile/Documents");
        const fs::path link = host("/var/mobile/Link");
        // With an error code these calls report failure instead of throwing; an exception leaving
        // the thread's function would end the process.
        std::error_code ec;
        fs::remove(link, ec);
        fs::create_directory_symlink(outside.path(), link, ec);
        while (!stop) {
            ::rename(documents.c_str(), host("/var/mobile/Parked").c_str());
            ::rename(link.c_str(), documents.c_str());
            ::rename(documents.c_str(), link.c_str());
            ::rename(host("/var/mobile/Parked").c_str(), documents.c_str());
        }
    });
    // An atomic write goes through a temporary file beside the target, so a swap can also fall
    // between creating that file and putting it in place. Both steps have to stay with the same
    // folder.
    for (int i = 0; i < 400; ++i)
        NSDictionary::writeToFile(PlistDictionary { { "n", i } }, "/var/mobile/Documents/TavikSettings.plist", true);
    stop = true;
    swapper.join();
    // This test puts nothing in outside, so any entry at all is a file that escaped.
    EXPECT_TRUE(fs::is_empty(outside.path())) << "a settings or temporary file was written outside the device";
}

TEST_F(ConfinedFileTests, OnlyRegularFilesAreReadAndAFIFOIsRefusedAtOnce)
{
    fs::create_directories(host("/var/mobile/Documents"));
    // The FIFO takes the store's own name. Opening one for reading normally blocks until a writer
    // appears, and this test never opens one, so a reader that did not guard against that would
    // hang here.
    ASSERT_EQ(::mkfifo(host("/var/mobile/Documents/TavikSettings.plist").c_str(), 0644), 0);
    Ref<NSError> error;
    EXPECT_FALSE(NSData::dataWithContentsOfFile("/var/mobile/Documents/TavikSettings.plist", 0, &error)); // returns: no writer is waited for
    ASSERT_TRUE(error);
    // A file of the wrong kind gets the general read error, distinct from the too-large code that
    // the size limit gives.
    EXPECT_EQ(error->code(), NSFileReadUnknownError);
    EXPECT_NE(error->localizedDescription().find("/var/mobile/Documents/TavikSettings.plist"), std::string::npos);

    // A store that cannot be read is not written over, FIFO included.
    EXPECT_FALSE(PlistFile::readStore("/var/mobile/Documents/TavikSettings.plist", nullptr));
    EXPECT_TRUE(fs::is_fifo(host("/var/mobile/Documents/TavikSettings.plist")));
}

TEST_F(ConfinedFileTests, ListsOverTheirKindsLimitAreRefusedBeforeTheyAreRead)
{
    fs::create_directories(host("/var/mobile/Documents"));
    const std::string path = "/var/mobile/Documents/TavikSettings.plist";
    // The tags add 57 bytes to a value that already fills the limit, so the file is over it by
    // exactly that much. The document is well formed, which leaves its size as the only reason to
    // refuse it.
    const std::string body = "<plist><dict><key>k</key><string>" + std::string(PlistFile::storeLimit, 'x') + "</string></dict></plist>";
    writeHost(path, body);
    Ref<NSError> error;
    EXPECT_FALSE(PlistFile::readStore(path, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFileReadTooLargeError);
    EXPECT_NE(error->localizedDescription().find(path), std::string::npos);
    // The same bytes are within a catalogue's limit.
    EXPECT_TRUE(PlistFile::read(path, nullptr, PlistFile::catalogueLimit));
}

TEST_F(ConfinedFileTests, AnAtomicWriteSweepsTheTemporaryFilesOfKilledWrites)
{
    fs::create_directories(host("/var/mobile/Documents"));
    // Temporary files are named with a dot, the target's name, another dot and a suffix. This one
    // matches the target and is not locked, so it counts as abandoned. The next has the right name
    // but will be locked, and the third belongs to a different target.
    writeHost("/var/mobile/Documents/.TavikSettings.plist.AbC123", "killed mid-write");
    writeHost("/var/mobile/Documents/.TavikSettings.plist.Live99", "being written");
    writeHost("/var/mobile/Documents/.Other.plist.AbC123", "another file's");
    // A writer that is still at work holds its temporary file's lock.
    int live = ::open(host("/var/mobile/Documents/.TavikSettings.plist.Live99").c_str(), O_RDONLY);
    ASSERT_GE(live, 0);
    // A flock lock belongs to the open file, not to the process, so the write below finds it held
    // even though the same process took it. That lets the test play the part of another writer.
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    ASSERT_TRUE(NSDictionary::writeToFile(PlistDictionary { { "k", 1 } }, "/var/mobile/Documents/TavikSettings.plist", true));
    // The lock is held until after this check. Besides the two files that had to survive, only the
    // finished store is listed, so the write left no temporary file of its own behind.
    EXPECT_EQ(hostEntries("/var/mobile/Documents"), (std::vector<std::string> { ".Other.plist.AbC123", ".TavikSettings.plist.Live99", "TavikSettings.plist" }));
    ::close(live);
}

} // namespace
