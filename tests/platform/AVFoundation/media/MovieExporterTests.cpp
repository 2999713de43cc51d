// Exporting: the composited picture on every frame, the source audio copied unchanged (or
// re-encoded where the container cannot hold it), the
// render size and source transform, partial ranges, progress, cancellation and failures.
#include "MediaTestSupport.h"

#include <AVFoundation/media/MovieExporter.h>
#include <AVFoundation/media/MovieReader.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>

using namespace mediatest;

namespace {

// The compositor in the first test spells these values out again as 250, 250, 20 with alpha 255,
// so a change here has to be made there too.
const Colour squareColour { 250, 250, 20 };

// A transparent overlay of the given size with an opaque square at [x0, x1) x [y0, y1).
CGImageRef squareOverlay(int width, int height, int x0, int y0, int x1, int y1)
{
    // The zero fill makes each pixel transparent black, so the video shows through wherever the
    // square does not write. The cast to size_t comes first so that the product is computed in the
    // wider type.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Rows are packed top to bottom with four bytes a pixel and no padding: for a width of
            // 64, pixel (16, 16) starts at byte (16 * 64 + 16) * 4 = 4160.
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = squareColour[0], p[1] = squareColour[1], p[2] = squareColour[2], p[3] = 255;
        }
    return CGImage::create(width, height, std::move(pixels));
}

// The tests here share one path: write a source movie whose frame i is filled with frameColour(i),
// export it with settings built on settingsFor(), then open the output with MovieReader and
// compare pixels, times and packets. The colours tell which source frame an output frame came
// from, so a dropped, repeated or reordered frame shows up as a wrong colour.
class MovieExporterTest : public MediaTest {
protected:
    // Gives settings that are valid as they stand; a test then changes just the fields it is
    // about. The output lands at path(output), and the rest keeps the defaults of
    // MovieExportSettings.
    MovieExportSettings settingsFor(const std::string& output)
    {
        MovieExportSettings s;
        s.outputPath = path(output);
        s.frameDuration = 0.1; // the source's rate: one output frame per source frame
        return s;
    }

    // The square sits at [16, 48) x [16, 32) of the 64 x 48 frame; it is checked just inside its
    // corners, and the frame's own colour just outside them.
    void expectSquareOnEveryFrame(const std::string& file, int frames)
    {
        auto reader = MovieReader::open(file);
        // A failed ASSERT leaves this helper but not the test that called it, so the caller's
        // later checks still run.
        ASSERT_TRUE(reader.ok()) << reader.error().description();
        // Frames are taken in order without seeking, so output frame i is held against source
        // frame i. That works because settingsFor() uses the source's own frame duration. Frames
        // beyond the given count go unnoticed here, which is why the caller also checks
        // frameCount.
        for (int i = 0; i < frames; ++i) {
            SCOPED_TRACE(testing::Message() << "frame " << i);
            auto frame = reader.value()->nextFrame();
            ASSERT_TRUE(frame.ok()) << frame.error().description();
            const CGImage& image = *frame->image;
            // Each point lies two pixels inside the square: columns 18 and 45 for a square
            // covering 16 to 47, rows 18 and 29 for one covering 16 to 31. The edge itself is left
            // out because lossy coding with halved chroma mixes the colours there.
            for (auto [x, y] : { std::pair { 18, 18 }, { 45, 18 }, { 18, 29 }, { 45, 29 } })
                EXPECT_TRUE(pixelNear(image, x, y, squareColour));
            // These points lie four pixels outside the square, and their colour depends on i, so
            // they also prove that the video under the overlay moves on from frame to frame.
            for (auto [x, y] : { std::pair { 12, 12 }, { 52, 12 }, { 12, 36 }, { 52, 36 } })
                EXPECT_TRUE(pixelNear(image, x, y, frameColour(i)));
        }
    }
};

TEST_F(MovieExporterTest, OverlayAndCompositorPaintEveryFrame)
{
    const std::string source = writeMovie("source.mov", 10);
    // Both ways of laying a picture over the video: the still overlay (blended in YUV) and a
    // compositor callback (in RGBA), here painting the same square.
    struct Row {
        const char* what;
        bool useOverlay;
    };
    // Both rows export to the same out.mov, so the second run also has to replace a file that is
    // already there.
    for (const Row& row : { Row { "still overlay", true }, Row { "compositor", false } }) {
        SCOPED_TRACE(row.what);
        MovieExportSettings s = settingsFor("out.mov");
        // Counted afresh for each row. The counter is atomic, so the total stays right whichever
        // thread the callback runs on.
        std::atomic<int> calls { 0 };
        // The 128 x 96 overlay is twice the 64 x 48 frame in both directions, so its square [32,
        // 96) x [32, 64) shrinks to [16, 48) x [16, 32), exactly where the compositor paints.
        if (row.useOverlay) {
            // Drawn at another scale, as the editor's canvas is: stretched to the render size.
            s.overlay = squareOverlay(128, 96, 32, 32, 96, 64);
        } else {
            // The time is checked before the counter goes up, so the first call expects 0 and the
            // third 0.2. The callback refers to the local counter, which therefore has to outlive
            // the exporter's run.
            s.compositor = [&](const CGImageRef& frame, double time) {
                EXPECT_NEAR(time, calls * 0.1, 1e-6);
                ++calls;
                // The frame arrives as a const image, so the square is painted into a copy of its
                // pixels and handed back as a new image.
                std::vector<std::uint8_t> pixels(frame->pixels()->begin(), frame->pixels()->end());
                for (int y = 16; y < 32; ++y)
                    for (int x = 16; x < 48; ++x)
                        std::copy_n(std::array<std::uint8_t, 4> { 250, 250, 20, 255 }.data(), 4, &pixels[(y * 64 + x) * 4]);
                return CGImage::create(64, 48, std::move(pixels));
            };
        }
        MovieExporter exporter(source, s);
        auto status = exporter.run();
        ASSERT_TRUE(status.ok()) << status.error().description();
        EXPECT_EQ(exporter.progress(), 1.0);
        // With the overlay no compositor is set, so zero calls are expected; otherwise there is
        // exactly one call for each of the ten frames.
        EXPECT_EQ(calls, row.useOverlay ? 0 : 10);
        expectSquareOnEveryFrame(s.outputPath, 10);
        const MovieInfo info = readMovieInfo(s.outputPath);
        ASSERT_EQ(info.videoTracks.size(), 1u);
        EXPECT_EQ(info.videoTracks[0].frameCount, 10);
        // Ten frames of 0.1 s give 1.0 s, which counts the last frame's own display time: measured
        // to the start of the last frame it would be 0.9.
        EXPECT_NEAR(info.videoTracks[0].duration, 1.0, 0.01);
    }
}

TEST_F(MovieExporterTest, AHalfTransparentOverlayIsLaidOnceOnEveryFrame)
{
    // Frames the decoder predicts from one another: an overlay blended into a picture the decoder
    // still uses, or twice into one, shows as a wrong colour under the half-covered square.
    const std::string source = writeMovie("source.mov", 24);
    constexpr std::uint8_t alpha = 128;
    std::vector<std::uint8_t> pixels(64 * 48 * 4, 0);
    for (int y = 16; y < 32; ++y)
        for (int x = 16; x < 48; ++x) {
            std::uint8_t* p = &pixels[(y * 64 + x) * 4];
            p[0] = p[1] = p[2] = alpha; // premultiplied half-white
            p[3] = alpha;
        }
    const CGImageRef overlay = CGImage::create(64, 48, std::move(pixels));
    auto under = [&](Colour c) {
        Colour out;
        for (int i = 0; i < 3; ++i)
            out[i] = static_cast<std::uint8_t>(alpha + c[i] * (255 - alpha) / 255);
        return out;
    };
    // One output frame per source frame, and two (a composed frame sent twice).
    for (const int perSource : { 1, 2 }) {
        SCOPED_TRACE(testing::Message() << perSource << " output frames per source frame");
        MovieExportSettings s = settingsFor("out.mov");
        s.frameDuration = 0.1 / perSource;
        s.overlay = overlay;
        ASSERT_TRUE(MovieExporter(source, s).run().ok());
        auto reader = MovieReader::open(s.outputPath);
        ASSERT_TRUE(reader.ok());
        EXPECT_EQ(reader.value()->info().videoTracks.at(0).frameCount, 24 * perSource);
        for (int i = 0; i < 24 * perSource; ++i) {
            SCOPED_TRACE(testing::Message() << "output frame " << i);
            auto frame = reader.value()->nextFrame();
            ASSERT_TRUE(frame.ok());
            const Colour shown = frameColour(i / perSource);
            EXPECT_TRUE(pixelNear(*frame->image, 32, 24, under(shown), 10));
            EXPECT_TRUE(pixelNear(*frame->image, 8, 8, shown));
        }
    }
}

TEST_F(MovieExporterTest, SourceAudioIsCopiedUnchanged)
{
    const std::string source = writeMovie("source.mov", 10);
    MovieExportSettings s = settingsFor("video.mp4");
    // Set explicitly because the name ends in mp4: the chosen container has to win over the
    // extension.
    s.container = ContainerFormat::QuickTime;
    // Painting an overlay changes the video's pixels, so the pictures have to be encoded anew
    // while the sound next to them stays as it was.
    s.overlay = squareOverlay(64, 48, 16, 16, 48, 32);
    ASSERT_TRUE(MovieExporter(source, s).run().ok());

    auto in = MovieReader::open(source);
    auto out = MovieReader::open(s.outputPath);
    ASSERT_TRUE(in.ok() && out.ok());
    auto before = in.value()->audioPackets();
    auto after = out.value()->audioPackets();
    ASSERT_TRUE(before.ok() && after.ok());
    // Without this check, two empty packet lists would count as equal and the test would prove
    // nothing.
    ASSERT_FALSE(before->empty());
    // The loop indexes both lists with one counter, so a difference in length has to stop the test
    // first.
    ASSERT_EQ(after->size(), before->size());
    for (std::size_t i = 0; i < before->size(); ++i) {
        SCOPED_TRACE(testing::Message() << "packet " << i);
        // The bytes are compared exactly, since encoding again would change them; the times are
        // doubles and get a slack of 0.1 ms.
        EXPECT_EQ((*after)[i].data, (*before)[i].data);
        EXPECT_NEAR((*after)[i].time, (*before)[i].time, 1e-4);
        EXPECT_NEAR((*after)[i].duration, (*before)[i].duration, 1e-4);
    }
    EXPECT_EQ(out.value()->info().audioTracks.at(0).sampleRate, 44100);
}

// Sound the output container can hold is copied packet for packet; sound it cannot (16-bit PCM
// into MPEG-4) is decoded and encoded again as AAC, over the same span of time.
TEST_F(MovieExporterTest, SoundIsCopiedWhereTheContainerHoldsItElseReencoded)
{
    // The movies written by the test support carry AAC sound, so a source with PCM sound has to
    // come from the ffmpeg command line tool. Without the tool the test is skipped, not failed.
    if (std::system("ffmpeg -version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    const std::string source = path("pcm.mov");
    // Two generated inputs, a red 64 x 48 picture at 10 frames a second and a 440 Hz tone, each
    // one second long. The output path is quoted for the shell so that spaces in it do no harm.
    const std::string make = "ffmpeg -y -v error -f lavfi -i color=c=red:size=64x48:rate=10:duration=1 -f lavfi -i "
                             "sine=frequency=440:sample_rate=44100:duration=1 -c:v libx264 -pix_fmt yuv420p -c:a pcm_s16le \""
        + source + "\"";
    ASSERT_EQ(std::system(make.c_str()), 0);
    auto in = MovieReader::open(source);
    ASSERT_TRUE(in.ok());
    // Guards the premise of the test: if the source did not hold 16-bit PCM, neither row would
    // show what it is meant to show.
    ASSERT_EQ(in.value()->info().audioTracks.at(0).codec, "pcm_s16le");
    // Both rows are measured against the duration the source reports, not against a nominal
    // second.
    const double sourceDuration = in.value()->info().audioTracks.at(0).duration;
    auto sourcePackets = in.value()->audioPackets();
    ASSERT_TRUE(sourcePackets.ok());

    struct Row {
        const char* file;
        ContainerFormat container;
        const char* codec;
    };
    // The two rows share source, overlay and checks and differ in the container alone, so that
    // choice is what decides between copying and encoding.
    for (const Row& row : { Row { "copied.mov", ContainerFormat::QuickTime, "pcm_s16le" }, Row { "reencoded.mp4", ContainerFormat::MPEG4, "aac" } }) {
        SCOPED_TRACE(row.file);
        MovieExportSettings s = settingsFor(row.file);
        s.container = row.container;
        s.overlay = squareOverlay(64, 48, 16, 16, 48, 32);
        auto status = MovieExporter(source, s).run();
        ASSERT_TRUE(status.ok()) << status.error().description();
        auto out = MovieReader::open(s.outputPath);
        ASSERT_TRUE(out.ok());
        for (int i = 0; i < 10; ++i) {
            auto frame = out.value()->nextFrame();
            ASSERT_TRUE(frame.ok()) << "frame " << i;
            // Point (30, 24) lies inside the square and (8, 8) outside it, where the red source
            // has to show.
            EXPECT_TRUE(pixelNear(*frame->image, 30, 24, squareColour)) << "frame " << i;
            EXPECT_TRUE(pixelNear(*frame->image, 8, 8, { 254, 0, 0 })) << "frame " << i;
        }
        ASSERT_EQ(out.value()->info().audioTracks.size(), 1u);
        EXPECT_EQ(out.value()->info().audioTracks[0].codec, row.codec);
        // The slack of 50 ms is about two AAC frames, each 1024 / 44100 = 23 ms long.
        EXPECT_NEAR(out.value()->info().audioTracks[0].duration, sourceDuration, 0.05);
        auto sound = out.value()->decodedAudio();
        ASSERT_TRUE(sound.ok());
        // The tone is there throughout, not silence (a sine of amplitude a has RMS a / sqrt 2).
        double sum = 0;
        for (float v : sound->samples)
            sum += double(v) * v;
        // An RMS of 0.05 belongs to a sine of amplitude 0.07, so a faint tone passes and silence
        // does not. With no samples at all the division gives NaN, which also fails the
        // comparison.
        EXPECT_GT(std::sqrt(sum / double(sound->samples.size())), 0.05);
        // Packets are compared for the copied row alone; AAC packets cannot equal PCM ones.
        if (row.container == ContainerFormat::QuickTime) {
            auto packets = out.value()->audioPackets();
            ASSERT_TRUE(packets.ok());
            ASSERT_EQ(packets->size(), sourcePackets->size());
            for (std::size_t i = 0; i < packets->size(); ++i)
                EXPECT_EQ((*packets)[i].data, (*sourcePackets)[i].data) << "packet " << i;
        }
    }
}

TEST_F(MovieExporterTest, PortraitSourceIsTurnedIntoTheRenderSize)
{
    // A portrait recording (natural 64 x 48, turned a quarter clockwise) exported as the editor
    // does: render size swapped to 48 x 64, the layer transform = the preferred transform.
    MovieWriterSettings w = defaults();
    // The writer stores the pixels unturned and notes the turn as the transform { 0, 1, -1, 0, 48,
    // 0 }, which takes stored (x, y) to (48 - y, x) and so 64 x 48 to 48 x 64.
    w.orientation = { 90, false };
    // The last argument leaves the sound out, so the export is expected to have no audio track
    // either.
    const std::string source = writeMovie("portrait.mov", 3, w, false);
    const MovieInfo sourceInfo = readMovieInfo(source);
    MovieExportSettings s = settingsFor("out.mov");
    s.renderWidth = 48;
    s.renderHeight = 64;
    // Read back from the file rather than spelled out, so the test passes on what a player of the
    // source would see.
    s.sourceTransform = sourceInfo.videoTracks.at(0).preferredTransform;
    s.overlay = squareOverlay(48, 64, 0, 0, 24, 8); // a bar along the top-left of the upright picture
    ASSERT_TRUE(MovieExporter(source, s).run().ok());

    auto reader = MovieReader::open(s.outputPath);
    ASSERT_TRUE(reader.ok());
    const VideoTrackInfo& track = reader.value()->info().videoTracks.at(0);
    EXPECT_EQ(track.width, 48);
    EXPECT_EQ(track.height, 64);
    EXPECT_TRUE(track.preferredTransform.isIdentity()) << "the turn is in the pixels now";
    EXPECT_TRUE(reader.value()->info().audioTracks.empty());
    // At 10 frames a second, 0.2 is the start of the third frame, hence frameColour(2) below. The
    // point (4, 3) lies in the bar, showing that the overlay is placed in the upright picture, and
    // (40, 40) lies clear of it.
    auto frame = reader.value()->frameAt(0.2);
    ASSERT_TRUE(frame.ok());
    EXPECT_TRUE(pixelNear(*frame->image, 4, 3, squareColour));
    EXPECT_TRUE(pixelNear(*frame->image, 40, 40, frameColour(2)));
}

TEST_F(MovieExporterTest, FrameDurationAndTimeRangeShapeTheOutput)
{
    const std::string source = writeMovie("source.mov", 10); // 10 fps, 1 s
    ASSERT_NEAR(MovieExporter::sourceTimeRange(source).value().duration, 1.0, 0.05);

    // At 30 fps every source frame is shown three times; the range keeps [0.3, 0.8).
    MovieExportSettings s = settingsFor("out.mov");
    // Half a second at 30 frames a second makes the 15 output frames expected below.
    s.frameDuration = 1.0 / 30;
    // The second number is a duration, not an end: 0.3 + 0.5 = 0.8.
    s.timeRange = MediaTimeRange { 0.3, 0.5 };
    ASSERT_TRUE(MovieExporter(source, s).run().ok());
    auto reader = MovieReader::open(s.outputPath);
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(reader.value()->info().videoTracks.at(0).frameCount, 15);
    EXPECT_NEAR(reader.value()->info().videoTracks.at(0).duration, 0.5, 0.01);
    // Output times start again at 0, while the pictures start at source frame 3. The integer
    // division holds each source frame for three output frames: i = 4 shows 3 + 1 = 4, and the
    // last, i = 14, shows 3 + 4 = 7.
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(testing::Message() << "output frame " << i);
        auto frame = reader.value()->nextFrame();
        ASSERT_TRUE(frame.ok());
        EXPECT_NEAR(frame->time, i / 30.0, 1e-3);
        EXPECT_TRUE(pixelNear(*frame->image, 32, 24, frameColour(3 + i / 3)));
    }
    // The audio follows the range: it starts at the range's start.
    auto packets = reader.value()->audioPackets();
    ASSERT_TRUE(packets.ok());
    ASSERT_FALSE(packets->empty());
    double end = 0;
    for (const auto& p : packets.value())
        end = std::max(end, p.time + p.duration);
    // Sound is cut at whole packets, so the end may be off by three AAC frames, about 0.07 s.
    // Sound copied without regard to the range would end near 1.0 and fail.
    EXPECT_NEAR(end, 0.5, 3 * 1024 / 44100.0);
}

TEST_F(MovieExporterTest, CancelStopsWithCancelled)
{
    const std::string source = writeMovie("source.mov", 10);
    MovieExportSettings s = settingsFor("out.mov");
    // The compositor has to be in the settings before the exporter is built, yet it needs the
    // exporter to cancel it. The pointer closes this circle: it is filled in after construction
    // and before run(), because the third call follows it.
    MovieExporter* self = nullptr;
    int calls = 0;
    s.compositor = [&](const CGImageRef& frame, double) {
        // The cancel comes from inside run() itself, and the third frame is still returned as
        // usual; the exporter has to notice the request afterwards.
        if (++calls == 3)
            self->cancel(); // as a cancelExport arriving mid-way
        return frame;
    };
    MovieExporter exporter(source, s);
    self = &exporter;
    auto status = exporter.run();
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().code, MediaErrorCode::Cancelled);
    // Fewer than ten calls is all that is required, not exactly three, so the exporter may finish
    // work it has already begun.
    EXPECT_LT(calls, 10);
    EXPECT_LT(exporter.progress(), 1.0);
}

TEST_F(MovieExporterTest, FailuresAreResults)
{
    const std::string source = writeMovie("source.mov", 3);
    // The temporary stream closes at the end of the statement, so the text is on disk before an
    // exporter opens the file.
    std::ofstream(path("garbage.mov")) << "not a movie";

    struct Row {
        const char* what;
        std::string source;
        MovieExportSettings settings;
        MediaErrorCode expected;
    };
    // Starts from valid settings and applies one change, so the error of a row can be traced to
    // that change.
    auto with = [&](auto change) {
        MovieExportSettings s = settingsFor("out.mov");
        change(s);
        return s;
    };
    // A missing file and an unreadable one are told apart: CannotOpen against NotAMovie. The bad
    // settings all give InvalidArgument: a width of 63 does not fit chroma of half the width, and
    // the range starts at 5 s while three frames last 0.3 s.
    const Row rows[] = {
        { "missing source", path("missing.mov"), with([](auto&) {}), MediaErrorCode::CannotOpen },
        { "garbage source", path("garbage.mov"), with([](auto&) {}), MediaErrorCode::NotAMovie },
        { "unwritable output", source, with([&](auto& s) { s.outputPath = path("no/such/folder/out.mov"); }), MediaErrorCode::CannotOpen },
        { "odd render size", source, with([](auto& s) { s.renderWidth = 63, s.renderHeight = 48; }), MediaErrorCode::InvalidArgument },
        { "zero frame duration", source, with([](auto& s) { s.frameDuration = 0; }), MediaErrorCode::InvalidArgument },
        { "skewed transform", source, with([](auto& s) { s.sourceTransform = { 1, 0.5, 0, 1, 0, 0 }; }), MediaErrorCode::InvalidArgument },
        { "range past the end", source, with([](auto& s) { s.timeRange = MediaTimeRange { 5, 1 }; }), MediaErrorCode::InvalidArgument },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Construction takes the bad values without complaint; the error comes out as the result
        // of run().
        auto status = MovieExporter(row.source, row.settings).run();
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().code, row.expected) << status.error().description();
    }
}

} // namespace
