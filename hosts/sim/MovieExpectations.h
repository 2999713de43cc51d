#pragma once
// The `movie` expectation: what a person would check with ffprobe on a recorded movie.
//
//   movie MOVIE KEY OP NUMBER [within TOLERANCE]
//
// MOVIE is a file relative to the scenario's folder, or `library/N`: the N-th item (from 0) of
// the device's photo library. OP is ==, !=, <, <=, > or >=; `within` widens == to a band.
// KEY, all times in seconds on the movie's timeline:
//   frames        video frames in the file
//   video-start   the first frame's time        audio-start   the audio track's start
//   video-end     the last frame's end          audio-end     the audio's end
//   start-gap     |video-start - audio-start|   end-gap       |video-end - audio-end|
//   longest-gap   the longest step between two consecutive frames (a hole in the video)
//   rotation      the display matrix's rotation as ffprobe prints it (-90: turned clockwise)
//   mirrored      1 when the display matrix flips the picture, else 0
// A movie that cannot be read, or lacks the track a key asks about, fails the line.
#include "Expectations.h"

#include <optional>
#include <string>
#include <vector>

// The file an expectation names: relative to the scenario's folder, or `library/N`; nothing,
// with the reason in `error`, for a library item that is not there.
std::optional<std::filesystem::path> expectationFile(const std::string& reference, const ExpectationContext& context, std::string& error);

std::optional<std::string> checkMovie(const std::vector<std::string>& words, const ExpectationContext& context);
