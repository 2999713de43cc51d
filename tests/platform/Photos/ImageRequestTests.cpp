// Pictures of library assets for a client: upright and fitted to the target, decoded once and
// then served from the cache, a degraded picture before the full one, synchronous requests,
// videos' first frames, failures and cancelled requests.
#include "DeviceFixture.h"

#include <Photos/PHAssetChangeRequest.h>
#include <Photos/Photos.h>

#include <ImageIO/JPEGCodec.h>
#include <UIKit/UIImage.h>

namespace {

using namespace fixtures;

// Stored 400 × 200, left half red and right half blue.
Ref<CGImage> halves()
{
    // The vector starts zeroed, so green stays 0 without being written.
    std::vector<std::uint8_t> rgba(4 * 400 * 200);
    for (std::size_t i = 0; i < 400 * 200; ++i) {
        // i % 400 is the column: pixel 599 is column 199 of the second row and red, pixel 600 is
        // column 200 and blue.
        bool left = i % 400 < 200;
        rgba[4 * i] = left ? 255 : 0;
        rgba[4 * i + 2] = left ? 0 : 255;
        rgba[4 * i + 3] = 255;
    }
    return CGImage::create(400, 200, std::move(rgba), CGImageAlphaInfo::NoneSkipLast);
}

struct Result {
    Ref<UIImage> image;
    PlistDictionary info;
    // Noted inside the handler, since the thread can no longer be told once the result is stored.
    bool onMain = false;
};

class ImageRequestTest : public DeviceTest {
public:
    void SetUp() override
    {
        // The base must go first: it creates the device root on which the photo permission is then
        // set.
        DeviceTest::SetUp();
        allowPhotos();
        // The default manager is shared between tests, and a picture cached earlier would change
        // both the number of answers and the count of misses.
        PHImageManager::defaultManager()->removeAllCachedImages();
    }

    // Adds the assets the block asks for and gives back the library, oldest first.
    Ref<PHFetchResult> add(const std::function<void()>& block)
    {
        Outcome<bool> done;
        // The handler writes to a local by reference, so the wait below must come before this
        // function returns.
        PHPhotoLibrary::sharedPhotoLibrary()->performChanges(block, [&](bool success, const Ref<NSError>&) { done.set(success); });
        EXPECT_TRUE(done.wait());
        EXPECT_TRUE(done.value());
        return PHAsset::fetchAssetsWithOptions(nullptr);
    }

    // A photo stored sideways with the tag that turns it upright: red on top, blue below.
    Ref<PHAsset> uprightHalves()
    {
        imageio::JPEGEncodeOptions options;
        options.quality = 95;
        // With this tag the stored left edge becomes the top, and 400 × 200 is shown as 200 × 400.
        options.orientation = CGImagePropertyOrientation::Right;
        auto bytes = imageio::encodeJPEG(*halves(), options).value();
        // The block holds its own copy of the bytes. The library is listed oldest first, so the
        // last object is the photo just added.
        return add([bytes] { PHAssetChangeRequest::creationRequestForAssetFromImageData(bytes); })->lastObject();
    }

    // Every result of an asynchronous request until the one that is not degraded.
    std::vector<Result> request(const Ref<PHAsset>& asset, CGSize target, PHImageContentMode mode,
        Ref<PHImageRequestOptions> options = nullptr)
    {
        // Shared with the handler rather than captured by reference, so an answer that comes after
        // the wait has given up still writes to live memory.
        auto results = std::make_shared<std::vector<Result>>();
        auto finished = std::make_shared<bool>(false);
        PHImageManager::defaultManager()->requestImageForAsset(asset, target, mode, options,
            [results, finished](const Ref<UIImage>& image, const PlistDictionary& info) {
                results->push_back({ image, info, MainLoop::isMainThread() });
                // A missing key, a value that is not a bool and false all count as the final
                // answer. A failure reported without the key therefore ends the wait too.
                auto degraded = info.find(PHImageResultIsDegradedKey);
                if (degraded == info.end() || !degraded->second.asBool() || !*degraded->second.asBool())
                    *finished = true;
            });
        EXPECT_TRUE(Dispatch::runUntil([finished] { return *finished; }));
        return *results;
    }
};

struct Colour {
    int r, g, b;
};
// Coordinates are those of the bitmap; the image's orientation is not taken into account.
Colour colourAt(const UIImage& image, std::size_t x, std::size_t y)
{
    const std::uint8_t* p = image.CGImage()->pixel(x, y);
    return { p[0], p[1], p[2] };
}

} // namespace

TEST_F(ImageRequestTest, PhotosComeUprightAndFittedToTheTarget)
{
    auto asset = uprightHalves();
    ASSERT_TRUE(asset);
    ASSERT_EQ(asset->pixelWidth(), 200);
    ASSERT_EQ(asset->pixelHeight(), 400);

    // The upright photo is 200 × 400. Fitting 100 × 100 takes the smaller ratio, 100/400, and
    // gives 50 × 100; filling takes the larger, 100/200, and gives 100 × 200. For 1000 × 1000 the
    // fill ratio would be 5, but it stops at 1.
    struct Case {
        const char* what;
        CGSize target;
        PHImageContentMode mode;
        CGSize expected;
    } cases[] {
        { "fit inside a square", { 100, 100 }, PHImageContentMode::aspectFit, { 50, 100 } },
        { "fill the square", { 100, 100 }, PHImageContentMode::aspectFill, { 100, 200 } },
        { "never larger than the photo", { 1000, 1000 }, PHImageContentMode::aspectFill, { 200, 400 } },
        { "the full size", PHImageManagerMaximumSize, PHImageContentMode::aspectFit, { 200, 400 } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        auto results = request(asset, row.target, row.mode);
        ASSERT_FALSE(results.empty());
        // A degraded picture may come first, so only the last result is held to the exact size.
        const auto& full = results.back();
        ASSERT_TRUE(full.image);
        EXPECT_TRUE(full.onMain);
        EXPECT_EQ(full.image->imageOrientation(), UIImageOrientation::up) << "the orientation is applied to the bits";
        EXPECT_EQ(full.image->size(), row.expected);
        EXPECT_EQ(full.image->scale(), 1);
        std::size_t w = std::size_t(row.expected.width), h = std::size_t(row.expected.height);
        // Samples lie an eighth from the top and bottom, far from the middle where scaling and
        // JPEG blend red into blue. For 50 × 100 they are (25, 12) and (25, 88).
        Colour top = colourAt(*full.image, w / 2, h / 8);
        Colour bottom = colourAt(*full.image, w / 2, h - h / 8);
        EXPECT_GT(top.r, 200);
        EXPECT_LT(top.b, 60);
        EXPECT_GT(bottom.b, 200);
        EXPECT_LT(bottom.r, 60);
    }
}

TEST_F(ImageRequestTest, APictureIsDecodedOnceAndTheFirstAnswerIsASmallOne)
{
    auto asset = uprightHalves();
    auto manager = PHImageManager::defaultManager();

    auto first = request(asset, { 100, 100 }, PHImageContentMode::aspectFill);
    ASSERT_EQ(first.size(), 2u) << "a degraded picture, then the one asked for";
    EXPECT_EQ(*first[0].info.at(PHImageResultIsDegradedKey).asBool(), true);
    // A quarter of the final 100 × 200 in each direction.
    EXPECT_EQ(first[0].image->size(), CGSizeMake(25, 50));
    EXPECT_EQ(*first[1].info.at(PHImageResultIsDegradedKey).asBool(), false);
    EXPECT_EQ(first[1].image->size(), CGSizeMake(100, 200));
    // Both answers carry the same ID, so a client can tell that they belong to one request.
    EXPECT_EQ(first[0].info.at(PHImageResultRequestIDKey), first[1].info.at(PHImageResultRequestIDKey));
    auto decodedSoFar = manager->cacheStatistics().misses;

    // Shown again (a cell scrolled back into view): one answer, from the cache.
    auto again = request(asset, { 100, 100 }, PHImageContentMode::aspectFill);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].image->CGImage(), first[1].image->CGImage()) << "the very same bitmap";
    EXPECT_EQ(manager->cacheStatistics().misses, decodedSoFar);

    // High quality only: no degraded picture even when nothing is cached.
    auto options = make<PHImageRequestOptions>();
    options->setDeliveryMode(PHImageRequestOptionsDeliveryMode::highQualityFormat);
    // A target not used before, so this picture cannot come from the cache. The ratio 60/400 gives
    // 30 × 60.
    auto exact = request(asset, { 60, 60 }, PHImageContentMode::aspectFit, options);
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_EQ(exact[0].image->size(), CGSizeMake(30, 60));

    // Synchronous: answered before the call returns, on this thread.
    options->setSynchronous(true);
    Ref<UIImage> sync;
    // Capturing the local by reference works because the handler runs within the call; no queue is
    // run before the check.
    manager->requestImageForAsset(asset, { 40, 40 }, PHImageContentMode::aspectFit, options,
        [&](const Ref<UIImage>& image, const PlistDictionary&) { sync = image; });
    ASSERT_TRUE(sync);
    EXPECT_EQ(sync->size(), CGSizeMake(20, 40));
}

TEST_F(ImageRequestTest, AThumbnailOfALargePhotoIsDecodedScaledDown)
{
    // 4032 × 3024, as the camera's sensor gives: a 300-pixel cell needs only the 1/8 scale.
    std::vector<std::uint8_t> grey(4u * 4032 * 3024, 128);
    auto large = CGImage::create(4032, 3024, std::move(grey), CGImageAlphaInfo::NoneSkipLast);
    auto bytes = imageio::encodeJPEG(*large).value();
    imageio::DecodeOptions options;
    // Both sides must reach the minimum: 1/8 gives 504 × 378, which covers 300 × 300.
    options.minimumSize = { 300, 300 };
    auto decoded = imageio::decodeJPEG(bytes, options);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.value().image->width(), 504u);
    EXPECT_EQ(decoded.value().image->height(), 378u);
    // At 1/8 the height of 378 falls short of 600, so the next scale, 1/4, gives 1008 × 756.
    options.minimumSize = { 600, 600 };
    EXPECT_EQ(imageio::decodeJPEG(bytes, options).value().image->height(), 756u) << "1/4 covers 600";
    // One side is enough to rule a scale out: no reduction reaches a width of 5000, and the
    // decoder does not enlarge.
    options.minimumSize = { 5000, 10 };
    EXPECT_EQ(imageio::decodeJPEG(bytes, options).value().image->width(), 4032u) << "nothing smaller covers it: full size";
}

TEST_F(ImageRequestTest, AVideoGivesItsFirstFrameUpright)
{
    // The quarter turn makes the stored 64 × 48 frame 48 × 64. Fitting that into 24 × 24 uses
    // 24/64, so 18 × 24 is expected.
    auto movie = place("/var/mobile/tmp/clip.mov", testMovie({ .width = 64, .height = 48, .quarterTurn = true }));
    auto asset = add([movie] { PHAssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(movie); })->lastObject();
    ASSERT_TRUE(asset);
    auto results = request(asset, { 24, 24 }, PHImageContentMode::aspectFit);
    ASSERT_TRUE(results.back().image);
    EXPECT_EQ(results.back().image->size(), CGSizeMake(18, 24)) << "48 × 64 as shown, fitted";
}

TEST_F(ImageRequestTest, FailuresAndCancelledRequests)
{
    auto missing = request(nullptr, { 10, 10 }, PHImageContentMode::aspectFit);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_FALSE(missing[0].image);
    EXPECT_TRUE(missing[0].info.count(PHImageErrorKey));

    auto asset = uprightHalves();
    // Removes only the file; the asset object still names it, so the failure shows up when the
    // picture is read.
    std::filesystem::remove(host(asset->fileURL()->path()));
    auto gone = request(asset, { 10, 10 }, PHImageContentMode::aspectFit);
    ASSERT_FALSE(gone.empty());
    EXPECT_FALSE(gone.back().image);
    EXPECT_TRUE(gone.back().info.count(PHImageErrorKey));

    auto other = uprightHalves();
    int calls = 0;
    auto manager = PHImageManager::defaultManager();
    auto id = manager->requestImageForAsset(other, { 50, 50 }, PHImageContentMode::aspectFit, nullptr,
        [&](const Ref<UIImage>&, const PlistDictionary&) { ++calls; });
    // Cancelled before this test runs any queue, so the answer has had no turn on the main loop
    // yet.
    manager->cancelImageRequest(id);
    // Runs all remaining work, so an answer that slipped past the cancel would be counted before
    // the check, while the captured counter still exists.
    ASSERT_TRUE(Dispatch::runUntilIdle());
    EXPECT_EQ(calls, 0);
}
