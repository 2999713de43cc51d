/*
 * Both entry points wrap one creation request in a closure and pass it to save(), which runs it
 * through performChanges and forwards only the error.
 */
#include <Photos/PhotoAlbumWriter.h>

#include <Photos/PHAssetChangeRequest.h>
#include <Photos/PHPhotoLibrary.h>

namespace Photos {

namespace {

void save(std::function<void()> request, SaveCompletion completion)
{
    PHPhotoLibrary::sharedPhotoLibrary()->performChanges(std::move(request),
        [completion = std::move(completion)](bool, const Ref<NSError>& error) {
            // Calling an empty std::function throws, so a caller that passes no completion is
            // handled here.
            if (completion)
                completion(error);
        });
}

} // namespace

void saveImageToLibrary(const Ref<CGImage>& image, CGImagePropertyOrientation orientation, SaveCompletion completion)
{
    save([image, orientation] { PHAssetChangeRequest::creationRequestForAssetFromImage(image, orientation); }, std::move(completion));
}

void saveImageDataToLibrary(std::vector<std::uint8_t> jpegOrPNG, SaveCompletion completion)
{
    // The bytes move into the closure, which then owns them for as long as the block exists.
    save([bytes = std::move(jpegOrPNG)] { PHAssetChangeRequest::creationRequestForAssetFromImageData(bytes); }, std::move(completion));
}

} // namespace Photos
