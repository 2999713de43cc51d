/*
 * Exercises decodeImage and decodeImageFile from the outside: the leading bytes choose the codec,
 * the options travel on to it, and a failure comes back as an ImageErrorCode with a message. Most
 * inputs are small generated pictures run through the real encoders, so a decoded PNG can be
 * compared with its source, while the lossy JPEG result is checked for its format alone. An ASSERT
 * on ok() comes before value() or error() is read for its content, because a failed ASSERT leaves
 * the test at once.
 */
#include "TestImages.h"

#include <ImageIO/ImageDecoder.h>
#include <ImageIO/JPEGCodec.h>
#include <ImageIO/PNGCodec.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

using namespace imageio;

TEST(ImageDecoder, SniffsTheFormatFromTheSignature)
{
    struct Case {
        std::vector<std::uint8_t> bytes;
        ImageFormat format;
        const char* why;
    };
    // JPEG is settled by three bytes and PNG needs all eight, so a prefix that is one byte short
    // has to stay unknown.
    const Case cases[] = {
        { { 0xFF, 0xD8, 0xFF, 0xE0 }, ImageFormat::jpeg, "JFIF" },
        { { 0xFF, 0xD8, 0xFF }, ImageFormat::jpeg, "the three signature bytes are enough" },
        { { 0xFF, 0xD8 }, ImageFormat::unknown, "SOI alone" },
        { { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' }, ImageFormat::png, "PNG signature" },
        { { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A }, ImageFormat::unknown, "PNG signature cut short" },
        { { 0x89, 'P', 'N', 'G', '\n', '\n', 0x1A, '\n' }, ImageFormat::unknown, "PNG signature mangled by a text transfer" },
        { { 'G', 'I', 'F', '8', '9', 'a' }, ImageFormat::unknown, "GIF" },
        { {}, ImageFormat::unknown, "nothing" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(sniffImageFormat(c.bytes), c.format);
    }
}

TEST(ImageDecoder, PicksTheCodecByContent)
{
    auto image = testimages::gradient(6, 4);
    auto jpeg = decodeImage(encodeJPEG(*image).value());
    ASSERT_TRUE(jpeg.ok()) << jpeg.error().message;
    EXPECT_EQ(jpeg.value().format, ImageFormat::jpeg);
    auto png = decodeImage(encodePNG(*image).value());
    ASSERT_TRUE(png.ok()) << png.error().message;
    EXPECT_EQ(png.value().format, ImageFormat::png);
    // PNG is lossless, so the pixels must equal the source exactly; the JPEG above could not pass
    // this.
    EXPECT_EQ(testimages::packedPixels(*png.value().image), testimages::packedPixels(*image));

    // Options reach the codec.
    auto limited = decodeImage(encodePNG(*image).value(), { .maxPixels = 23 });
    // 6 x 4 is 24 pixels, one more than the 23 allowed.
    ASSERT_FALSE(limited.ok());
    EXPECT_EQ(limited.error().code, ImageErrorCode::tooLarge);
}

TEST(ImageDecoder, RefusesWhatIsNotAnImage)
{
    auto empty = decodeImage({});
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().code, ImageErrorCode::empty);

    std::vector<std::uint8_t> text { 'h', 'e', 'l', 'l', 'o' };
    auto unknown = decodeImage(text);
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().code, ImageErrorCode::unknownFormat);
}

TEST(ImageDecoder, GarbageBehindAValidSignatureNeverCrashes)
{
    // Random bytes after each signature, and random bytes spliced into real files: every result
    // is an image or an error, never a crash (the sanitizer builds make that strict).
    std::mt19937 random(20240611);
    auto image = testimages::gradient(24, 16);
    const std::vector<std::vector<std::uint8_t>> seeds {
        encodeJPEG(*image).value(),
        encodePNG(*image).value(),
        { 0xFF, 0xD8, 0xFF },
        { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' },
    };
    int errors = 0;
    for (int round = 0; round < 200; ++round) {
        // The rounds cycle through the four seeds, 50 each. The PNG file and the two bare
        // signatures account for 3 x 50 = 150 failures, which is the bound checked at the end.
        auto bytes = seeds[round % seeds.size()];
        if (bytes.size() > 8) {
            // Damage starts at offset 8 or later, so the signature survives and the bytes get past
            // the sniffing into a codec. At least one byte is replaced, since `at` is below the
            // size, and std::min keeps the run inside the file.
            std::size_t at = 8 + random() % (bytes.size() - 8);
            for (std::size_t i = at; i < std::min(bytes.size(), at + 1 + random() % 16); ++i)
                bytes[i] = std::uint8_t(random());
        } else {
            for (int i = 0; i < 64; ++i)
                bytes.push_back(std::uint8_t(random()));
        }
        auto result = decodeImage(bytes);
        if (!result.ok()) {
            ++errors;
            EXPECT_FALSE(result.error().message.empty());
        } else {
            EXPECT_TRUE(result.value().image);
        }
    }
    // Every PNG mutation breaks a chunk checksum and every bare signature is damaged, so at least
    // 150 rounds fail. (Damage inside a JPEG scan can decode to wrong pixels undetected, as JPEG
    // carries no checksum, so those rounds may go either way.)
    EXPECT_GE(errors, 150) << errors;
}

TEST(ImageDecoder, ReadsFiles)
{
    // The process id keeps test processes running at the same time out of each other's folder.
    auto folder = std::filesystem::temp_directory_path() / ("ImageDecoderTests-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto image = testimages::gradient(5, 5);
    auto png = encodePNG(*image).value();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read back.
    std::ofstream(folder / "picture.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));

    auto read = decodeImageFile(folder / "picture.png");
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(testimages::packedPixels(*read.value().image), testimages::packedPixels(*image));

    auto missing = decodeImageFile(folder / "missing.png");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ImageErrorCode::fileSystem);

    // A directory exists but holds no bytes to read; it must report fileSystem like a missing
    // file, not empty or unknownFormat.
    auto directory = decodeImageFile(folder);
    ASSERT_FALSE(directory.ok());
    EXPECT_EQ(directory.error().code, ImageErrorCode::fileSystem);
    std::filesystem::remove_all(folder);
}
