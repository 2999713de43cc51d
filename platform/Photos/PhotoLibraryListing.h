#pragma once
// The current device's library as JSON, for the simulator's `library FILE.json` command (the
// format is in store/LibraryListing.h). Reads the index directly: no authorisation involved.
// Nothing, with the library's error, when the index cannot be opened or read. Any thread.
#include <Foundation/NSError.h>

#include <optional>
#include <string>

namespace Photos {

std::optional<std::string> libraryListingJSON(Ref<NSError>* error);

} // namespace Photos
