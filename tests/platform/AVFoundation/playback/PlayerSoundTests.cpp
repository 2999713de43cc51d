// The player's sound: what reaches the device's output, against the movie's own sound decoded
// by the ffmpeg tool and against the tone the microphone recorded.
#include "../AVTestSupport.h"

#include <AVFoundation/AVPlayer.h>
#include <AVFoundation/AudioOutput.h>
#include <Dispatch/Clock.h>
#include <Foundation/NSNotificationCenter.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// The tests move the clock by hand and then examine the chunks a recording sink collected in place
// of a loudspeaker. The fixture writes a movie, opens a player on it and empties the sink, which
// is shared by way of AudioDevice and so is cleared again afterwards. Sound arrives as
// Clock::advance runs, so the sink is read after it. A chunk carries its item time and its clock
// time, which show where in the movie a stretch began and when it was heard.
constexpr int rate = 44100;

// The movie's first channel at 44.1 kHz as the ffmpeg tool decodes it, from its first sample.
std::vector<float> decodeWithTool(const std::filesystem::path& movie)
{
    const auto raw = movie.parent_path() / "reference.f32";
    const std::string command = "ffmpeg -v error -y -i '" + movie.string() + "' -map 0:a:0 -ac 1 -ar 44100 -f f32le '" + raw.string() + "'";
    // EXPECT lets this value-returning function go on after a failed run; an empty result then
    // fails the caller's size check.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

// Normalised correlation of `heard` with the microphone's tone from `start` seconds.
double matchWithTone(const std::vector<float>& heard, double start)
{
    // The score ignores loudness but not timing: a period is about 100 samples, so a slip of 25
    // already brings it near 0.
    SyntheticMicrophone tone;
    const auto expected = tone.samples(start, static_cast<double>(heard.size()) / rate);
    double dot = 0, a = 0, b = 0;
    for (std::size_t i = 0; i < std::min(heard.size(), expected.size()); ++i) {
        dot += heard[i] * expected[i];
        a += heard[i] * heard[i];
        b += expected[i] * expected[i];
    }
    // Silent or empty input has no energy and scores 0 instead of dividing by zero.
    return a > 0 && b > 0 ? dot / std::sqrt(a * b) : 0;
}

// Root mean square after the first tenth of a second (past the codec's start-up).
double level(const std::vector<float>& samples)
{
    double sum = 0;
    std::size_t n = 0;
    // Skips 4410 samples; `n` counts only those summed, and a shorter recording gives 0.
    for (std::size_t i = rate / 10; i < samples.size(); ++i, ++n)
        sum += samples[i] * samples[i];
    return n ? std::sqrt(sum / n) : 0;
}

class PlayerSoundTest : public avtest::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // The file has two names: this host path for writing and for ffmpeg, and the device path
        // the player opens.
        movie = host("/var/mobile/Movies/tone.mov");
        // One second of frames with the microphone's 440 Hz tone under them.
        avtest::writeMovie(movie, { .width = 64, .height = 48, .frames = 10, .frameRate = 10, .audio = true });
        player = AVPlayer::playerWithURL(NSURL::fileURLWithPath("/var/mobile/Movies/tone.mov"));
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on an unready
        // player.
        ASSERT_EQ(player->status(), AVPlayerStatus::readyToPlay);
        sink().clear();
    }
    void TearDown() override
    {
        player = nullptr;
        sink().clear();
        DeviceTest::TearDown();
    }
    static RecordingAudioSink& sink() { return AudioDevice::recording(); }

    std::filesystem::path movie;
    Ref<AVPlayer> player;
};

TEST_F(PlayerSoundTest, APlayedStretchIsTheMovieSoundFromTheVideoTime)
{
    EXPECT_TRUE(sink().chunks().empty()) << "nothing is heard before playing";
    player->play();
    Clock::advance(0.5);
    ASSERT_FALSE(sink().chunks().empty());
    EXPECT_NEAR(sink().chunks().front().itemTime, 0, 1.0 / rate);
    EXPECT_EQ(sink().chunks().front().sampleRate, rate);
    const auto heard = sink().firstChannel();
    EXPECT_NEAR(static_cast<double>(heard.size()) / rate, 0.5, 1.0 / rate);

    // Sample for sample what a decoder outside the engine makes of the file.
    const auto reference = decodeWithTool(movie);
    // Fatal, because the loop below indexes `reference` by the length of `heard`.
    ASSERT_GE(reference.size(), heard.size());
    float worst = 0;
    for (std::size_t i = 0; i < heard.size(); ++i)
        worst = std::max(worst, std::fabs(heard[i] - reference[i]));
    EXPECT_LT(worst, 1e-3f);
    // And the microphone's tone, in step with the video's clock.
    EXPECT_GT(matchWithTone(heard, 0), 0.95);
    // A sine of amplitude 0.5 has a root mean square of 0.5 / √2, about 0.354.
    EXPECT_NEAR(level(heard), 0.5 / std::sqrt(2.0), 0.03);
}

TEST_F(PlayerSoundTest, PauseStopsTheSoundAndPlayGoesOnFromThere)
{
    player->play();
    Clock::advance(0.3);
    player->pause();
    const double heard = sink().seconds();
    EXPECT_NEAR(heard, 0.3, 1.0 / rate);
    Clock::advance(1.0);
    EXPECT_DOUBLE_EQ(sink().seconds(), heard) << "nothing is heard while paused";

    player->play();
    Clock::advance(0.2);
    const auto& chunks = sink().chunks();
    // The threshold lies a little under the pause at 0.3 s, so a rounded start time still matches.
    const auto resumed = std::find_if(chunks.begin(), chunks.end(), [](const AudioChunk& c) { return c.itemTime > 0.29; });
    ASSERT_NE(resumed, chunks.end());
    EXPECT_NEAR(resumed->itemTime, 0.3, 1.0 / rate);
    // Two played stretches may each be off by a sample, hence twice the tolerance.
    EXPECT_NEAR(sink().seconds(), 0.5, 2.0 / rate);
    EXPECT_GT(matchWithTone(sink().firstChannel(), 0), 0.95) << "the resumed sound joins without a gap";
}

TEST_F(PlayerSoundTest, SeekToZeroRestartsTheSoundAndTheLoopRepeatsIt)
{
    int ends = 0;
    // The seek comes before play because the item stands at its end when this runs.
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(AVPlayerItemDidPlayToEndTimeNotification,
        player->currentItem().get(), nullptr, [&](const Ref<NSNotification>&) {
            ++ends;
            player->seekToTime(kCMTimeZero);
            player->play();
        });
    player->play();
    Clock::advance(0.4);
    player->seekToTime(kCMTimeZero);
    Clock::advance(0.2);
    // The limit of 1e-6 s is well below one sample (about 23 µs), so only chunks starting at the
    // movie's first sample count: one from play, one from the seek.
    std::vector<double> restarts;
    for (const auto& chunk : sink().chunks())
        if (chunk.itemTime < 1e-6)
            restarts.push_back(chunk.clockTime);
    ASSERT_EQ(restarts.size(), 2u) << "the seek started the sound over";
    const auto heard = sink().firstChannel();
    // 0.4 × 44100 is 17640, the index of the first sample after the seek; rounding keeps a product
    // just under it from truncating to 17639.
    const std::size_t first = static_cast<std::size_t>(std::lround(0.4 * rate));
    ASSERT_GE(heard.size(), first + 100);
    for (std::size_t i = 0; i < 100; ++i)
        ASSERT_FLOAT_EQ(heard[first + i], heard[i]) << "sample " << i << " after the seek";

    // Played on to the end and looped twice: each pass is the whole second of sound.
    sink().clear();
    // The item stands at 0.2 s, so passes end about 0.8 s and 1.8 s into this stretch; a third
    // end, due at about 2.8 s, is not expected within it.
    Clock::advance(2.8);
    EXPECT_EQ(ends, 2);
    int starts = 0;
    for (const auto& chunk : sink().chunks())
        starts += chunk.itemTime < 1e-6;
    EXPECT_EQ(starts, 2);
    EXPECT_NEAR(sink().seconds(), 2.8, 0.03);
}

TEST_F(PlayerSoundTest, MutedVolumeAndTheSessionShapeWhatIsHeard)
{
    struct Case {
        const char* name;
        bool muted;
        float volume;
        const char* category;
        double expectedLevel; // root mean square; the tone at full volume has 0.354
    };
    // Rows differ from plain full-volume playback in one respect each; half volume halves 0.354 to
    // 0.177.
    const Case cases[] = {
        { "muted", true, 1, AVAudioSessionCategoryPlayback, 0 },
        { "volume zero", false, 0, AVAudioSessionCategoryPlayback, 0 },
        { "half volume", false, 0.5f, AVAudioSessionCategoryPlayback, 0.177 },
        { "record only", false, 1, AVAudioSessionCategoryRecord, 0 },
        { "play and record", false, 1, AVAudioSessionCategoryPlayAndRecord, 0.354 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(AVAudioSession::sharedInstance()->setCategory(c.category, nullptr));
        sink().clear();
        // One player serves all the rows, so position, muting and volume are set anew each time,
        // and every row hears the same first 0.3 s.
        player->seekToTime(kCMTimeZero);
        player->setMuted(c.muted);
        player->setVolume(c.volume);
        player->play();
        Clock::advance(0.3);
        player->pause();
        EXPECT_NEAR(sink().seconds(), 0.3, 1.0 / rate) << "the output keeps time even when silent";
        EXPECT_NEAR(level(sink().firstChannel()), c.expectedLevel, 0.02);
        // The level check has a tolerance of 0.02, so this one separates true silence from very
        // faint sound.
        EXPECT_EQ(sink().audibleSeconds() > 0, c.expectedLevel > 0);
    }
}

TEST_F(PlayerSoundTest, AMovieWithoutSoundPlaysSilently)
{
    avtest::writeMovie(host("/var/mobile/Movies/mute.mov"), { .frames = 4, .frameRate = 10, .audio = false });
    auto quiet = AVPlayer::playerWithURL(NSURL::fileURLWithPath("/var/mobile/Movies/mute.mov"));
    quiet->play();
    Clock::advance(1.0);
    EXPECT_EQ(quiet->status(), AVPlayerStatus::readyToPlay);
    EXPECT_NEAR(CMTimeGetSeconds(quiet->currentTime()), 0.4, 0.03) << "it played to its end";
    // Unlike a muted player, which still delivers silent chunks, a movie with no sound track
    // delivers none.
    EXPECT_TRUE(sink().chunks().empty());
}

} // namespace
