#include <Photos/UIImageWriteToSavedPhotosAlbum.h>

#include <Photos/PhotoAlbumWriter.h>

#include <Dispatch/DispatchQueue.h>
#include <Foundation/NSError.h>
#include <UIKit/UIImage.h>

namespace {

CGImagePropertyOrientation propertyOrientation(UIImageOrientation orientation)
{
    switch (orientation) {
    case UIImageOrientation::up: return CGImagePropertyOrientation::Up;
    case UIImageOrientation::down: return CGImagePropertyOrientation::Down;
    case UIImageOrientation::left: return CGImagePropertyOrientation::Left;
    case UIImageOrientation::right: return CGImagePropertyOrientation::Right;
    case UIImageOrientation::upMirrored: return CGImagePropertyOrientation::UpMirrored;
    case UIImageOrientation::downMirrored: return CGImagePropertyOrientation::DownMirrored;
    case UIImageOrientation::leftMirrored: return CGImagePropertyOrientation::LeftMirrored;
    case UIImageOrientation::rightMirrored: return CGImagePropertyOrientation::RightMirrored;
    }
    return CGImagePropertyOrientation::Up;
}

} // namespace

void UIImageWriteToSavedPhotosAlbum(const Ref<UIImage>& image, const Ref<NSObject>& completionTarget,
    SEL completionSelector, void* contextInfo)
{
    if (!image)
        return;
    Photos::saveImageToLibrary(image->CGImage(), propertyOrientation(image->imageOrientation()),
        [image, completionTarget, completionSelector, contextInfo](const Ref<NSError>& error) {
            if (!completionTarget || !completionSelector)
                return;
            DispatchQueue::main()->async([image, completionTarget, completionSelector, contextInfo, error] {
                objc::msgSend<void, Ref<UIImage>, Ref<NSError>, void*>(completionTarget.get(), completionSelector,
                    image, error, contextInfo);
            });
        });
}
