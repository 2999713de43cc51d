/*
 * Encodes a small movie for the tests: one solid picture per frame and, if wanted, the sound for
 * the same stretch of time. Failures are non-fatal, and the path is returned even when the writer
 * did not open.
 */
#include "MediaTestSupport.h"

#include <AVFoundation/media/SyntheticMicrophone.h>

namespace mediatest {

std::string MediaTest::writeMovie(const std::string& name, int frames, MovieWriterSettings settings, bool audio)
{
    settings.hasAudio = audio;
    const std::string file = path(name);
    auto writer = MovieWriter::open(file, settings);
    EXPECT_TRUE(writer.ok()) << writer.error().description();
    if (!writer)
        return file;
    SyntheticMicrophone microphone(settings.audioSampleRate);
    const double frameTime = 1.0 / settings.frameRate;
    for (int i = 0; i < frames; ++i) {
        // At 10 frames a second, frame 3 and its sound begin at 0.3 s.
        const double t = i * frameTime;
        EXPECT_TRUE(writer.value()->appendVideoFrame(*solidImage(settings.width, settings.height, frameColour(i)), t).ok());
        if (audio) {
            auto samples = microphone.samples(t, frameTime);
            EXPECT_TRUE(writer.value()->appendAudio(samples.data(), samples.size(), t).ok());
        }
    }
    auto finished = writer.value()->finish();
    EXPECT_TRUE(finished.ok()) << finished.error().description();
    return file;
}

} // namespace mediatest
