#pragma once
// A short movie for the library's tests, recorded with the movie engine: H.264 in QuickTime,
// no sound, with a picture that differs per pixel.
#include "MediaFixtures.h"

#include <AVFoundation/media/MovieWriter.h>

namespace fixtures {

struct MovieShape {
    int width = 64;
    int height = 48;
    int frames = 2;
    int frameRate = 30;
    bool quarterTurn = false; // recorded with the phone upright: shown turned a quarter turn
};

inline Bytes testMovie(const MovieShape& shape = {})
{
    TemporaryFolder folder;
    const auto file = folder.path() / "clip.mov";
    MovieWriterSettings settings;
    settings.width = shape.width;
    settings.height = shape.height;
    settings.frameRate = shape.frameRate;
    settings.hasAudio = false;
    settings.orientation.rotationDegrees = shape.quarterTurn ? 90 : 0;
    auto writer = MovieWriter::open(file.string(), settings);
    EXPECT_TRUE(writer.ok());
    if (!writer.ok())
        return {};
    for (int i = 0; i < shape.frames; ++i)
        EXPECT_TRUE(writer.value()->appendVideoFrame(*picture(std::size_t(shape.width), std::size_t(shape.height)), double(i) / shape.frameRate).ok());
    EXPECT_TRUE(writer.value()->finish().ok());
    return readFile(file);
}

// The size the library should record: as shown.
inline std::pair<long, long> shownSize(const MovieShape& shape)
{
    return shape.quarterTurn ? std::pair<long, long> { shape.height, shape.width } : std::pair<long, long> { shape.width, shape.height };
}

} // namespace fixtures
