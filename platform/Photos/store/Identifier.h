#pragma once
// Local identifiers of library assets: "<UUID>/L0/001", the UUID in upper-case hex with dashes
// (version 4, random). Any thread.
#include <string>

namespace photos {

std::string makeLocalIdentifier();

} // namespace photos
