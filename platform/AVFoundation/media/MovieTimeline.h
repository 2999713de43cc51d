#pragma once
// When a movie's pictures and sound are, read from its packets without decoding: what a person
// checks with ffprobe after a recording (how many frames, where each track starts and ends,
// whether the video has a hole, how the picture is turned).
#include <AVFoundation/media/MediaResult.h>
#include <AVFoundation/media/MediaTransform.h>

#include <optional>
#include <string>
#include <vector>

struct MovieTimeline {
    std::vector<double> videoFrameTimes; // presentation times, seconds, ascending
    double videoFrameDuration = 0;       // nominal, seconds
    std::optional<double> audioStart;    // the audio track's start, after its edit list
    std::optional<double> audioEnd;      // the end of its last packet
    MediaTransform videoTransform;       // the video track's display matrix

    bool hasVideo() const { return !videoFrameTimes.empty(); }
    std::optional<double> videoStart() const;
    std::optional<double> videoEnd() const; // the last frame's time plus one frame
    // The longest time between two consecutive frames (one frame for a movie without a hole).
    double longestVideoGap() const;
    // The display matrix's rotation in degrees as ffprobe prints it (counter-clockwise
    // positive, in (-180, 180]): -90 for a picture shown turned a quarter clockwise.
    double rotationDegrees() const;
    bool mirrored() const;
};

// Errors: CannotOpen, NotAMovie, Timeout (as MovieReader).
MediaResult<MovieTimeline> readMovieTimeline(const std::string& path);
