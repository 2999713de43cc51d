// Decoding into pooled pixels: memory comes back when an image goes, a held image is never drawn
// over, a failed decode loses no buffer, and images may outlive their pool.
#include "TestImages.h"

#include <ImageIO/JPEGCodec.h>
#include <ImageIO/PixelPool.h>

#include <gtest/gtest.h>

using namespace imageio;

namespace {

std::vector<std::uint8_t> jpegOf(const CGImage& image)
{
    auto result = encodeJPEG(image, { .quality = 95 });
    EXPECT_TRUE(result.ok());
    return result.ok() ? result.value() : std::vector<std::uint8_t> {};
}

Ref<CGImage> decodedWith(const std::shared_ptr<PixelPool>& pool, const std::vector<std::uint8_t>& jpeg)
{
    DecodeOptions options;
    options.pixelPool = pool;
    auto result = decodeJPEG(jpeg, options);
    return result.ok() ? result.value().image : nullptr;
}

} // namespace

TEST(PixelPool, DecodesReuseTheMemoryOfImagesThatAreGoneAndNeverOfHeldOnes)
{
    auto pool = PixelPool::make();
    auto red = testimages::make(40, 30, [](std::size_t, std::size_t) { return std::array<std::uint8_t, 4> { 250, 10, 10, 255 }; });
    auto gradient = testimages::gradient(40, 30);
    const auto redJPEG = jpegOf(*red), gradientJPEG = jpegOf(*gradient);

    Ref<CGImage> first = decodedWith(pool, redJPEG);
    ASSERT_TRUE(first);
    const std::uint8_t* memory = first->row(0);
    Ref<CGImage> second = decodedWith(pool, gradientJPEG);
    ASSERT_TRUE(second);
    EXPECT_NE(second->row(0), memory) << "the first image is still held";
    EXPECT_LE(testimages::colourDifference(*first, *red).maximum, 8) << "the held image keeps its own pixels";

    first = nullptr;
    EXPECT_EQ(pool->idleCount(), 1u);
    Ref<CGImage> third = decodedWith(pool, gradientJPEG);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->row(0), memory) << "the released image's memory is used again";
    EXPECT_EQ(testimages::packedPixels(*third), testimages::packedPixels(*second)) << "and written whole";
    EXPECT_EQ(third->alphaInfo(), CGImageAlphaInfo::NoneSkipLast);
}

TEST(PixelPool, AFailedDecodeKeepsTheBufferAndAnotherSizeGetsItsOwn)
{
    auto pool = PixelPool::make();
    auto jpeg = jpegOf(*testimages::gradient(64, 48));
    (void)decodedWith(pool, jpeg); // decoded and let go: one idle buffer
    ASSERT_EQ(pool->idleCount(), 1u);

    auto damaged = jpeg;
    damaged.resize(damaged.size() / 2); // the scan runs out: a warning, refused
    EXPECT_FALSE(decodedWith(pool, damaged));
    EXPECT_EQ(pool->idleCount(), 1u) << "the buffer taken for the failed decode came back";

    Ref<CGImage> other = decodedWith(pool, jpegOf(*testimages::gradient(16, 8)));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->width(), 16u);
    EXPECT_EQ(pool->idleCount(), 0u) << "the buffer of the old size was freed, not kept";
}

TEST(PixelPool, ImagesOutliveTheirPool)
{
    auto pool = PixelPool::make();
    Ref<CGImage> image = decodedWith(pool, jpegOf(*testimages::gradient(20, 10)));
    ASSERT_TRUE(image);
    pool = nullptr;
    EXPECT_LE(testimages::colourDifference(*image, *testimages::gradient(20, 10)).maximum, 12);
    image = nullptr; // its memory is freed rather than handed to a pool that is gone (ASan sees it)
}
