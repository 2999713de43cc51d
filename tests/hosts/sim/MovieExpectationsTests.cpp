// The movie expectation against small movies that have each fault a broken recording shows: one
// frame only, a hole in the video, video that starts late, and sound stamped from 0 under video
// that starts later.
#include <support/TemporaryFolder.h>

#include <AVFoundation/media/MovieWriter.h>
#include <AVFoundation/media/SyntheticMicrophone.h>

#include <Expectations.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A double, so that dividing an int frame number by it keeps the fraction: frame 24 is at 0.8 s.
constexpr double rate = 30;

// A 64 x 48 movie with a frame at each of `frames` (frame numbers at 30 per second) and sound
// over [soundFrom, soundTo) frames.
void writeMovie(const std::filesystem::path& path, const std::vector<int>& frames, int soundFrom, int soundTo, int rotation = 0)
{
    MovieWriterSettings settings;
    settings.width = 64;
    settings.height = 48;
    settings.frameRate = rate;
    // Set to 90 here, the rotation is read back as -90, which is what `complete` expects.
    settings.orientation.rotationDegrees = rotation;
    settings.container = ContainerFormat::QuickTime;
    auto writer = MovieWriter::open(path.string(), settings);
    // A failed ASSERT leaves only this function; the calling test goes on to its own checks.
    ASSERT_TRUE(writer.ok()) << writer.error().description();
    std::vector<std::uint8_t> grey(64 * 48 * 4, 128);
    auto picture = CGImage::create(64, 48, std::move(grey));
    // Each time comes from the frame number and not from the position in the list, so a jump in
    // the numbers becomes a hole in the video.
    for (int frame : frames)
        ASSERT_TRUE(writer.value()->appendVideoFrame(*picture, frame / rate).ok());
    SyntheticMicrophone tone;
    // The second argument is a length, not an end: frames 24 to 54 give 1 s of sound, stamped
    // below as starting at 0.8 s.
    auto samples = tone.samples(soundFrom / rate, (soundTo - soundFrom) / rate);
    ASSERT_TRUE(writer.value()->appendAudio(samples.data(), samples.size(), soundFrom / rate).ok());
    ASSERT_TRUE(writer.value()->finish().ok());
}

std::vector<int> run(int from, int to)
{
    std::vector<int> frames;
    for (int i = from; i < to; ++i)
        frames.push_back(i);
    return frames;
}

// What camera-video.expect asks of a 1 s recording held upright.
const char* const complete = R"(
movie good.mov frames == 30 within 1
movie good.mov video-start == 0
movie good.mov audio-start == 0 within 0.001
movie good.mov start-gap <= 0.03
movie good.mov end-gap <= 0.0334
movie good.mov longest-gap <= 0.0334
movie good.mov rotation == -90
)";

struct MovieExpectationsTests : testing::Test {
    TemporaryFolder folder;
    std::vector<ExpectationFailure> check(const std::string& movie, std::vector<std::filesystem::path> library = {})
    {
        std::string text = complete;
        // Replaces every "good.mov" (8 characters). The loop ends only if `movie` does not itself
        // contain that name.
        for (std::size_t at; (at = text.find("good.mov")) != std::string::npos;)
            text.replace(at, 8, movie);
        return checkExpectations(text, { folder.path(), static_cast<int>(library.size()), library });
    }
    static std::vector<int> lines(const std::vector<ExpectationFailure>& failures)
    {
        std::vector<int> out;
        for (const auto& f : failures)
            out.push_back(f.line);
        return out;
    }
};

TEST_F(MovieExpectationsTests, ACompleteRecordingHoldsAndEachFaultIsCaught)
{
    struct Row {
        const char* what;
        std::vector<int> frames;
        int soundFrom, soundTo;
        std::vector<int> failing; // lines of `complete` (from 1: the text starts with a newline)
    };
    const Row rows[] = {
        { "complete", run(0, 30), 0, 30, {} },
        { "one frame", { 0 }, 0, 30, { 2, 6 } },
        { "a hole of a second", [] { auto f = run(0, 5); for (int i = 35; i < 60; ++i) f.push_back(i); return f; }(), 0, 60, { 7 } },
        { "video starting late", run(24, 54), 24, 54, { 3, 4 } },
        { "sound from 0 under video from 0.8 s", run(24, 54), 0, 54, { 3, 5 } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto path = folder.path() / "movie.mov";
        // Without this, a failed write could leave the previous row's movie to be checked.
        std::filesystem::remove(path);
        writeMovie(path, row.frames, row.soundFrom, row.soundTo, 90);
        auto failures = check("movie.mov");
        EXPECT_EQ(lines(failures), row.failing);
    }
}

TEST_F(MovieExpectationsTests, LibraryItemsAndBadLines)
{
    std::filesystem::create_directories(folder.path() / "DCIM");
    writeMovie(folder.path() / "DCIM/IMG_0001.MOV", run(0, 30), 0, 30, 90);
    EXPECT_TRUE(check("library/0", { folder.path() / "DCIM/IMG_0001.MOV" }).empty());
    // Each of the seven lines in `complete` fails on its own when its movie cannot be found.
    EXPECT_EQ(check("library/1", { folder.path() / "DCIM/IMG_0001.MOV" }).size(), 7u) << "there is no second item";
    EXPECT_EQ(check("missing.mov").size(), 7u);

    // The library item exists, so each failure must come from the line itself: no comparison, an
    // unknown property or operator, a value that is no number, a negative tolerance, or an index
    // that is no number.
    const char* bad[] = {
        "movie library/0 frames",
        "movie library/0 colour == 3",
        "movie library/0 frames ~ 3",
        "movie library/0 frames == many",
        "movie library/0 frames == 30 within -1",
        "movie library/x frames == 30",
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        EXPECT_EQ(checkExpectations(line, { folder.path(), 1, { folder.path() / "DCIM/IMG_0001.MOV" } }).size(), 1u);
    }
}

} // namespace
