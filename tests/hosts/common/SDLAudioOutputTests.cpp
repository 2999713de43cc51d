// The window's speaker on SDL's dummy driver, and without any audio driver: the chunks go to the
// device when there is one, and one line says so when there is none.
#include <common/SDLAudioOutput.h>

#include <Foundation/Log.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

AudioChunk tone(int sampleRate, int channels, double seconds)
{
    AudioChunk chunk;
    chunk.sampleRate = sampleRate;
    chunk.channels = channels;
    chunk.samples.assign(static_cast<std::size_t>(seconds * sampleRate) * channels, 0.25f);
    return chunk;
}

struct PrintedLines {
    PrintedLines() : id(Log::subscribe([this](std::string_view line) { lines.emplace_back(line); })) { }
    ~PrintedLines() { Log::unsubscribe(id); }
    std::vector<std::string> lines;
    Log::SubscriptionID id;
};

TEST(SDLAudioOutput, OpensOnTheFirstChunkAndQueuesIt)
{
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    PrintedLines printed;
    SDLAudioOutput output;
    EXPECT_FALSE(output.isOpen()) << "nothing is opened before there is sound";
    // Two seconds: far more than the dummy driver can have played by the check.
    output.play(tone(44100, 1, 2.0));
    ASSERT_TRUE(output.isOpen());
    EXPECT_GT(output.queuedBytes(), 44100u * sizeof(float));
    // Another format reopens the device rather than playing at the wrong speed.
    output.play(tone(48000, 2, 0.5));
    EXPECT_TRUE(output.isOpen());
    EXPECT_TRUE(printed.lines.empty());
    ::unsetenv("SDL_AUDIODRIVER");
}

TEST(SDLAudioOutput, WithoutADeviceSaysSoOnceAndDropsTheSound)
{
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    PrintedLines printed;
    {
        SDLAudioOutput output;
        output.play(tone(44100, 1, 0.1));
        output.play(tone(44100, 1, 0.1));
        EXPECT_FALSE(output.isOpen());
        EXPECT_EQ(output.queuedBytes(), 0u);
    }
    ASSERT_EQ(printed.lines.size(), 1u);
    EXPECT_NE(printed.lines[0].find("audio: no sound device"), std::string::npos) << printed.lines[0];
    ::unsetenv("SDL_AUDIODRIVER");
}

} // namespace
