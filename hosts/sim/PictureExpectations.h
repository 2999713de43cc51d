#pragma once
// The `picture` expectation: what a person sees in a saved photo or movie, read with FFmpeg's
// command-line tools (MediaProbe.h).
//
//   picture FILE size == [W, H]                        pixels as displayed (upright)
//   picture FILE pixel X Y == [R, G, B] within T       a photo's pixel, each channel within T
//   picture FILE at SECONDS pixel X Y == [R, G, B] within T   the movie frame shown then
//   picture FILE duration == SECONDS within T          the container's duration
//   picture FILE streams contains audio | video
// FILE as for `movie` (MovieExpectations.h): relative to the scenario's folder, or library/N.
// != instead of == asks for a value outside the band. Pixels are in the picture's own pixels.
#include "Expectations.h"

#include <optional>
#include <string>
#include <vector>

std::optional<std::string> checkPicture(const std::vector<std::string>& words, const ExpectationContext& context);
