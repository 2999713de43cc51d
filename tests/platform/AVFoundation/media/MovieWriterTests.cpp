// Writing movies: what a recording leaves on disk, the orientation as display matrix, and every
// way a write can fail.
#include "MediaTestSupport.h"

#include <AVFoundation/media/MovieReader.h>
#include <AVFoundation/media/PictureConverter.h>
#include <AVFoundation/media/SyntheticMicrophone.h>

#include <cstdio>
#include <cstring>
#include <fstream>

using namespace mediatest;

namespace {

// The tests write through MovieWriter in its required order, open, append with rising times, then
// finish, and judge the result by what can be read back from disk. The failure tests check at
// which of these steps an error appears and which code it carries. The fixture itself adds nothing
// to its base.
class MovieWriterTest : public MediaTest {};

TEST_F(MovieWriterTest, WrittenMovieReadsBackWithItsTracks)
{
    const std::string file = writeMovie("clip.mov", 20); // 2 s at 10 fps, with a tone
    const MovieInfo info = readMovieInfo(file);
    // The counts are asserted first because the code below takes element 0 of both lists.
    ASSERT_EQ(info.videoTracks.size(), 1u);
    ASSERT_EQ(info.audioTracks.size(), 1u);
    const VideoTrackInfo& video = info.videoTracks[0];
    EXPECT_EQ(video.codec, "h264");
    EXPECT_EQ(video.width, 64);
    EXPECT_EQ(video.height, 48);
    EXPECT_NEAR(video.frameRate, 10.0, 0.01);
    // The frame count is optional, so its presence is asserted before it is dereferenced.
    ASSERT_TRUE(video.frameCount.has_value());
    EXPECT_EQ(*video.frameCount, 20);
    EXPECT_NEAR(video.duration, 2.0, 0.01);
    EXPECT_TRUE(video.preferredTransform.isIdentity());
    EXPECT_EQ(info.audioTracks[0].codec, "aac");
    EXPECT_EQ(info.audioTracks[0].sampleRate, 44100);
    EXPECT_EQ(info.audioTracks[0].channels, 1);
    // The whole movie gets more slack than the video track, because the sound ends on a codec
    // frame that may reach past the last picture.
    EXPECT_NEAR(info.duration, 2.0, 0.05);
}

TEST_F(MovieWriterTest, FramesThatChangeInPartsShowEveryChange)
{
    // A camera's frames differ from their predecessor in a band, everywhere, or not at all (the
    // same pixels handed in twice); each decoded frame must show its own picture.
    const int width = 64, height = 48;
    const mediatest::Colour red { 220, 30, 30 }, blue { 40, 50, 220 }, green { 30, 200, 40 };
    // Builds a red picture with rows top up to but not including bottom in another colour, so that
    // two pictures in a row can differ in just those rows.
    auto banded = [&](int top, int bottom, mediatest::Colour band) {
        std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const mediatest::Colour c = y >= top && y < bottom ? band : red;
                std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 4];
                p[0] = std::uint8_t(c[0]), p[1] = std::uint8_t(c[1]), p[2] = std::uint8_t(c[2]), p[3] = 255;
            }
        return CGImage::create(width, height, std::move(pixels));
    };
    // Kept in a variable so that one and the same image object is appended twice. The two calls of
    // banded(17, 31, blue) instead give equal pixels in separate objects, so repeats are covered
    // both ways.
    const CGImageRef allGreen = mediatest::solidImage(width, height, green);
    // Bands starting and ending on odd rows share chroma rows with their neighbours.
    const CGImageRef frames[] = { mediatest::solidImage(width, height, red), banded(17, 31, blue), banded(17, 31, blue),
        mediatest::solidImage(width, height, red), banded(0, 9, blue), banded(41, 48, blue), allGreen, allGreen,
        mediatest::solidImage(width, height, red) };
    const std::string file = path("parts.mov");
    MovieWriterSettings settings = defaults();
    settings.hasAudio = false;
    auto writer = MovieWriter::open(file, settings);
    ASSERT_TRUE(writer);
    // The times are spaced by the frame rate in the settings and rise strictly, as the writer
    // demands.
    for (std::size_t i = 0; i < std::size(frames); ++i)
        ASSERT_TRUE(writer.value()->appendVideoFrame(*frames[i], double(i) / settings.frameRate));
    ASSERT_TRUE(writer.value()->finish());

    auto reader = MovieReader::open(file);
    ASSERT_TRUE(reader);
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(i);
        auto decoded = reader.value()->nextFrame();
        ASSERT_TRUE(decoded);
        const CGImage& shown = *decoded.value().image;
        // Row 2 lies in the band from 0 to 8, row 24 in the one from 17 to 30 and row 45 in the
        // one from 41 to 47, while rows 12 and 36 lie outside all three. The expected colour is
        // read from the picture that was handed in, so row 24 must turn red again once its band is
        // gone.
        for (int y : { 2, 12, 24, 36, 45 })
            EXPECT_TRUE(mediatest::pixelNear(shown, 32, y, { frames[i]->pixel(32, y)[0], frames[i]->pixel(32, y)[1], frames[i]->pixel(32, y)[2] }));
    }
}

// Converts one picture in a single go and the same picture by patching its changed rows into an
// older frame, then demands identical bytes. It touches no files and so does without the fixture.
TEST(PictureConverterTest, ABandOfRowsConvertsToWhatTheWholePictureGivesThere)
{
    const int width = 70, height = 40;
    // The colours vary with both x and y, so a row written to the wrong place does not match by
    // chance. Values above 255 wrap in the cast: at x = 69 a changed pixel has 207 + 90 = 297,
    // stored as 41.
    auto picture = [&](int changedTop, int changedBottom) {
        std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 4];
                const bool changed = y >= changedTop && y < changedBottom;
                p[0] = std::uint8_t(x * 3 + (changed ? 90 : 0)), p[1] = std::uint8_t(y * 5), p[2] = std::uint8_t((x * y) & 0xFF);
                p[3] = 255;
            }
        return CGImage::create(width, height, std::move(pixels));
    };
    auto frame = [&] {
        media::FramePtr f = media::makeFrame();
        // Format, width and height have to be set before av_frame_get_buffer(), which works out
        // the size of the planes from them.
        f->format = AV_PIX_FMT_YUV420P;
        f->width = width;
        f->height = height;
        // An EXPECT, because an ASSERT returns without a value and could not be used in a lambda
        // that returns the frame.
        EXPECT_GE(av_frame_get_buffer(f.get(), 0), 0);
        return f;
    };
    // The range (0, 0) is empty, so the first picture has no changed rows; the second differs from
    // it in rows 11 to 22.
    const CGImageRef before = picture(0, 0), after = picture(11, 23);
    media::PictureConverter converter;
    media::FramePtr whole = frame(), patched = frame();
    ASSERT_TRUE(converter.imageToFrame(*after, *whole));
    // The patched frame is first filled from the old picture. Its rows outside the band keep that
    // content, which is right because both pictures agree there.
    ASSERT_TRUE(converter.imageToFrame(*before, *patched));
    // One chroma row serves two picture rows, so the changed rows 11 to 22 are widened to even
    // bounds: start 10, end 24, which makes 14 rows. Starting at 11 would split the chroma row
    // shared by rows 10 and 11.
    ASSERT_TRUE(converter.imageRowsToFrame(*after, *patched, 10, 14)); // rows 10 ... 23, whole chroma rows
    for (int plane = 0; plane < 3; ++plane) {
        // The first plane holds the brightness at full size, 40 rows of 70 bytes; the two chroma
        // planes are halved both ways, 20 rows of 35 bytes.
        const int rows = plane == 0 ? height : height / 2, bytes = plane == 0 ? width : width / 2;
        // Rows are compared one by one over the visible bytes, since linesize may include padding
        // whose content means nothing.
        for (int y = 0; y < rows; ++y)
            ASSERT_EQ(std::memcmp(whole->data[plane] + y * whole->linesize[plane], patched->data[plane] + y * patched->linesize[plane], bytes), 0)
                << "plane " << plane << " row " << y;
    }
}

TEST_F(MovieWriterTest, ContainerFollowsTheExtensionUnlessChosen)
{
    // The file starts with a box: four bytes of size, then its type and the brand with four
    // characters each. The size is skipped. Should the file be shorter, the zeros in the buffer
    // remain and the comparison fails.
    auto brand = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        char header[12] = {};
        in.read(header, sizeof header);
        return std::string(header + 4, 8); // "ftyp" and the major brand
    };
    // The container is left unset for the first two movies, so the extension decides. A brand has
    // four characters, which is why the one for QuickTime is padded with two spaces.
    MovieWriterSettings settings = defaults();
    EXPECT_EQ(brand(writeMovie("a.mov", 2, settings, false)), "ftypqt  ");
    EXPECT_EQ(brand(writeMovie("b.mp4", 2, settings, false)), "ftypisom");
    settings.container = ContainerFormat::QuickTime; // the export's "video.mp4" is a QuickTime movie
    EXPECT_EQ(brand(writeMovie("video.mp4", 2, settings, false)), "ftypqt  ");
}

TEST_F(MovieWriterTest, OrientationBecomesThePreferredTransform)
{
    // Natural size 64 x 48 (W x H). Each row: the connection's rotation and mirroring, and the
    // transform AVAssetTrack.preferredTransform must report.
    struct Row {
        VideoOrientation orientation;
        MediaTransform expected;
    };
    const Row rows[] = {
        { { 0, false }, { 1, 0, 0, 1, 0, 0 } },
        { { 90, false }, { 0, 1, -1, 0, 48, 0 } },   // portrait: the portrait test of the export holds
        { { 180, false }, { -1, 0, 0, -1, 64, 48 } },
        { { 270, false }, { 0, -1, 1, 0, 0, 64 } },
        { { 0, true }, { -1, 0, 0, 1, 64, 0 } },     // front camera: flipped left-right as shown
        { { 90, true }, { 0, 1, 1, 0, 0, 0 } },
        { { 180, true }, { 1, 0, 0, -1, 0, 48 } },
        { { 270, true }, { 0, -1, -1, 0, 48, 64 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.orientation.rotationDegrees << (row.orientation.mirrored ? " mirrored" : ""));
        MovieWriterSettings settings = defaults();
        settings.orientation = row.orientation;
        const MovieInfo info = readMovieInfo(writeMovie("turned.mov", 2, settings, false));
        ASSERT_EQ(info.videoTracks.size(), 1u);
        // Compared for equality without tolerance, which works because the expected entries are
        // whole numbers.
        EXPECT_EQ(info.videoTracks[0].preferredTransform, row.expected);
        EXPECT_EQ(info.videoTracks[0].width, 64) << "pixels are stored unturned";
    }
}

TEST_F(MovieWriterTest, FfprobeSeesTheRotation)
{
    // An outside tool is asked so that the rotation is not judged by this project's own reader
    // alone; where it is not installed the test is skipped.
    if (std::system("ffprobe -version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffprobe is not installed";
    MovieWriterSettings settings = defaults();
    settings.orientation = { 90, false };
    const std::string file = writeMovie("portrait.mov", 2, settings, false);
    // Error output is merged into the normal output, so a complaint from the tool appears in the
    // failure message.
    const std::string command = "ffprobe -v error -show_streams \"" + file + "\" 2>&1";
    std::string output;
    // If the pipe cannot be opened, the output stays empty and the search below fails.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        // A line longer than the buffer arrives in pieces, which the appending joins together
        // again.
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    // A clockwise quarter turn is FFmpeg's "-90", as for a portrait iPhone recording.
    EXPECT_NE(output.find("rotation=-90"), std::string::npos) << output;
}

TEST_F(MovieWriterTest, SixteenBitAudioAt48kHz)
{
    MovieWriterSettings settings = defaults();
    settings.audioSampleRate = 48000;
    auto writer = MovieWriter::open(path("s16.mov"), settings);
    ASSERT_TRUE(writer.ok()) << writer.error().description();
    // The microphone has to run at the rate given to the writer, or the samples would cover a
    // different span of time from the pictures.
    SyntheticMicrophone microphone(48000);
    // Picture and sound are appended in turn, 0.1 s each. At 48 kHz that is 4800 samples, no
    // multiple of the 1024 in an AAC frame, so samples left over from one call have to be carried
    // into the next.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(writer.value()->appendVideoFrame(*solidImage(64, 48, frameColour(i)), i * 0.1).ok());
        auto samples = microphone.samplesS16(i * 0.1, 0.1);
        ASSERT_TRUE(writer.value()->appendAudio(samples.data(), samples.size(), i * 0.1).ok());
    }
    ASSERT_TRUE(writer.value()->finish().ok());
    auto reader = MovieReader::open(path("s16.mov"));
    ASSERT_TRUE(reader.ok());
    ASSERT_EQ(reader.value()->info().audioTracks.size(), 1u);
    EXPECT_EQ(reader.value()->info().audioTracks[0].sampleRate, 48000);
    auto packets = reader.value()->audioPackets();
    ASSERT_TRUE(packets.ok());
    // Durations are added up rather than the latest end taken, so a gap between packets would
    // lower the sum and show.
    double covered = 0;
    for (const auto& p : packets.value())
        covered += p.duration;
    EXPECT_NEAR(covered, 1.0, 1024 * 2 / 48000.0) << "one second of sound, give or take the codec's framing";
}

TEST_F(MovieWriterTest, RefusesBadSettingsAndFrameTimes)
{
    struct Row {
        const char* what;
        MovieWriterSettings settings;
    };
    // Starts from settings the writer accepts and applies one change, so a refusal can be put down
    // to that change.
    auto with = [](auto change) {
        MovieWriterSettings s = defaults();
        change(s);
        return s;
    };
    // Each row breaks one rule: even width, a height above zero, quarter turns, a frame rate above
    // zero, and a supported sample rate, where other tests show 44100 and 48000 accepted.
    const Row rows[] = {
        { "odd width", with([](auto& s) { s.width = 63; }) },
        { "zero height", with([](auto& s) { s.height = 0; }) },
        { "rotation 45", with([](auto& s) { s.orientation.rotationDegrees = 45; }) },
        { "frame rate 0", with([](auto& s) { s.frameRate = 0; }) },
        { "22 kHz audio", with([](auto& s) { s.audioSampleRate = 22050; }) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The settings are judged when the writer is opened, before a frame is appended.
        auto writer = MovieWriter::open(path("bad.mov"), row.settings);
        ASSERT_FALSE(writer.ok());
        EXPECT_EQ(writer.error().code, MediaErrorCode::InvalidArgument) << writer.error().description();
    }

    auto writer = MovieWriter::open(path("times.mov"), defaults());
    ASSERT_TRUE(writer.ok());
    const CGImageRef frame = solidImage(64, 48, frameColour(0));
    // The first frame may start later than zero; from then on each frame has to come strictly
    // after the one before.
    ASSERT_TRUE(writer.value()->appendVideoFrame(*frame, 0.5).ok());
    // An equal time, an earlier one and a negative one are refused in turn. The time of the last
    // accepted frame stays 0.5 throughout, so 0.6 is still accepted afterwards.
    EXPECT_EQ(writer.value()->appendVideoFrame(*frame, 0.5).error().code, MediaErrorCode::InvalidArgument);
    EXPECT_EQ(writer.value()->appendVideoFrame(*frame, 0.2).error().code, MediaErrorCode::InvalidArgument);
    EXPECT_EQ(writer.value()->appendVideoFrame(*frame, -1).error().code, MediaErrorCode::InvalidArgument);
    // Refused frames do not spoil the movie.
    ASSERT_TRUE(writer.value()->appendVideoFrame(*frame, 0.6).ok());
    ASSERT_TRUE(writer.value()->finish().ok());
    // Just the frames at 0.5 and 0.6 were accepted, so the refused ones left nothing in the file.
    EXPECT_EQ(readMovieInfo(path("times.mov")).videoTracks.at(0).frameCount, 2);
}

TEST_F(MovieWriterTest, UnwritableLocationIsAnError)
{
    // The temporary stream closes at once, leaving an ordinary file whose name is then used as if
    // it were a folder.
    std::ofstream(path("plain-file")) << "x";
    std::filesystem::create_directory(path("folder"));
    // Root may write into read-only folders, so the rows use places no one can write to.
    const std::string rows[] = {
        path("missing-folder/clip.mov"),
        path("plain-file/clip.mov"), // a file where a folder should be
        path("folder"),              // the path is a folder
    };
    for (const std::string& file : rows) {
        SCOPED_TRACE(file);
        // The failure has to come from open() itself, so a recording does not start before the
        // location is known to be unusable.
        auto writer = MovieWriter::open(file, defaults());
        ASSERT_FALSE(writer.ok());
        EXPECT_EQ(writer.error().code, MediaErrorCode::CannotOpen);
    }
}

TEST_F(MovieWriterTest, DiskFullDuringWritingIsAnError)
{
    auto writer = MovieWriter::open(path("full.mov"), defaults());
    ASSERT_TRUE(writer.ok());
    auto& w = *writer.value();
    // Five frames go through first, so the failure strikes a movie already under way and not an
    // empty one.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(w.appendVideoFrame(*solidImage(64, 48, frameColour(i)), i * 0.1).ok());
    w.injectWriteFailure();
    // Small frames sit in the file buffer for a while: the failure shows at the latest at finish().
    MediaStatus status;
    // A status made without arguments counts as ok, which lets the loop start; it ends at the
    // first refused frame. Up to 35 more frames are tried.
    for (int i = 5; i < 40 && status.ok(); ++i)
        status = w.appendVideoFrame(*solidImage(64, 48, frameColour(i)), i * 0.1);
    // finish() is called here only while no error has shown, so that the first error is kept and
    // not overwritten by a later one.
    if (status.ok())
        status = w.finish();
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().code, MediaErrorCode::WriteFailed);
    // The system's own wording for a full disk has to reach the message, so that a user can be
    // told the cause.
    EXPECT_NE(status.error().message.find("No space left"), std::string::npos) << status.error().message;
    // The writer stays failed, and the unfinished file does not read as a movie.
    EXPECT_FALSE(w.appendVideoFrame(*solidImage(64, 48, frameColour(0)), 10).ok());
    // Finishing again must not turn the failure into a success, even when finish() was the call
    // that first reported it.
    EXPECT_FALSE(w.finish().ok());
    // A movie can be read through its index, and this one was not completed.
    EXPECT_FALSE(readMovieInfo(path("full.mov")).hasTracks());
}

TEST_F(MovieWriterTest, RealFullDeviceIsAnError)
{
    // The kernel's always-full device: the genuine write error path, not the injected one.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no full device";
    // The device's name has no extension to choose a container by; the error wanted is still the
    // failed write.
    auto writer = MovieWriter::open("/dev/full", defaults());
    // The full disk may be met while opening or later, depending on when the first bytes leave the
    // buffer. Both are accepted as long as the code is WriteFailed.
    if (!writer.ok()) {
        // Nothing is buffered past the file's own writes: the header already meets the full disk.
        EXPECT_EQ(writer.error().code, MediaErrorCode::WriteFailed) << writer.error().description();
        return;
    }
    MediaStatus status;
    for (int i = 0; i < 20 && status.ok(); ++i)
        status = writer.value()->appendVideoFrame(*solidImage(64, 48, frameColour(i)), i * 0.1);
    // If the frames all fitted into the buffer, finish() has to write them out and meet the error.
    if (status.ok())
        status = writer.value()->finish();
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().code, MediaErrorCode::WriteFailed);
}

} // namespace
