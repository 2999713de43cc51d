// Reading movies: frames at a time, sequential playback with seeking, turning frames upright,
// the audio packets, and files that are not movies.
#include "MediaTestSupport.h"

#include <AVFoundation/media/MovieReader.h>

#include <fstream>

using namespace mediatest;

namespace {

// The tests share clip(), a short movie whose frames are known by colour and by time, so each
// check can tell which frame the reader delivered. Where a test needs other keyframes, a turned
// picture or damaged bytes, it makes its own file first and then opens it the same way.
class MovieReaderTest : public MediaTest {
protected:
    // 10 frames at 10 fps: frame i covers [i / 10, (i + 1) / 10) and shows frameColour(i).
    std::string clip() { return writeMovie("clip.mov", 10); }
};

TEST_F(MovieReaderTest, FrameAtATimeIsTheFrameOnScreen)
{
    // One reader serves all the rows, so a request must not depend on where the one before it left
    // the decoder.
    auto reader = MovieReader::open(clip());
    ASSERT_TRUE(reader.ok()) << reader.error().description();
    // The frame is the one whose span holds the time, not the nearest one: 0.999 is closest to a
    // tenth frame start at 1.0, but it lies in [0.9, 1.0) and gives frame 9.
    struct Row {
        double time;
        int frame;
    };
    // Out of order on purpose: every request seeks on its own.
    const Row rows[] = {
        { 1.0 / 60, 0 }, // the camera screen's thumbnail time
        { 0.0, 0 },
        { 0.55, 5 },
        { 0.3, 3 },      // exactly on a frame start
        { 0.999, 9 },
        { 0.1499, 1 },
        { 5.0, 9 },      // past the end: the last frame
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "t = " << row.time);
        auto frame = reader.value()->frameAt(row.time);
        ASSERT_TRUE(frame.ok()) << frame.error().description();
        // The reported time is the start of the frame, not the time asked for: a request for 0.55
        // reports 0.5.
        EXPECT_NEAR(frame->time, row.frame / 10.0, 1e-3);
        ASSERT_EQ(frame->image->width(), 64u);
        EXPECT_TRUE(pixelNear(*frame->image, 32, 24, frameColour(row.frame)));
        // Each picture is one flat colour, so the corner has to match the middle; a picture
        // decoded in part would differ.
        EXPECT_TRUE(pixelNear(*frame->image, 0, 0, frameColour(row.frame)));
    }
}

TEST_F(MovieReaderTest, ToleranceAcceptsTheNearestKeyframe)
{
    // Keyframes every 4 frames (0, 0.4, 0.8), the colour changing only with them, so no scene
    // cut adds keyframes of its own.
    MovieWriterSettings settings = defaults();
    // Counted in frames, not seconds. The colour index i / 4 below changes in step with it: frames
    // 0 to 3 show colour 0, frames 4 to 7 colour 1, and frames 8 and 9 colour 2.
    settings.encoder.keyframeInterval = 4;
    settings.hasAudio = false;
    {
        // The inner block destroys the writer before the file is opened for reading.
        auto writer = MovieWriter::open(path("gop.mov"), settings);
        ASSERT_TRUE(writer.ok());
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(writer.value()->appendVideoFrame(*solidImage(64, 48, frameColour(i / 4)), i * 0.1).ok());
        ASSERT_TRUE(writer.value()->finish().ok());
    }
    auto reader = MovieReader::open(path("gop.mov"));
    ASSERT_TRUE(reader.ok());
    // The default tolerance asks for the exact frame. Frame 7 is no keyframe, so the decoder has
    // to start at 0.4 and work through frames 4, 5 and 6 to reach it.
    auto exact = reader.value()->frameAt(0.7);
    ASSERT_TRUE(exact.ok());
    EXPECT_NEAR(exact->time, 0.7, 1e-3);
    auto loose = reader.value()->frameAt(0.7, FrameTolerance::any());
    ASSERT_TRUE(loose.ok());
    EXPECT_NEAR(loose->time, 0.4, 1e-3) << "the keyframe before the time needs no further decoding";
    EXPECT_TRUE(pixelNear(*loose->image, 10, 10, frameColour(1)));
    // The two numbers are the slack before and after the time. Decoding from the keyframe meets
    // 0.4 and 0.5, both too early for 0.7 - 0.15 = 0.55, and stops at 0.6.
    auto window = reader.value()->frameAt(0.7, { 0.15, 0 });
    ASSERT_TRUE(window.ok());
    EXPECT_NEAR(window->time, 0.6, 1e-3) << "the first decoded frame inside [0.55, 0.7]";
}

TEST_F(MovieReaderTest, SequentialDecodingLoopsWithSeek)
{
    auto reader = MovieReader::open(clip());
    ASSERT_TRUE(reader.ok());
    auto& r = *reader.value();
    // The second round shows that a seek also clears the end-of-stream state; otherwise its first
    // nextFrame() would fail.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        for (int i = 0; i < 10; ++i) {
            auto frame = r.nextFrame();
            ASSERT_TRUE(frame.ok()) << frame.error().description();
            EXPECT_NEAR(frame->time, i / 10.0, 1e-3);
            EXPECT_TRUE(pixelNear(*frame->image, 5, 5, frameColour(i)));
        }
        // The eleventh call reports the end as an error with its own code, so a player can tell it
        // from a real failure and loop.
        auto end = r.nextFrame();
        ASSERT_FALSE(end.ok());
        EXPECT_EQ(end.error().code, MediaErrorCode::EndOfStream);
        ASSERT_TRUE(r.seek(0).ok()); // the editor's loop: back to the start at the end
    }
    // The target lies inside frame 4, which covers [0.4, 0.5), so playback goes on with the whole
    // of that frame rather than with the next one at 0.5.
    ASSERT_TRUE(r.seek(0.45).ok());
    auto frame = r.nextFrame();
    ASSERT_TRUE(frame.ok());
    EXPECT_NEAR(frame->time, 0.4, 1e-3) << "the frame on screen at 0.45";
}

TEST_F(MovieReaderTest, ShownOrientationTurnsThePixels)
{
    // A frame with a marked top-left quadrant, recorded turned a quarter clockwise: shown upright
    // the mark is in the top-right quadrant and the frame is 48 x 64.
    std::vector<std::uint8_t> pixels(64 * 48 * 4);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            // The mark fills x 0 to 31 and y 0 to 23 and is red on blue. A picture marked in one
            // quadrant looks different after each turn and each flip, which a flat colour could
            // not show.
            const bool mark = x < 32 && y < 24;
            std::uint8_t* p = &pixels[(y * 64 + x) * 4];
            p[0] = mark ? 230 : 20, p[1] = 20, p[2] = mark ? 20 : 230, p[3] = 255;
        }
    const CGImageRef marked = CGImage::create(64, 48, std::move(pixels));
    MovieWriterSettings settings = defaults();
    settings.orientation = { 90, false };
    settings.hasAudio = false;
    {
        auto writer = MovieWriter::open(path("portrait.mov"), settings);
        ASSERT_TRUE(writer.ok());
        ASSERT_TRUE(writer.value()->appendVideoFrame(*marked, 0).ok());
        ASSERT_TRUE(writer.value()->finish().ok());
    }
    auto reader = MovieReader::open(path("portrait.mov"));
    ASSERT_TRUE(reader.ok());
    // Stored leaves the turn out: the picture keeps its 64 x 48 size and the mark its top-left
    // place.
    auto stored = reader.value()->frameAt(0, FrameTolerance::exact(), FrameOrientation::Stored);
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored->image->width(), 64u);
    EXPECT_TRUE(pixelNear(*stored->image, 8, 8, { 230, 20, 20 }));
    // The turn takes stored pixel (x, y) to (47 - y, x). The mark therefore moves to x 24 to 47
    // and y 0 to 31, and stored (8, 7) appears at (40, 8). A turn the other way would put it at
    // the bottom left.
    auto shown = reader.value()->frameAt(0, FrameTolerance::exact(), FrameOrientation::Shown);
    ASSERT_TRUE(shown.ok());
    // The size is asserted before the pixels are read, because row 56 exists in the turned picture
    // but not in one 48 rows high.
    ASSERT_EQ(shown->image->width(), 48u);
    ASSERT_EQ(shown->image->height(), 64u);
    EXPECT_TRUE(pixelNear(*shown->image, 40, 8, { 230, 20, 20 })) << "top right";
    EXPECT_TRUE(pixelNear(*shown->image, 8, 8, { 20, 20, 230 })) << "top left";
    EXPECT_TRUE(pixelNear(*shown->image, 40, 56, { 20, 20, 230 })) << "bottom right";
}

TEST_F(MovieReaderTest, AudioPacketsCoverTheRecording)
{
    auto reader = MovieReader::open(clip());
    ASSERT_TRUE(reader.ok());
    auto packets = reader.value()->audioPackets();
    ASSERT_TRUE(packets.ok());
    ASSERT_FALSE(packets->empty());
    double end = 0;
    for (const auto& p : packets.value()) {
        EXPECT_FALSE(p.data.empty());
        end = std::max(end, p.time + p.duration);
    }
    // AAC sound comes in frames of 1024 samples, so the last packet seldom ends exactly on the
    // second. Two frames, about 46 ms, are allowed.
    EXPECT_NEAR(end, 1.0, 2 * 1024 / 44100.0);
    // Reading the audio rewinds the video.
    auto first = reader.value()->nextFrame();
    ASSERT_TRUE(first.ok());
    EXPECT_NEAR(first->time, 0, 1e-3);

    auto silent = MovieReader::open(writeMovie("silent.mov", 3, defaults(), false));
    ASSERT_TRUE(silent.ok());
    EXPECT_TRUE(silent.value()->info().audioTracks.empty());
    // A movie without sound is no error: the call succeeds and the list is empty.
    auto none = silent.value()->audioPackets();
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->empty());
}

TEST_F(MovieReaderTest, FilesThatAreNotMoviesHaveNoTracks)
{
    const std::string good = clip();
    std::ifstream in(good, std::ios::binary);
    // The iterators copy the raw bytes, zeros and line ends included. The extra parentheses keep
    // the line from being read as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Makes sure that the half and the first 64 bytes used below are real cuts of a larger file.
    ASSERT_GT(bytes.size(), 1000u);
    std::string garbage(4096, '\0');
    // The bytes come from a fixed formula, starting 13, 151, so a failure can be repeated exactly.
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919 + 13) % 251);

    struct Row {
        const char* what;
        std::string content;
    };
    // In the row without an index, the search finds the type name of the last moov box. The box
    // begins four bytes earlier with its size, so subtracting 4 removes the box whole and leaves
    // the media data before it.
    const Row rows[] = {
        { "empty", "" },
        { "truncated to half", bytes.substr(0, bytes.size() / 2) },
        { "only the first 64 bytes", bytes.substr(0, 64) },
        { "no index (a recording cut off before it ended)", bytes.substr(0, bytes.rfind("moov") - 4) },
        { "garbage", garbage },
        { "text", "this is not a movie\n" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string file = path("bad.mov");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << row.content;
        // The two ways in report the same failure differently: readMovieInfo() returns a
        // description with no tracks and zero duration, while open() returns an error with a code.
        const MovieInfo info = readMovieInfo(file);
        EXPECT_FALSE(info.hasTracks());
        EXPECT_EQ(info.duration, 0);
        auto reader = MovieReader::open(file);
        ASSERT_FALSE(reader.ok());
        EXPECT_EQ(reader.error().code, MediaErrorCode::NotAMovie) << reader.error().description();
    }
    // A file that is not there gets a different code from one that is there but cannot be
    // understood.
    auto missing = MovieReader::open(path("missing.mov"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, MediaErrorCode::CannotOpen);
}

TEST_F(MovieReaderTest, LimitsRefuseOversizedPicturesAndSlowReads)
{
    const std::string file = clip();
    ReadLimits small;
    // The limit is 1024 pixels and the clip has 64 * 48 = 3072. Opening still succeeds and
    // describes the track, but no video can be decoded from it, so asking for a frame reports
    // NoVideoTrack.
    small.maxPixels = 32 * 32; // the clip is 64 x 48
    auto reader = MovieReader::open(file, small);
    ASSERT_TRUE(reader.ok()) << "the tracks are still described";
    EXPECT_EQ(reader.value()->info().videoTracks.at(0).width, 64);
    auto frame = reader.value()->frameAt(0);
    ASSERT_FALSE(frame.ok());
    EXPECT_EQ(frame.error().code, MediaErrorCode::NoVideoTrack);

    ReadLimits expired;
    expired.deadlineSeconds = -1; // already past: the first blocking read is interrupted
    // Opening already reads from the file, so the timeout shows here and not at the first frame.
    auto late = MovieReader::open(file, expired);
    ASSERT_FALSE(late.ok());
    EXPECT_EQ(late.error().code, MediaErrorCode::Timeout);
}

TEST_F(MovieReaderTest, AMovieClaimingMoreThanTheLimitsIsRefusedByName)
{
    const std::string file = clip(); // 10 frames, one second
    struct Case {
        const char* what;
        ReadLimits limits;
    };
    // Each case tightens one limit and leaves the other at its default, so TooLong can be put down
    // to that limit: 0.5 s against one second, 9 frames against 10.
    ReadLimits shortCap, fewFrames;
    shortCap.maxDurationSeconds = 0.5;
    fewFrames.maxFrameCount = 9;
    for (const Case& c : { Case { "duration", shortCap }, Case { "frame count", fewFrames } }) {
        SCOPED_TRACE(c.what);
        auto reader = MovieReader::open(file, c.limits);
        ASSERT_FALSE(reader.ok());
        EXPECT_EQ(reader.error().code, MediaErrorCode::TooLong);
        // The message has to contain the file's path, so that a log line tells which movie was
        // refused.
        EXPECT_NE(reader.error().message.find(file), std::string::npos) << reader.error().message;
        EXPECT_TRUE(readMovieInfo(file, c.limits).videoTracks.empty()) << "described as no movie at all";
    }
    // Exactly the frame count is within the limit; the defaults leave room for far longer
    // recordings than the camera makes.
    ReadLimits exact;
    // The duration is left some room above one second, since the sound may run slightly past the
    // last picture. The frame count gets none: 10 against 10 shows that the limit itself is still
    // accepted.
    exact.maxDurationSeconds = 1.5;
    exact.maxFrameCount = 10;
    EXPECT_TRUE(MovieReader::open(file, exact).ok());
    // The default has to allow at least 30 * 120 = 3600 seconds, an hour.
    EXPECT_GE(ReadLimits {}.maxDurationSeconds, 30 * 120.0);
}

} // namespace
