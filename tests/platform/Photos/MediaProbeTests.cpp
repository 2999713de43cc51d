// Recognising library media from their bytes: size as displayed, movie duration, and refusing
// anything that only looks like media at first glance.
#include "MediaFixtures.h"

#include <Photos/store/MediaProbe.h>

#include <gtest/gtest.h>

namespace {

using namespace fixtures;
using photos::MediaFormat;
using photos::MediaKind;

// Hands the media probe bytes built in memory, and files on disk, and checks what it recognises.
// Rows of the first table pair the bytes with the expected kind, format, displayed size and length
// in seconds; those of the second must give no value at all. A trace carries the row's name, so a
// failure tells which case it was.
struct Recognised {
    const char* name;
    Bytes bytes;
    MediaKind kind;
    MediaFormat format;
    long width;
    long height;
    double duration;
};

TEST(MediaProbe, RecognisesImagesAndMoviesWithTheirDisplayedSize)
{
    // Durations are the movie's duration over its timescale: 1500 / 600 is 2.5 s, and the default
    // 1200 / 600 is 2 s. Orientation 6 swaps 4 by 3 into 3 by 4, while 1 and 2 leave it alone.
    const Recognised cases[] = {
        { "plain JPEG", jpeg(4, 3), MediaKind::image, MediaFormat::jpeg, 4, 3, 0 },
        { "JPEG tagged upright (orientation 1)", jpeg(4, 3, 1), MediaKind::image, MediaFormat::jpeg, 4, 3, 0 },
        { "JPEG turned by the camera (orientation 6): displayed portrait", jpeg(4, 3, 6), MediaKind::image, MediaFormat::jpeg, 3, 4, 0 },
        { "JPEG mirrored only (orientation 2): size kept", jpeg(4, 3, 2), MediaKind::image, MediaFormat::jpeg, 4, 3, 0 },
        { "PNG", png(5, 7), MediaKind::image, MediaFormat::png, 5, 7, 0 },
        { "movie, header after the media data", movie({ .width = 1920, .height = 1080, .timescale = 600, .duration = 1500, .headerLast = true }),
            MediaKind::video, MediaFormat::quickTime, 1920, 1080, 2.5 },
        { "movie, header first", movie({ .width = 4, .height = 3, .timescale = 30, .duration = 2 }), MediaKind::video,
            MediaFormat::quickTime, 4, 3, 2.0 / 30 },
        { "portrait movie: the display matrix turns it upright", movie({ .width = 1920, .height = 1080, .quarterTurn = true }),
            MediaKind::video, MediaFormat::quickTime, 1080, 1920, 2 },
        { "sound-only movie has no pixel size", movie({ .withVideoTrack = false }), MediaKind::video, MediaFormat::quickTime, 0, 0, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto info = photos::probeMedia(c.bytes);
        // Stops here when nothing was recognised, because the lines below dereference the
        // optional.
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->kind, c.kind);
        EXPECT_EQ(info->format, c.format);
        EXPECT_EQ(info->pixelWidth, c.width);
        EXPECT_EQ(info->pixelHeight, c.height);
        EXPECT_DOUBLE_EQ(info->duration, c.duration);
    }
}

TEST(MediaProbe, RefusesWhatIsNotCompleteMedia)
{
    // The markers are well formed, but no frame header ever gives a size.
    Bytes scanBeforeFrame { 0xFF, 0xD8, 0xFF, 0xDA, 0, 2, 0xFF, 0xD9 };
    Bytes cutJPEG = jpeg(4, 3);
    // Eight bytes hold the start marker, the frame marker, its length, the precision and only the
    // first byte of the height.
    cutJPEG.resize(8); // inside the frame header
    Bytes cutPNG = png(4, 3);
    // Signature, chunk length, type and width make 20 bytes, so the height is missing.
    cutPNG.resize(20);
    Bytes zeroPNG = png(0, 3);
    Bytes cutMovie = movie();
    // By default the media data comes last, so the movie header is still whole; the refusal rests
    // on the cut atom alone.
    cutMovie.resize(cutMovie.size() - 10); // the last atom claims more than the file holds
    Bytes noHeaderMovie = atom("ftyp", Bytes(8, 0));
    append(noHeaderMovie, atom("mdat", Bytes(16, 0)));
    // The timescale divides the duration, so zero leaves no length to compute.
    Bytes zeroTimescale = movie({ .timescale = 0 });
    Bytes text;
    append(text, std::string("just some text, not a picture"));

    const std::pair<const char*, Bytes> cases[] = {
        { "empty", {} },
        { "text", text },
        { "JPEG whose scan comes before any frame header", scanBeforeFrame },
        { "JPEG cut inside its frame header", cutJPEG },
        { "PNG cut inside IHDR", cutPNG },
        { "PNG of zero width", zeroPNG },
        { "movie cut short", cutMovie },
        { "movie without a movie header", noHeaderMovie },
        { "movie with a zero timescale", zeroTimescale },
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(photos::probeMedia(bytes).has_value());
    }
}

TEST(MediaProbe, ReadsFilesInPlace)
{
    TemporaryFolder folder;
    // With the header last, the probe has to get past the media data to find it.
    writeFile(folder.path() / "clip.mov", movie({ .headerLast = true }));
    auto info = photos::probeMediaFile(folder.path() / "clip.mov");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->kind, MediaKind::video);
    EXPECT_FALSE(photos::probeMediaFile(folder.path() / "absent.jpg").has_value());
    EXPECT_FALSE(photos::probeMediaFile(folder.path()).has_value()) << "a folder is not media";
}

} // namespace
