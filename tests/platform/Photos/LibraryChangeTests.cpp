// What a client learns of library changes: observers told after a commit, the inserted items of
// a fetch result, nothing for a fetch the change does not touch, and the smart albums with their
// counts and covers.
#include "DeviceFixture.h"

#include <Photos/PHAssetChangeRequest.h>
#include <Photos/Photos.h>

#include <Foundation/NSBundle.h>

namespace {

using namespace fixtures;

// Saves photos and movies through change blocks and checks what a client then sees: change
// notifications, fetch results, smart albums, and the access one bundle has. The fixture allows
// photo access before each test, and its save() turns the asynchronous performChanges into a
// blocking yes or no, so a test looks at the library only once the commit is over. Fetch results
// that are to be compared with a change have to be taken before it, because the change details are
// worked out against them.
constexpr char infoPlist[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>com.apple.mobileslideshow</string></dict></plist>
)";

class Recorder : public NSObject, public PHPhotoLibraryChangeObserver {
public:
    OBJC_CLASS(Recorder, NSObject)
    std::mutex lock;
    std::vector<Ref<PHChange>> changes;
    std::atomic<int> count { 0 };
    void photoLibraryDidChange(const Ref<PHChange>& change) override
    {
        std::lock_guard guard(lock);
        changes.push_back(change);
        // Raised after the change is stored, so a test that has read a count of 1 finds changes[0]
        // filled.
        ++count;
    }
};

class LibraryChangeTest : public DeviceTest {
public:
    void SetUp() override
    {
        DeviceTest::SetUp();
        allowPhotos();
    }
    bool save(const std::function<void()>& block)
    {
        Outcome<bool> done;
        PHPhotoLibrary::sharedPhotoLibrary()->performChanges(block, [&](bool success, const Ref<NSError>&) { done.set(success); });
        // False covers both a completion that never came and a change that failed; callers cannot
        // tell the two apart.
        return done.wait() && done.value();
    }
    // Static, so its name alone can be passed to save() as the change block, and it can also be
    // called several times inside a larger one.
    static void photo() { PHAssetChangeRequest::creationRequestForAssetFromImageData(encodedJPEG(8, 6)); }
};

} // namespace

TEST_F(LibraryChangeTest, ObserversLearnWhatWasInserted)
{
    ASSERT_TRUE(save(photo));
    // Both results are fetched before the observed change: this one stays untouched by it, the
    // next one grows.
    auto videos = PHAsset::fetchAssetsWithMediaType(PHAssetMediaType::Video, nullptr);
    auto everything = PHAsset::fetchAssetsWithOptions(nullptr);
    ASSERT_EQ(everything->count(), 1u);

    auto recorder = make<Recorder>();
    auto library = PHPhotoLibrary::sharedPhotoLibrary();
    library->registerChangeObserver(recorder);
    // If the second registration counted, the recorder would be told twice and the count below
    // would be 2.
    library->registerChangeObserver(recorder); // once is enough
    ASSERT_TRUE(save([] {
        photo();
        photo();
    }));
    ASSERT_EQ(recorder->count.load(), 1) << "told once per committed change, before its completion";

    auto details = recorder->changes[0]->changeDetailsForFetchResult(everything);
    ASSERT_TRUE(details);
    EXPECT_EQ(details->fetchResultBeforeChanges(), everything);
    EXPECT_EQ(details->fetchResultAfterChanges()->count(), 3u);
    // One photo sat at index 0 before, so the two new ones take 1 and 2 in the result of three.
    EXPECT_EQ(details->insertedIndexes(), (std::vector<std::size_t> { 1, 2 }));
    EXPECT_TRUE(details->removedIndexes().empty());
    ASSERT_EQ(details->insertedObjects().size(), 2u);
    // Inserted objects run in the same order as their indexes, so the second is the last asset of
    // the new result.
    EXPECT_EQ(details->insertedObjects()[1]->localIdentifier(), details->fetchResultAfterChanges()->lastObject()->localIdentifier());
    EXPECT_FALSE(recorder->changes[0]->changeDetailsForFetchResult(videos)) << "no video was added";
    EXPECT_FALSE(recorder->changes[0]->changeDetailsForFetchResult(make<PHFetchResult>())) << "a result without a query";

    // A failed change tells nobody; an unregistered or released observer hears nothing more.
    EXPECT_FALSE(save([] { PHAssetChangeRequest::creationRequestForAssetFromImageData({ 1, 2, 3 }); }));
    EXPECT_EQ(recorder->count.load(), 1);
    library->unregisterChangeObserver(recorder.get());
    ASSERT_TRUE(save(photo));
    EXPECT_EQ(recorder->count.load(), 1);
    auto released = make<Recorder>();
    library->registerChangeObserver(released);
    // Gives up the test's reference without unregistering; the next commit still has to succeed.
    released.reset();
    EXPECT_TRUE(save(photo));
}

TEST_F(LibraryChangeTest, SmartAlbumsCountTheirAssetsAndNameTheNewestAsCover)
{
    auto movie = place("/var/mobile/tmp/clip.mov", testMovie());
    // The movie is saved between two photos, so the newest asset overall is a photo and the cover
    // of Recents differs from that of Videos.
    ASSERT_TRUE(save(photo));
    ASSERT_TRUE(save([movie] { PHAssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(movie); }));
    ASSERT_TRUE(save(photo));

    auto albums = PHAssetCollection::fetchAssetCollectionsWithType(PHAssetCollectionType::smartAlbum, PHAssetCollectionSubtype::any, nullptr);
    ASSERT_EQ(albums.size(), 4u);
    std::vector<std::string> titles;
    std::vector<std::size_t> counts;
    for (const auto& album : albums) {
        titles.push_back(album->localizedTitle());
        counts.push_back(album->estimatedAssetCount());
        EXPECT_EQ(PHAsset::fetchAssetsInAssetCollection(album, nullptr)->count(), album->estimatedAssetCount());
    }
    EXPECT_EQ(titles, (std::vector<std::string> { "Recents", "Favorites", "Videos", "Screenshots" }));
    // Recents holds all three assets and Videos the one movie; an empty album is still listed,
    // with a count of 0.
    EXPECT_EQ(counts, (std::vector<std::size_t> { 3, 0, 1, 0 }));

    auto all = PHAsset::fetchAssetsWithOptions(nullptr);
    // An unsorted fetch puts the newest asset last, which makes it the expected cover.
    EXPECT_EQ(PHAsset::fetchKeyAssetsInAssetCollection(albums[0], nullptr)->firstObject()->localIdentifier(), all->lastObject()->localIdentifier());
    EXPECT_EQ(PHAsset::fetchKeyAssetsInAssetCollection(albums[2], nullptr)->firstObject()->mediaType(), PHAssetMediaType::Video);
    // An album without assets gives an empty result, not a null one.
    EXPECT_EQ(PHAsset::fetchKeyAssetsInAssetCollection(albums[1], nullptr)->count(), 0u);

    auto videosOnly = PHAssetCollection::fetchAssetCollectionsWithType(PHAssetCollectionType::smartAlbum,
        PHAssetCollectionSubtype::smartAlbumVideos, nullptr);
    ASSERT_EQ(videosOnly.size(), 1u);
    EXPECT_EQ(videosOnly[0]->localizedTitle(), "Videos");
    EXPECT_TRUE(PHAssetCollection::fetchAssetCollectionsWithType(PHAssetCollectionType::album, PHAssetCollectionSubtype::any, nullptr).empty());
}

TEST_F(LibraryChangeTest, ThePhotosAppReadsItsLibraryWithoutAsking)
{
    ASSERT_TRUE(save(photo));
    // The photo is saved while access is still allowed, so the zero that follows comes from the
    // refusal and not from an empty library.
    allowPhotos(PrivacyStore::Status::denied);
    EXPECT_EQ(PHAsset::fetchAssetsWithOptions(nullptr)->count(), 0u);
    auto bundle = host("/Applications/MobileSlideshow.app");
    std::filesystem::create_directories(bundle);
    // The end is moved back by one to leave out the literal's terminating NUL, which is not part
    // of the XML.
    writeFile(bundle / "Info.plist", Bytes(std::begin(infoPlist), std::end(infoPlist) - 1));
    // Takes the path as the device sees it, while the files were written under the host path. The
    // stored status is still denied; only the bundle has changed.
    NSBundle::setMainBundlePath("/Applications/MobileSlideshow.app");
    EXPECT_EQ(PHAsset::fetchAssetsWithOptions(nullptr)->count(), 1u);
    NSBundle::setMainBundlePath("");
}
