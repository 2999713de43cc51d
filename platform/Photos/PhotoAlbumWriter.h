#pragma once
// Saving one image into the photo library, for UIImageWriteToSavedPhotosAlbum: a change block
// with one creation request, under add-only access (asked for when undetermined).
// `completion(error)` runs on a global-queue thread - UIKit hops to the main thread itself -
// with null after a successful save, or the library's NSError. Any thread may call.
#include <CoreGraphics/CGImage.h>
#include <Foundation/NSError.h>
#include <ImageIO/ImageOrientation.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace Photos {

using SaveCompletion = std::function<void(const Ref<NSError>& error)>;

// The bitmap is written as a JPEG tagged with `orientation`.
void saveImageToLibrary(const Ref<CGImage>& image, CGImagePropertyOrientation orientation, SaveCompletion completion);
// Encoded JPEG or PNG bytes, stored as they are.
void saveImageDataToLibrary(std::vector<std::uint8_t> jpegOrPNG, SaveCompletion completion);

} // namespace Photos
