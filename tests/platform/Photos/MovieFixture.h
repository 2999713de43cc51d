#pragma once
// A short movie for the library's tests, recorded with the movie engine: H.264 in QuickTime,
// no sound, with a picture that differs per pixel.
#include "MediaFixtures.h"

#include <AVFoundation/media/MovieWriter.h>

namespace fixtures {

struct MovieSpec {
    int width = 64;
    int height = 48;
    int frames = 2;
    int frameRate = 30;
    bool quarterTurn = false; // recorded with the phone upright: shown turned a quarter turn
};

inline Bytes testMovie(const MovieSpec& spec = {})
{
    TemporaryFolder folder;
    const auto file = folder.path() / "clip.mov";
    MovieWriterSettings settings;
    settings.width = spec.width;
    settings.height = spec.height;
    settings.frameRate = spec.frameRate;
    settings.hasAudio = false;
    settings.orientation.rotationDegrees = spec.quarterTurn ? 90 : 0;
    auto writer = MovieWriter::open(file.string(), settings);
    EXPECT_TRUE(writer.ok());
    if (!writer.ok())
        return {};
    for (int i = 0; i < spec.frames; ++i)
        EXPECT_TRUE(writer.value()->appendVideoFrame(*picture(std::size_t(spec.width), std::size_t(spec.height)), double(i) / spec.frameRate).ok());
    EXPECT_TRUE(writer.value()->finish().ok());
    return readFile(file);
}

// The size the library should record: as shown.
inline std::pair<long, long> shownSize(const MovieSpec& spec)
{
    return spec.quarterTurn ? std::pair<long, long> { spec.height, spec.width } : std::pair<long, long> { spec.width, spec.height };
}

} // namespace fixtures
