// The library engine: a change is one transaction over the index and the files; a failed
// change leaves no row and no file behind; numbers are never handed out twice; a damaged index
// and paths outside the device are refused without harm.
#include "MovieFixture.h"

#include <Photos/store/PhotoStore.h>

#include <gtest/gtest.h>

#include <Photos/store/Identifier.h>

#include <atomic>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace fixtures;
using photos::AssetCreation;
using photos::MediaKind;
using photos::PhotoStore;
using photos::StoreErrorCode;
namespace fs = std::filesystem;

// The store is opened by each test rather than in SetUp, so a test can first put debris, links or
// a broken index into the device folder, or close the store and open it again on the same files.
class PhotoStoreTest : public testing::Test {
public:
    // Worked out from m_device at each call, so after resetDevice the path helpers point into the
    // new folder; a path kept from before still names the old one.
    fs::path root() const { return m_device->path(); }
    // Starts over on an empty device.
    void resetDevice() { m_device = std::make_unique<TemporaryFolder>(); }
    fs::path media() const { return root() / "var/mobile/Media/DCIM/100APPLE"; }
    fs::path index() const { return root() / "var/mobile/Media/PhotoData/Photos.sqlite"; }

    // Gives null when opening fails: the EXPECT only records the failure and the function goes on,
    // so a caller has to ASSERT the pointer before using it. The diskFull hook captures the
    // fixture, which therefore has to outlive the store's use.
    std::shared_ptr<PhotoStore> open()
    {
        PhotoStore::Options options;
        // Each written chunk uses up one unit of the remaining space; negative: unlimited.
        options.faults.diskFull = [this] { return m_chunksUntilFull >= 0 && m_chunksUntilFull-- == 0; };
        // A fixed clock lets the tests compare creation dates exactly.
        options.now = [] { return 1700000000.0; };
        auto store = PhotoStore::open(root(), options);
        EXPECT_TRUE(store.ok()) << (store.ok() ? "" : store.error().message);
        return store.ok() ? store.value() : nullptr;
    }

    // A source file inside the device, e.g. in an app's tmp folder.
    fs::path source(const std::string& name, const Bytes& bytes)
    {
        const fs::path file = root() / "var/mobile/Containers/Data/Application/App/tmp" / name;
        writeFile(file, bytes);
        return file;
    }

    // Everything in the DCIM folder, temporary files included.
    std::vector<std::string> mediaFolder() const
    {
        std::vector<std::string> names;
        // The iterator throws when the folder is missing, so call this only once the folder has
        // been created. Its order is unspecified, hence the sort before the names are compared
        // with a literal list.
        for (const auto& entry : fs::directory_iterator(media()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Keeps the order assets() gives, unlike mediaFolder, so comparing with a list checks the
    // order of the rows as well as their names.
    std::vector<std::string> fileNames(PhotoStore& store)
    {
        auto assets = store.assets();
        EXPECT_TRUE(assets.ok());
        std::vector<std::string> names;
        // value() is read only on success; after a failed query, already recorded above, the
        // caller gets an empty list.
        for (const auto& a : assets.ok() ? assets.value() : std::vector<photos::AssetRecord> {})
            names.push_back(a.fileName);
        return names;
    }

    std::unique_ptr<TemporaryFolder> m_device = std::make_unique<TemporaryFolder>();
    // With 1, the first chunk sees 1 and leaves 0; the second sees 0, reports a full disk and
    // leaves -1, so later chunks pass again. The test for >= 0 comes first in the hook, so -1 is
    // not counted down further.
    std::atomic<int> m_chunksUntilFull { -1 };
};

using Names = std::vector<std::string>;

TEST_F(PhotoStoreTest, AddsImagesAndVideosAsNumberedFilesWithTheirMetadata)
{
    auto store = open();
    ASSERT_TRUE(store);
    const Bytes photo = encodedJPEG(4, 3);
    const MovieShape shape { .width = 64, .height = 48, .frames = 3, .quarterTurn = true };
    const Bytes clip = testMovie(shape);
    const fs::path photoFile = source("photo.jpeg", photo);

    auto first = store->perform({ AssetCreation { MediaKind::image, photoFile } });
    ASSERT_TRUE(first.ok()) << first.error().message;
    auto second = store->perform({ AssetCreation { MediaKind::video, clip, "", 1600000000.0 } });
    ASSERT_TRUE(second.ok()) << second.error().message;

    ASSERT_EQ(first.value().size(), 1u);
    const auto& image = first.value()[0];
    // The source was called photo.jpeg: neither its name nor the spelling of its extension is
    // carried over.
    EXPECT_EQ(image.fileName, "IMG_0001.JPG");
    EXPECT_EQ(image.kind, MediaKind::image);
    EXPECT_EQ(image.pixelWidth, 4);
    EXPECT_EQ(image.pixelHeight, 3);
    EXPECT_EQ(image.creationDate, 1700000000.0) << "the time of the change";
    EXPECT_EQ(image.addedOrder, 1);
    // The device path leaves out the host folder that root() puts in front.
    EXPECT_EQ(PhotoStore::deviceFile(image), "/var/mobile/Media/DCIM/100APPLE/IMG_0001.JPG");
    EXPECT_NE(image.localIdentifier.find("/L0/001"), std::string::npos);

    const auto& video = second.value()[0];
    // Images and videos draw on one counter, so the first video gets number 2.
    EXPECT_EQ(video.fileName, "IMG_0002.MOV");
    EXPECT_EQ(std::pair(video.pixelWidth, video.pixelHeight), shownSize(shape));
    // Three frames at 30 a second make 0.1 s; the tolerance is one frame.
    EXPECT_NEAR(video.duration, 3.0 / 30, 1.0 / 30);
    EXPECT_EQ(video.creationDate, 1600000000.0) << "a creation date given with the request";
    EXPECT_NE(video.localIdentifier, image.localIdentifier);

    // Compared byte for byte, so storing must not re-encode the media or rewrite their metadata.
    EXPECT_EQ(readFile(media() / "IMG_0001.JPG"), photo);
    EXPECT_EQ(readFile(media() / "IMG_0002.MOV"), clip);
    EXPECT_TRUE(fs::exists(photoFile)) << "the source is copied, not moved";
    EXPECT_EQ(mediaFolder(), (Names { "IMG_0001.JPG", "IMG_0002.MOV" })) << "no temporary file is left";

    // The index outlives the store; a kind filter applies.
    store.reset();
    // The only reference to the first store has been dropped, so what follows is read back from
    // disk.
    auto reopened = open();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(fileNames(*reopened), (Names { "IMG_0001.JPG", "IMG_0002.MOV" }));
    auto videos = reopened->assets(MediaKind::video);
    ASSERT_TRUE(videos.ok());
    ASSERT_EQ(videos.value().size(), 1u);
    EXPECT_EQ(videos.value()[0].localIdentifier, video.localIdentifier);
    EXPECT_DOUBLE_EQ(videos.value()[0].duration, video.duration);
}

TEST_F(PhotoStoreTest, AChangeWithSeveralAssetsCommitsThemTogether)
{
    auto store = open();
    ASSERT_TRUE(store);
    auto done = store->perform({ { MediaKind::image, encodedPNG(2, 2) }, { MediaKind::video, testMovie() }, { MediaKind::image, encodedJPEG(4, 3, CGImagePropertyOrientation::Right) } });
    ASSERT_TRUE(done.ok()) << done.error().message;
    EXPECT_EQ(fileNames(*store), (Names { "IMG_0001.PNG", "IMG_0002.MOV", "IMG_0003.JPG" }));
    // The picture is coded 4 by 3 but tagged with a quarter turn, so it shows as 3 by 4 and the
    // recorded width is 3.
    EXPECT_EQ(done.value()[2].pixelWidth, 3) << "stored as displayed";
    EXPECT_TRUE(store->perform({}).ok()) << "an empty change is not an error";
    EXPECT_EQ(fileNames(*store).size(), 3u);
}

// Each failing change holds a good image first, so the test also sees that files the change
// already wrote are removed again.
TEST_F(PhotoStoreTest, AFailedChangeLeavesNoRowAndNoFile)
{
    // The request is made by a function because some sources are files that must be created in the
    // current device; one built together with the table would point into a folder that resetDevice
    // throws away.
    struct Case {
        const char* name;
        std::function<AssetCreation(PhotoStoreTest&)> failing;
        StoreErrorCode code;
        bool diskFull = false;
    };
    const Case cases[] = {
        { "missing source file", [](PhotoStoreTest& t) { return AssetCreation { MediaKind::video, t.root() / "var/mobile/absent.mov" }; },
            StoreErrorCode::sourceMissing },
        { "a folder as source", [](PhotoStoreTest& t) {
             // The folder exists and carries a movie's extension, which separates "cannot be read"
             // from "is not there" in the case above.
             fs::create_directories(t.root() / "var/mobile/folder.mov");
             return AssetCreation { MediaKind::video, t.root() / "var/mobile/folder.mov" }; },
            StoreErrorCode::sourceUnreadable },
        { "a text file as source", [](PhotoStoreTest& t) {
             Bytes text;
             append(text, std::string("not a movie at all"));
             return AssetCreation { MediaKind::video, t.source("notes.mov", text) }; },
            StoreErrorCode::notMedia },
        { "empty bytes", [](PhotoStoreTest&) { return AssetCreation { MediaKind::image, Bytes {} }; }, StoreErrorCode::notMedia },
        { "a JPEG cut short: its header is fine, its picture is not", [](PhotoStoreTest&) {
             Bytes cut = encodedJPEG(64, 48);
             // Half the data still holds the header with its picture size, so a check of the
             // header alone would accept it; the refusal needs a look at the picture data.
             cut.resize(cut.size() / 2);
             return AssetCreation { MediaKind::image, cut }; },
            StoreErrorCode::notMedia },
        { "a movie offered as an image", [](PhotoStoreTest&) { return AssetCreation { MediaKind::image, testMovie() }; }, StoreErrorCode::wrongKind },
        { "the disk fills up after the first file", [](PhotoStoreTest&) { return AssetCreation { MediaKind::video, testMovie() }; },
            StoreErrorCode::diskFull, true },
        { "an SQLite constraint: a local identifier already in the library", [](PhotoStoreTest&) {
             // This is the identifier the loop gives to the kept image. The movie itself is valid,
             // so the failure has to come from the index and not from the media checks.
             return AssetCreation { MediaKind::video, testMovie(), "KEEP-0000/L0/001" }; },
            StoreErrorCode::database },
        { "a movie header with nothing playable behind it", [](PhotoStoreTest&) { return AssetCreation { MediaKind::video, movie() }; },
            StoreErrorCode::notMedia },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The store of the previous round is local to the loop body and already gone, so no folder
        // is removed under an open store.
        resetDevice();
        auto store = open();
        ASSERT_TRUE(store);
        // This image has to survive each case: undoing a failed change may touch only that
        // change's own rows and files.
        auto kept = store->perform({ { MediaKind::image, encodedJPEG(4, 3), "KEEP-0000/L0/001" } });
        ASSERT_TRUE(kept.ok());

        AssetCreation failing = c.failing(*this);
        // Armed only after the kept image is stored, since that write would use up the unit too.
        // The good image takes the count from 1 to 0, and the movie's first chunk then meets 0 and
        // fails.
        m_chunksUntilFull = c.diskFull ? 1 : -1; // room for the good image only
        auto result = store->perform({ { MediaKind::image, source("good.jpg", encodedJPEG(8, 6)) }, failing });
        m_chunksUntilFull = -1;

        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code, c.code) << result.error().message;
        EXPECT_FALSE(result.error().message.empty());
        // Rows and files are checked apart, because undoing only one of them would leave a row
        // without a file or a file without a row.
        EXPECT_EQ(fileNames(*store), (Names { "IMG_0001.JPG" }));
        EXPECT_EQ(mediaFolder(), (Names { "IMG_0001.JPG" }));
    }
}

TEST_F(PhotoStoreTest, NumberingContinuesAfterAFailedChange)
{
    auto store = open();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->perform({ { MediaKind::image, encodedJPEG(4, 3) } }).ok());
    m_chunksUntilFull = 1;
    // The image takes number 2 and the movie number 3 before the disk is reported full, and
    // neither is given back.
    ASSERT_FALSE(store->perform({ { MediaKind::image, encodedJPEG(4, 3) }, { MediaKind::video, testMovie() } }).ok());
    m_chunksUntilFull = -1;
    ASSERT_TRUE(store->perform({ { MediaKind::video, testMovie() } }).ok());
    EXPECT_EQ(fileNames(*store), (Names { "IMG_0001.JPG", "IMG_0004.MOV" })) << "numbers 2 and 3 were used up by the failed change";

    store.reset();
    auto reopened = open();
    ASSERT_TRUE(reopened);
    auto next = reopened->perform({ { MediaKind::image, encodedPNG(1, 1) } });
    ASSERT_TRUE(next.ok());
    EXPECT_EQ(next.value()[0].fileName, "IMG_0005.PNG") << "the counter is kept in the index";
    // File numbers and addedOrder run apart: the file is number 5, yet it is the third asset
    // committed, so the failed change took no place in the order.
    EXPECT_EQ(next.value()[0].addedOrder, 3);
}

TEST_F(PhotoStoreTest, NeverReplacesAFileAlreadyInTheMediaFolder)
{
    auto store = open();
    ASSERT_TRUE(store);
    const Bytes stray = encodedPNG(9, 9);
    // Written after the store is open, so the sweep at opening cannot adopt these files and the
    // change itself has to find the names taken.
    writeFile(media() / "IMG_0001.JPG", stray);
    writeFile(media() / "IMG_0007.MOV", stray);
    // The change moves past every name the folder holds instead of failing on it.
    auto result = store->perform({ { MediaKind::image, encodedJPEG(4, 3) } });
    ASSERT_TRUE(result.ok()) << result.error().message;
    // The highest number counts whatever the extension: IMG_0007.MOV pushes an image to 8 although
    // 2 to 6 are free.
    EXPECT_EQ(result.value()[0].fileName, "IMG_0008.JPG");
    EXPECT_EQ(readFile(media() / "IMG_0001.JPG"), stray);
    EXPECT_EQ(mediaFolder(), (Names { "IMG_0001.JPG", "IMG_0007.MOV", "IMG_0008.JPG" }));
}

TEST_F(PhotoStoreTest, ALostIndexDoesNotLoseTheNextCaptures)
{
    {
        // The inner scope closes the store before its index is deleted; otherwise an open
        // connection would still hold the deleted database.
        auto store = open();
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->perform({ { MediaKind::image, encodedJPEG(4, 3) }, { MediaKind::image, encodedJPEG(4, 3) } }).ok());
    }
    fs::remove(index());
    // SQLite's log and shared-memory files belong to the lost database and must not lie beside a
    // new one of the same name. Removing a file that is absent is no error here.
    fs::remove(index().string() + "-wal");
    fs::remove(index().string() + "-shm");
    // The files of the old index are adopted; four more shots make six photos, none lost.
    auto store = open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->lastSweep().filesAdopted, 2);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(store->perform({ { MediaKind::image, encodedJPEG(4, 3) } }).ok());
    EXPECT_EQ(fileNames(*store), (Names { "IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG", "IMG_0004.JPG", "IMG_0005.JPG", "IMG_0006.JPG" }));
}

TEST_F(PhotoStoreTest, OpeningSweepsDebrisOfInterruptedChanges)
{
    fs::create_directories(media());
    writeFile(media() / ".IMG_0003.partial", Bytes(100, 0x55)); // a writer killed mid-copy
    writeFile(media() / "IMG_0002.JPG", encodedJPEG(4, 3));       // killed between naming and commit
    writeFile(media() / "notes.txt", Bytes(5, 'x'));              // not the library's
    auto store = open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->lastSweep().partialsRemoved, 1);
    EXPECT_EQ(store->lastSweep().filesAdopted, 1);
    // A file that is neither a partial nor a numbered media file stays where it is and gets no
    // row.
    EXPECT_EQ(mediaFolder(), (Names { "IMG_0002.JPG", "notes.txt" }));
    EXPECT_EQ(fileNames(*store), (Names { "IMG_0002.JPG" }));
    auto next = store->perform({ { MediaKind::image, encodedJPEG(4, 3) } });
    ASSERT_TRUE(next.ok());
    // Counting goes on from the adopted number 2; the removed partial does not reserve its 3.
    EXPECT_EQ(next.value()[0].fileName, "IMG_0003.JPG");
}

TEST(LocalIdentifierTest, AForkedProcessMakesIdentifiersOfItsOwn)
{
    // Called before the fork so that any state the generator keeps is already set up and copied
    // into the child, the situation in which both could make the same identifiers.
    const std::string parentFirst = photos::makeLocalIdentifier();
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string id = photos::makeLocalIdentifier();
        (void)!::write(channel[1], id.data(), id.size());
        // _Exit skips exit handlers and the flushing of buffers copied from the parent, so the
        // child neither goes on with the test program nor prints the parent's pending output
        // again.
        std::_Exit(0);
    }
    ::close(channel[1]);
    char buffer[128] = {};
    // The parent has closed its own write end, so this returns 0 instead of waiting for ever if
    // the child ends without writing.
    const ssize_t n = ::read(channel[0], buffer, sizeof buffer - 1);
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    ASSERT_GT(n, 0);
    // The parent's next identifier has the same place in the sequence as the child's, so a copied
    // state would show here.
    EXPECT_NE(std::string(buffer, size_t(n)), photos::makeLocalIdentifier());
    EXPECT_NE(std::string(buffer, size_t(n)), parentFirst);
}

TEST_F(PhotoStoreTest, LibraryFoldersThatAreLinksOutOfTheRootKeepEveryWriteInside)
{
    TemporaryFolder elsewhere;
    for (const char* folder : { "var/mobile/Media", "var/mobile/Media/DCIM/100APPLE", "var/mobile/Media/PhotoData" }) {
        const fs::path path = root() / folder;
        // Each link is tried with an absolute and a relative target. The relative one is counted
        // from the link's parent folder, because that is where a link's target is resolved.
        for (const fs::path& target : { elsewhere.path(), fs::relative(elsewhere.path(), path.parent_path()) }) {
            SCOPED_TRACE(std::string(folder) + " -> " + target.string());
            // remove_all deletes a link itself and does not follow it, so files that had been
            // written into elsewhere would still be found.
            fs::remove_all(root() / "var");
            fs::create_directories(path.parent_path());
            fs::create_directory_symlink(target, path);
            if (auto store = PhotoStore::open(root()); store.ok())
                (void)store.value()->perform({ { MediaKind::image, encodedJPEG(4, 3) } });
            // The results of open and perform are not checked: refusing and staying inside the
            // root are both acceptable, as long as this folder remains empty.
            for (const auto& entry : fs::recursive_directory_iterator(elsewhere.path()))
                ADD_FAILURE() << "written outside the device: " << entry.path().lexically_relative(elsewhere.path());
        }
    }
}

TEST_F(PhotoStoreTest, RefusesSourcesOutsideTheDeviceRoot)
{
    TemporaryFolder elsewhere;
    writeFile(elsewhere.path() / "outside.jpg", encodedJPEG(4, 3));
    auto store = open();
    ASSERT_TRUE(store);
    fs::create_directories(root() / "var/mobile/Media");
    fs::create_symlink(elsewhere.path() / "outside.jpg", root() / "var/mobile/Media/link.jpg");

    // In the second case the three .. steps undo mobile, var and the root folder itself, then the
    // path goes down into the other temporary folder beside it.
    const std::pair<const char*, fs::path> cases[] = {
        { "a host path outside", elsewhere.path() / "outside.jpg" },
        { "climbing out with ..", root() / "var/mobile/../../.." / elsewhere.path().filename() / "outside.jpg" },
        { "a relative path", fs::path("outside.jpg") },
    };
    for (const auto& [name, path] : cases) {
        SCOPED_TRACE(name);
        // The valid image comes first, so a refusal of the second source must also keep the first
        // from being stored.
        auto result = store->perform({ { MediaKind::image, encodedJPEG(2, 2) }, { MediaKind::image, path } });
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code, StoreErrorCode::outsideRoot);
    }
    // A link is read as the device reads it: its host target names a device path, not there.
    auto linked = store->perform({ { MediaKind::image, encodedJPEG(2, 2) }, { MediaKind::image, root() / "var/mobile/Media/link.jpg" } });
    ASSERT_FALSE(linked.ok());
    EXPECT_EQ(linked.error().code, StoreErrorCode::sourceMissing);
    EXPECT_TRUE(mediaFolder().empty());
    // Unlike a change that fails while writing, these four were refused before any number was
    // taken.
    auto next = store->perform({ { MediaKind::image, encodedJPEG(2, 2) } });
    ASSERT_TRUE(next.ok());
    EXPECT_EQ(next.value()[0].fileName, "IMG_0001.JPG") << "a refused change used up no number";
}

TEST_F(PhotoStoreTest, ADamagedIndexIsAnErrorAndTheMediaStay)
{
    {
        // Leaving this scope closes the store, so nothing can write to the index after it is
        // overwritten.
        auto store = open();
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->perform({ { MediaKind::image, encodedJPEG(4, 3) } }).ok());
    }
    // Checkpointed and closed: overwrite the index with garbage.
    for (const char* sidecar : { "-wal", "-shm" })
        fs::remove(index().string() + sidecar);
    // One repeated byte cannot form the header SQLite expects at the start of a database file.
    Bytes garbage(4096, 0x5A);
    writeFile(index(), garbage);

    // Opened directly, because the fixture's open() would record the expected error as a test
    // failure.
    auto store = PhotoStore::open(root());
    ASSERT_FALSE(store.ok());
    EXPECT_EQ(store.error().code, StoreErrorCode::corruptIndex) << store.error().message;
    EXPECT_EQ(readFile(index()), garbage) << "the damaged index is left for repair";
    EXPECT_EQ(mediaFolder(), (Names { "IMG_0001.JPG" })) << "user media are never deleted";
}

} // namespace
