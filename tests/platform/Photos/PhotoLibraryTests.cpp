// The Photos façade on a device: change blocks on a global queue with their completion off the
// main thread, fetches sorted by creation date, authorisation from the privacy store, failed
// changes that leave nothing behind, and the video hand-off of the image manager.
#include "DeviceFixture.h"

#include <Photos/PHImageManager.h>
#include <Photos/PhotoAlbumWriter.h>
#include <Photos/PhotoLibraryListing.h>
#include <Photos/Photos.h>

#include <AVFoundation/AVAsset.h>
#include <Foundation/Faults.h>

#include <set>

namespace {

using namespace fixtures;

// Runs the photo library end to end on a device root and looks at each result from several sides:
// fetches, the JSON listing and the files in the media folder. The fixture's change() sends a
// block through performChanges and waits for the completion, so the checks that follow see a
// finished change. Access comes from the privacy store, which therefore has to be set up before a
// change or a fetch. Tests that loop over cases begin each one with a fresh device, so that no
// asset or decision carries over, and simulated faults are cleared again once they have served.
struct ChangeOutcome {
    bool success = false;
    Ref<NSError> error;
};

class PhotoLibraryTest : public DeviceTest {
public:
    // Runs a change block and waits for its completion.
    ChangeOutcome change(PHPhotoLibrary::ChangeBlock block, bool* onMainThread = nullptr)
    {
        // The completion writes into this local by reference, so the wait has to come before the
        // value is read and the frame is left.
        Outcome<ChangeOutcome> outcome;
        PHPhotoLibrary::sharedPhotoLibrary()->performChanges(std::move(block),
            [&outcome](bool success, const Ref<NSError>& error) { outcome.set({ success, error }); });
        EXPECT_TRUE(outcome.wait()) << "the completion never ran";
        if (onMainThread)
            *onMainThread = outcome.ranOnMainThread();
        return outcome.value();
    }

    // A limit of 0 means no limit, so leaving it out returns all videos.
    Ref<PHFetchResult> videosByCreationDate(bool ascending, std::size_t limit = 0)
    {
        auto options = make<PHFetchOptions>();
        options->setSortDescriptors({ NSSortDescriptor::sortDescriptorWithKey("creationDate", ascending) });
        options->setFetchLimit(limit);
        return PHAsset::fetchAssetsWithMediaType(PHAssetMediaType::Video, options);
    }

    // Reads the library without going through a fetch, so it shows saved assets even where read
    // access is denied. A failure is recorded in the test and gives an empty string.
    std::string listing()
    {
        Ref<NSError> error;
        auto json = Photos::libraryListingJSON(&error);
        EXPECT_TRUE(json.has_value()) << (error ? error->localizedDescription() : "");
        return json.value_or("");
    }
};

TEST_F(PhotoLibraryTest, SavesAVideoAndFindsItAsTheNewestByCreationDate)
{
    allowPhotos();
    // Recorded as 64 by 48 and turned a quarter, so the library has to report 48 by 64.
    const MovieShape shape { .quarterTurn = true };
    auto older = place("/var/mobile/Containers/Data/Application/A/tmp/older.mov", testMovie());
    // The source is named .mp4 but holds QuickTime data; the library's copy is expected to end in
    // .MOV.
    auto newer = place("/var/mobile/Containers/Data/Application/A/Documents/video.mp4", testMovie(shape));
    std::string newerIdentifier;

    // Added first but created later, so creation date and added order disagree.
    bool onMain = true;
    auto first = change([&] {
        auto request = PHAssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(newer);
        request->setCreationDate(NSDate::dateWithTimeIntervalSince1970(2000));
        // The identifier can be read inside the block, before the asset is committed; it is kept
        // to compare with the fetched asset.
        newerIdentifier = request->placeholderForCreatedAsset()->localIdentifier();
    }, &onMain);
    // The message is evaluated only when the assertion fails, so a null error is not dereferenced
    // on success.
    ASSERT_TRUE(first.success) << first.error->localizedDescription();
    EXPECT_FALSE(first.error);
    EXPECT_FALSE(onMain) << "the completion runs on a global-queue thread, not the main thread";
    auto second = change([&] {
        PHAssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(older)->setCreationDate(NSDate::dateWithTimeIntervalSince1970(1000));
    });
    ASSERT_TRUE(second.success);

    auto ascending = videosByCreationDate(true);
    ASSERT_EQ(ascending->count(), 2u);
    auto newest = ascending->lastObject();
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->localIdentifier(), newerIdentifier) << "the placeholder names the created asset";
    EXPECT_EQ(newest->mediaType(), PHAssetMediaType::Video);
    EXPECT_EQ(newest->creationDate().timeIntervalSince1970(), 2000);
    EXPECT_EQ(std::pair(newest->pixelWidth(), newest->pixelHeight()), shownSize(shape));
    // Two frames at 30 per second last about 0.067 s; the tolerance is one frame.
    EXPECT_NEAR(newest->duration(), 2.0 / 30, 1.0 / 30);
    // File numbers follow the order of saving, not the creation date: the newer video was added
    // first and so has number 1.
    EXPECT_EQ(newest->fileURL()->absoluteString(), "file:///var/mobile/Media/DCIM/100APPLE/IMG_0001.MOV");
    EXPECT_EQ(ascending->firstObject()->creationDate().timeIntervalSince1970(), 1000);
    EXPECT_FALSE(ascending->objectAtIndex(2)) << "outside the result";

    // In descending order 2000 comes before 1000, so a limit of one leaves just the newest.
    auto newestOnly = videosByCreationDate(false, 1);
    ASSERT_EQ(newestOnly->count(), 1u);
    EXPECT_EQ(newestOnly->firstObject()->localIdentifier(), newerIdentifier);
    EXPECT_EQ(PHAsset::fetchAssetsWithMediaType(PHAssetMediaType::Image, nullptr)->count(), 0u);

    // The file is copied byte for byte, not encoded again.
    EXPECT_EQ(readFile(host("/var/mobile/Media/DCIM/100APPLE/IMG_0001.MOV")), readFile(host(newer->path())));
    EXPECT_TRUE(std::filesystem::exists(host(newer->path()))) << "the source stays where it was";
}

TEST_F(PhotoLibraryTest, SavesImagesFromFilesBitmapsAndData)
{
    allowPhotos();
    auto file = place("/var/mobile/Media/incoming.jpg", encodedJPEG(4, 3));
    auto done = change([&] {
        PHAssetChangeRequest::creationRequestForAssetFromImageAtFileURL(file);
        PHAssetChangeRequest::creationRequestForAssetFromImage(picture(4, 3), CGImagePropertyOrientation::Right);
        PHAssetChangeRequest::creationRequestForAssetFromImageData(encodedPNG(5, 2));
    });
    ASSERT_TRUE(done.success) << done.error->localizedDescription();
    auto images = PHAsset::fetchAssetsWithMediaType(PHAssetMediaType::Image, nullptr);
    ASSERT_EQ(images->count(), 3u);
    // Without a sort the assets come back in the order they were requested, so index i matches the
    // i-th request of the block.
    const std::pair<long, long> sizes[] = { { 4, 3 }, { 3, 4 }, { 5, 2 } }; // the bitmap is tagged as turned
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::pair(images->objectAtIndex(i)->pixelWidth(), images->objectAtIndex(i)->pixelHeight()), sizes[i]) << i;
    // One run of numbers serves all formats. The bitmap, which had no file of its own, is stored
    // as a JPEG.
    EXPECT_EQ(mediaFolder(), (std::vector<std::string> { "IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.PNG" }));
}

// Each case fails a change that also holds a good image; afterwards there is no asset and no
// file, and the completion reports the reason.
TEST_F(PhotoLibraryTest, AFailedChangeReportsAnErrorAndLeavesNothing)
{
    // prepare is optional and runs before the change, to set a fault or a status; request runs
    // inside the change block. Both receive the fixture because the lambdas capture nothing.
    struct Case {
        const char* name;
        std::function<void(PhotoLibraryTest&)> prepare;
        std::function<void(PhotoLibraryTest&)> request;
        long code;
    };
    // A device path with nothing behind it counts as a missing resource, whereas the wrong
    // content, a path outside the device and a web URL count as invalid ones.
    const Case cases[] = {
        { "disk full while copying", [](PhotoLibraryTest&) { Faults::set(Fault::diskFull, true); },
            [](PhotoLibraryTest& t) { PHAssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(t.place("/var/mobile/tmp/a.mov", testMovie())); },
            PHPhotosErrorNotEnoughSpace },
        { "missing source file", nullptr,
            [](PhotoLibraryTest&) { PHAssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(NSURL::fileURLWithPath("/var/mobile/tmp/none.mov")); },
            PHPhotosErrorMissingResource },
        { "a source that is not an image", nullptr,
            [](PhotoLibraryTest& t) {
                // Plain text under a .jpg name: the contents decide, not the extension.
                Bytes text;
                append(text, std::string("hello"));
                PHAssetChangeRequest::creationRequestForAssetFromImageAtFileURL(t.place("/var/mobile/tmp/note.jpg", text));
            },
            PHPhotosErrorInvalidResource },
        { "a path that climbs out of the device", nullptr,
            [](PhotoLibraryTest&) { PHAssetChangeRequest::creationRequestForAssetFromImageAtFileURL(NSURL::fileURLWithPath("/../../etc/hostname")); },
            PHPhotosErrorInvalidResource },
        { "not a file URL", nullptr,
            [](PhotoLibraryTest&) { PHAssetChangeRequest::creationRequestForAssetFromImageAtFileURL(NSURL::URLWithString("https://example.com/a.jpg")); },
            PHPhotosErrorInvalidResource },
        { "access denied", [](PhotoLibraryTest& t) { t.allowPhotos(PrivacyStore::Status::denied); },
            [](PhotoLibraryTest& t) { PHAssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(t.place("/var/mobile/tmp/a.mov", testMovie())); },
            PHPhotosErrorAccessUserDenied },
        { "access restricted", [](PhotoLibraryTest& t) { t.allowPhotos(PrivacyStore::Status::restricted); },
            [](PhotoLibraryTest& t) { PHAssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(t.place("/var/mobile/tmp/a.mov", testMovie())); },
            PHPhotosErrorAccessRestricted },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before allowPhotos, because a fresh device starts with no decision stored.
        freshDevice();
        allowPhotos();
        if (c.prepare)
            c.prepare(*this);
        auto good = place("/var/mobile/tmp/good.jpg", encodedJPEG(4, 3));
        // The good image is requested first, so the failing request has to undo a change that
        // already holds valid work.
        auto result = change([&] {
            PHAssetChangeRequest::creationRequestForAssetFromImageAtFileURL(good);
            c.request(*this);
        });
        // Cleared before the assertions, since a failing ASSERT leaves the test at once and would
        // keep the fault switched on.
        Faults::clearAll();
        EXPECT_FALSE(result.success);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->domain(), PHPhotosErrorDomain);
        EXPECT_EQ(result.error->code(), c.code) << result.error->localizedDescription();
        // Some cases denied access; without allowing it again the fetch would count 0 for that
        // reason and prove nothing.
        allowPhotos();
        EXPECT_EQ(PHAsset::fetchAssetsWithOptions(nullptr)->count(), 0u);
        EXPECT_EQ(listing(), "[]\n");
        EXPECT_EQ(mediaFolder(), std::vector<std::string> {});
    }
}

TEST_F(PhotoLibraryTest, ChangesRunningAtOnceEachGetTheirOwnFiles)
{
    allowPhotos();
    constexpr int saves = 8;
    // Atomic because completions may run on several threads at once.
    std::atomic<int> succeeded { 0 }, finished { 0 };
    for (int i = 0; i < saves; ++i) {
        PHPhotoLibrary::sharedPhotoLibrary()->performChanges(
            [i] { PHAssetChangeRequest::creationRequestForAssetFromImageData(encodedPNG(std::size_t(i + 1), 1)); },
            [&](bool success, const Ref<NSError>&) {
                // Counted before finished is raised, so once finished reaches 8 the number of
                // successes is final.
                succeeded += success ? 1 : 0;
                ++finished;
            });
    }
    // The callbacks hold references to locals of this test, so it must not move on before all of
    // them have run.
    ASSERT_TRUE(Dispatch::runUntil([&] { return finished == saves; }));
    EXPECT_EQ(succeeded, saves);
    auto all = PHAsset::fetchAssetsWithOptions(nullptr);
    ASSERT_EQ(all->count(), std::size_t(saves));
    // The images are 1 to 8 pixels wide, so two assets sharing one file or record would make this
    // set smaller than 8.
    std::set<long> widths;
    for (std::size_t i = 0; i < all->count(); ++i)
        widths.insert(all->objectAtIndex(i)->pixelWidth());
    EXPECT_EQ(widths.size(), std::size_t(saves)) << "every save is its own asset";
    EXPECT_EQ(mediaFolder().size(), std::size_t(saves));
    // Eight files ending at number 8 mean that no number was skipped or used twice.
    EXPECT_EQ(mediaFolder().back(), "IMG_0008.PNG");
}

TEST_F(PhotoLibraryTest, AuthorisationComesFromThePrivacyStore)
{
    // An empty stored value stands for an app that has never asked, and an empty answer for a
    // prompt nobody responds to.
    struct Case {
        const char* name;
        std::optional<PrivacyStore::Status> stored;
        std::optional<bool> answer;
        PHAuthorizationStatus before;
        PHAuthorizationStatus afterRequest;
    };
    using S = PHAuthorizationStatus;
    const Case cases[] = {
        { "never asked, the user grants", std::nullopt, true, S::NotDetermined, S::Authorized },
        { "never asked, the user declines", std::nullopt, false, S::NotDetermined, S::Denied },
        { "never asked, no answer: the prompt is declined", std::nullopt, std::nullopt, S::NotDetermined, S::Denied },
        { "denied stays denied whatever the answer", PrivacyStore::Status::denied, true, S::Denied, S::Denied },
        { "restricted is not the user's choice", PrivacyStore::Status::restricted, true, S::Restricted, S::Restricted },
        { "limited reads as authorized", PrivacyStore::Status::limited, std::nullopt, S::Authorized, S::Authorized },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshDevice();
        if (c.stored)
            allowPhotos(*c.stored);
        // The denied and restricted rows prepare a grant as well, to show that a settled status
        // does not prompt again.
        if (c.answer) {
            ASSERT_TRUE(PrivacyStore::setAnswer("photos", *c.answer));
        }
        // Reading the status does not ask: it is still undetermined here even when an answer is
        // waiting.
        EXPECT_EQ(PHPhotoLibrary::authorizationStatus(), c.before);
        Outcome<PHAuthorizationStatus> answered;
        PHPhotoLibrary::requestAuthorization([&](PHAuthorizationStatus status) { answered.set(status); });
        ASSERT_TRUE(answered.wait());
        EXPECT_EQ(answered.value(), c.afterRequest);
        EXPECT_FALSE(answered.ranOnMainThread());
        EXPECT_EQ(PHPhotoLibrary::authorizationStatus(), c.afterRequest) << "the decision is remembered";
    }

    // Add-only follows the read-write entry unless it has its own.
    freshDevice();
    allowPhotos(PrivacyStore::Status::denied);
    EXPECT_EQ(PHPhotoLibrary::authorizationStatusForAccessLevel(PHAccessLevel::AddOnly), S::Denied);
    ASSERT_TRUE(PrivacyStore::setStatus("photosAddOnly", PrivacyStore::Status::authorized));
    EXPECT_EQ(PHPhotoLibrary::authorizationStatusForAccessLevel(PHAccessLevel::AddOnly), S::Authorized);
    // The add-only entry overrides for its own level and leaves the read-write status as it was.
    EXPECT_EQ(PHPhotoLibrary::authorizationStatusForAccessLevel(PHAccessLevel::ReadWrite), S::Denied);
    // Add-only access is enough to save; reading the library back is not allowed.
    auto saved = change([] { PHAssetChangeRequest::creationRequestForAssetFromImageData(encodedPNG(2, 2)); });
    EXPECT_TRUE(saved.success);
    EXPECT_EQ(PHAsset::fetchAssetsWithOptions(nullptr)->count(), 0u);
    // The fetch is empty because reading is denied; the listing shows that the image was saved all
    // the same.
    EXPECT_NE(listing().find("IMG_0001.PNG"), std::string::npos);
}

TEST_F(PhotoLibraryTest, AChangeOnAnUndeterminedLibraryAsksFirst)
{
    // Only the answer is prepared and no status is stored, so the change itself has to bring up
    // the prompt.
    ASSERT_TRUE(PrivacyStore::setAnswer("photos", true));
    auto done = change([] { PHAssetChangeRequest::creationRequestForAssetFromImageData(encodedJPEG(4, 3)); });
    EXPECT_TRUE(done.success);
    // The answer given for "photos" settles the add-only level too.
    EXPECT_EQ(PHPhotoLibrary::authorizationStatusForAccessLevel(PHAccessLevel::AddOnly), PHAuthorizationStatus::Authorized);
}

TEST_F(PhotoLibraryTest, TheImageManagerHandsBackTheVideosFile)
{
    allowPhotos();
    auto source = place("/var/mobile/tmp/clip.mov", testMovie());
    // The video is requested first and therefore becomes IMG_0001, the name expected further down.
    ASSERT_TRUE(change([&] {
        PHAssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(source);
        PHAssetChangeRequest::creationRequestForAssetFromImageData(encodedJPEG(4, 3));
    }).success);
    auto video = PHAsset::fetchAssetsWithMediaType(PHAssetMediaType::Video, nullptr)->lastObject();
    auto photo = PHAsset::fetchAssetsWithMediaType(PHAssetMediaType::Image, nullptr)->lastObject();
    ASSERT_TRUE(video && photo);

    struct Handed {
        Ref<NSObject> asset;
        PlistDictionary info;
    };
    // Returns a value, so it uses EXPECT throughout: a failing ASSERT does a plain return, which
    // compiles only in functions returning void.
    auto request = [](const Ref<PHAsset>& asset) {
        Outcome<Handed> outcome;
        const auto id = PHImageManager::defaultManager()->requestAVAssetForVideo(asset, nullptr,
            [&](const Ref<NSObject>& result, const Ref<NSObject>& audioMix, const PlistDictionary& info) {
                EXPECT_FALSE(audioMix);
                outcome.set({ result, info });
            });
        // A request that will be refused still gets a valid identifier, and its callback still
        // runs.
        EXPECT_NE(id, PHInvalidImageRequestID);
        EXPECT_TRUE(outcome.wait());
        EXPECT_FALSE(outcome.ranOnMainThread());
        return outcome.value();
    };

    auto handed = request(video);
    // The result arrives typed as NSObject; the cast gives null if it is not an AVURLAsset.
    auto result = cast<AVURLAsset>(handed.asset);
    ASSERT_TRUE(result);
    // The URL names the library's own copy, not the source in tmp.
    EXPECT_EQ(result->URL()->absoluteString(), "file:///var/mobile/Media/DCIM/100APPLE/IMG_0001.MOV");
    EXPECT_TRUE(handed.info.empty());

    // Both a photo and a null asset are answered with no asset and an error under PHImageErrorKey.
    for (const auto& wrong : { photo, Ref<PHAsset>() }) {
        auto refused = request(wrong);
        EXPECT_FALSE(refused.asset);
        EXPECT_TRUE(refused.info.count(PHImageErrorKey));
    }
    // The asset fetched earlier and its record remain, so the manager has to notice for itself
    // that the file is gone.
    std::filesystem::remove(host("/var/mobile/Media/DCIM/100APPLE/IMG_0001.MOV"));
    EXPECT_FALSE(request(video).asset) << "a video whose file is gone";
}

TEST_F(PhotoLibraryTest, TheAlbumWriterSavesOffTheMainThread)
{
    allowPhotos();
    Outcome<Ref<NSError>> bitmap;
    // A bitmap of 6 by 4 tagged Left is shown turned, hence the pixel size [4, 6] in the listing
    // below.
    Photos::saveImageToLibrary(picture(6, 4), CGImagePropertyOrientation::Left, [&](const Ref<NSError>& error) { bitmap.set(error); });
    ASSERT_TRUE(bitmap.wait());
    // A null error is how the writer reports success.
    EXPECT_FALSE(bitmap.value());
    EXPECT_FALSE(bitmap.ranOnMainThread());

    Outcome<Ref<NSError>> data;
    Photos::saveImageDataToLibrary(encodedPNG(3, 3), [&](const Ref<NSError>& error) { data.set(error); });
    ASSERT_TRUE(data.wait());
    EXPECT_FALSE(data.value());

    Faults::set(Fault::diskFull, true);
    Outcome<Ref<NSError>> full;
    Photos::saveImageDataToLibrary(encodedPNG(3, 3), [&](const Ref<NSError>& error) { full.set(error); });
    ASSERT_TRUE(full.wait());
    ASSERT_TRUE(full.value());
    EXPECT_EQ(full.value()->code(), PHPhotosErrorNotEnoughSpace);
    // The Photos code is what callers test, and the Foundation error behind it keeps the cause.
    ASSERT_TRUE(full.value()->underlyingError());
    EXPECT_EQ(full.value()->underlyingError()->code(), NSFileWriteOutOfSpaceError);
    Faults::clearAll();

    const std::string json = listing();
    EXPECT_NE(json.find("\"kind\": \"image\", \"file\": \"/var/mobile/Media/DCIM/100APPLE/IMG_0001.JPG\", \"pixelSize\": [4, 6]"), std::string::npos) << json;
    EXPECT_NE(json.find("IMG_0002.PNG\", \"pixelSize\": [3, 3]"), std::string::npos) << json;
    // The save that met the full disk left no third entry.
    EXPECT_EQ(json.find("IMG_0003"), std::string::npos) << json;
}

TEST_F(PhotoLibraryTest, ADamagedIndexFailsChangesWithoutTouchingTheMedia)
{
    allowPhotos();
    // A run of one repeated byte lacks the header every SQLite database starts with, so it cannot
    // be opened as one.
    writeFile(host("/var/mobile/Media/PhotoData/Photos.sqlite"), Bytes(2048, 0x42));
    // Already has the name a first save would take, so a change that wrote before checking the
    // index could overwrite it.
    writeFile(host("/var/mobile/Media/DCIM/100APPLE/IMG_0001.JPG"), encodedJPEG(4, 3));
    // A new root makes the library open the damaged index afresh.
    ASSERT_TRUE(Device::setRoot(Device::root()));

    auto result = change([] { PHAssetChangeRequest::creationRequestForAssetFromImageData(encodedJPEG(4, 3)); });
    EXPECT_FALSE(result.success);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code(), PHPhotosErrorInternalError);
    // A fetch has no way to report an error and comes back empty; the listing returns no value and
    // fills in the error.
    EXPECT_EQ(PHAsset::fetchAssetsWithOptions(nullptr)->count(), 0u);
    Ref<NSError> error;
    EXPECT_FALSE(Photos::libraryListingJSON(&error).has_value());
    EXPECT_TRUE(error);
    // The old photo is still there and the failed change added no file beside it.
    EXPECT_EQ(mediaFolder(), std::vector<std::string> { "IMG_0001.JPG" });
}

} // namespace
