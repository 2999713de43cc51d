#pragma once
// The check a file must pass before it joins the library, and the metadata recorded for it.
//  - The header probe (MediaProbe.h) says what the file claims to be.
//  - An image must then decode completely (ImageIO); its size is the decoded one, turned by the
//    file's EXIF orientation.
//  - A movie must open in the movie engine with at least one track; its duration is the
//    engine's and its size the first video track's natural size turned by the preferred
//    transform. (The header probe keeps the engine to the containers the library takes.)
// A file that fails any of this is notMedia, with the reason in the message.
//
// Any thread; reads the whole file for an image, the headers for a movie, all through `fd` (an
// open regular file, left open and at its position; `name` is what messages call it).
#include <Photos/store/MediaProbe.h>
#include <Photos/store/StoreError.h>

#include <string>

namespace photos {

StoreResult<MediaInfo> inspectMedia(int fd, const std::string& name);

} // namespace photos
