// The `picture` expectation on files made here: a photo with a known pixel, and a movie turned
// a quarter by its display matrix, with a white patch, read back through ffprobe and ffmpeg.
#include <support/TemporaryFolder.h>

#include <Expectations.h>

#include <AVFoundation/media/MovieWriter.h>
#include <AVFoundation/media/SyntheticMicrophone.h>
#include <ImageIO/PNGCodec.h>

#include <fstream>

namespace {

// 64 x 48, dark blue with a white 8 x 8 patch at (8, 4).
CGImageRef testPicture()
{
    std::vector<std::uint8_t> pixels(64 * 48 * 4);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = &pixels[(y * 64 + x) * 4];
            bool patch = x >= 8 && x < 16 && y >= 4 && y < 12;
            p[0] = patch ? 255 : 20, p[1] = patch ? 255 : 30, p[2] = patch ? 255 : 160, p[3] = 255;
        }
    return CGImage::create(64, 48, std::move(pixels));
}

struct PictureExpectationsTests : testing::Test {
    TemporaryFolder folder;
    void SetUp() override
    {
        std::filesystem::create_directories(folder.path() / "out");
        auto png = imageio::encodePNG(*testPicture());
        ASSERT_TRUE(png.ok());
        std::ofstream(folder.path() / "out/photo.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.value().data()), static_cast<std::streamsize>(png.value().size()));

        // One second at 10 frames per second, with sound, shown turned a quarter (stored 64 x 48).
        MovieWriterSettings settings;
        settings.width = 64;
        settings.height = 48;
        settings.frameRate = 10;
        settings.orientation.rotationDegrees = 90;
        settings.container = ContainerFormat::QuickTime;
        auto writer = MovieWriter::open((folder.path() / "out/clip.mov").string(), settings);
        ASSERT_TRUE(writer.ok());
        auto picture = testPicture();
        SyntheticMicrophone tone;
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(writer.value()->appendVideoFrame(*picture, i / 10.0).ok());
            auto samples = tone.samples(i / 10.0, 0.1);
            ASSERT_TRUE(writer.value()->appendAudio(samples.data(), samples.size(), i / 10.0).ok());
        }
        ASSERT_TRUE(writer.value()->finish().ok());
    }
    std::vector<ExpectationFailure> check(const std::string& text)
    {
        ExpectationContext context { folder.path(), 2, { folder.path() / "out/photo.png", folder.path() / "out/clip.mov" } };
        return checkExpectations(text, context);
    }
};

} // namespace

TEST_F(PictureExpectationsTests, EachKindOfLineHoldsOrFails)
{
    struct Row {
        const char* line;
        bool holds;
    };
    const Row rows[] = {
        { "picture out/photo.png size == [64, 48]", true },
        { "picture library/0 size == [48, 64]", false },
        { "picture library/0 pixel 10 6 == [255, 255, 255] within 2", true },
        { "picture library/0 pixel 30 30 == [20, 30, 160] within 2", true },
        { "picture library/0 pixel 30 30 == [255, 255, 255] within 2", false },
        { "picture library/0 pixel 30 30 != [255, 255, 255] within 2", true },
        { "picture library/0 pixel 64 0 == [0, 0, 0] within 255", false }, // outside the picture
        // The movie as shown: 48 x 64, the patch turned with it (clockwise: stored (8...16,
        // 4...12) lands at x 36...44, y 8...16).
        { "picture library/1 size == [48, 64]", true },
        { "picture library/1 size == [64, 48]", false },
        { "picture library/1 at 0.5 pixel 40 12 == [255, 255, 255] within 40", true },
        { "picture library/1 at 0.5 pixel 10 6 == [255, 255, 255] within 40", false },
        { "picture library/1 duration == 1 within 0.05", true },
        { "picture library/1 duration == 2 within 0.05", false },
        { "picture library/1 streams contains audio", true },
        { "picture library/0 streams contains audio", false },
        { "picture library/2 size == [1, 1]", false }, // no such item
        { "picture library/1 at pixel 1 1 == [0, 0, 0]", false }, // unreadable line
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        auto failures = check(row.line);
        EXPECT_EQ(failures.empty(), row.holds) << (failures.empty() ? "" : failures.front().message);
    }
}
