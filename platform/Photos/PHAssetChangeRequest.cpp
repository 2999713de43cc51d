/*
 * Builds creation requests and adds them to the change block now running. Each factory reduces its
 * input to a Source and passes it to enlist, which appends the request to the pending change. An
 * input that cannot be prepared is enlisted as a StoreError, so the failure travels with the
 * change instead of being returned here.
 */
#include <Photos/PHAssetChangeRequest.h>

#include <Photos/PendingChange.h>
#include <Photos/store/Identifier.h>

#include <ImageIO/JPEGCodec.h>

#include <cstdio>
#include <cstdlib>

// The identifier is made at construction, so the block can note the placeholder's before the asset
// exists.
PHAssetChangeRequest::PHAssetChangeRequest(photos::MediaKind kind, Source source)
    : m_kind(kind)
    , m_source(std::move(source))
    , m_placeholder(make<PHObjectPlaceholder>(photos::makeLocalIdentifier()))
{
}

PHAssetChangeRequest::PHAssetChangeRequest()
    : PHAssetChangeRequest(photos::MediaKind::image, photos::StoreError { photos::StoreErrorCode::notMedia, "a change request without a source" })
{
}

Ref<PHAssetChangeRequest> PHAssetChangeRequest::enlist(photos::MediaKind kind, Source source)
{
    // Null means that no change block is running.
    photos::PendingChange* change = photos::currentChange();
    if (!change) {
        std::fprintf(stderr, "Photos: PHAssetChangeRequest can only be created inside a PHPhotoLibrary change block\n");
        std::abort();
    }
    auto request = make<PHAssetChangeRequest>(kind, std::move(source));
    // The pending change holds its own reference, so the request survives a caller that ignores
    // the return value.
    change->requests.push_back(request);
    return request;
}

Ref<PHAssetChangeRequest> PHAssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(const Ref<NSURL>& fileURL)
{
    return enlist(photos::MediaKind::video, fileURL);
}

Ref<PHAssetChangeRequest> PHAssetChangeRequest::creationRequestForAssetFromImageAtFileURL(const Ref<NSURL>& fileURL)
{
    return enlist(photos::MediaKind::image, fileURL);
}

Ref<PHAssetChangeRequest> PHAssetChangeRequest::creationRequestForAssetFromImage(const Ref<CGImage>& image,
    CGImagePropertyOrientation orientation)
{
    // Still enlisted, so the caller gets a request with a placeholder even for a null image.
    if (!image)
        return enlist(photos::MediaKind::image, photos::StoreError { photos::StoreErrorCode::notMedia, "no image to save" });
    imageio::JPEGEncodeOptions options;
    // For Up the option is left unset.
    if (orientation != CGImagePropertyOrientation::Up)
        options.orientation = orientation;
    auto encoded = imageio::encodeJPEG(*image, options);
    if (!encoded)
        return enlist(photos::MediaKind::image, photos::StoreError { photos::StoreErrorCode::notMedia, "cannot encode the image: " + encoded.error().message });
    // Moves the encoded bytes out of the result instead of copying them.
    return enlist(photos::MediaKind::image, std::move(encoded).value());
}

Ref<PHAssetChangeRequest> PHAssetChangeRequest::creationRequestForAssetFromImageData(std::vector<std::uint8_t> jpegOrPNG)
{
    return enlist(photos::MediaKind::image, std::move(jpegOrPNG));
}
