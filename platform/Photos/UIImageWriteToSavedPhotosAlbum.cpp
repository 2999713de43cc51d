/*
 * Starts the library save and, once it reports back, queues the selector call on the main queue;
 * both closures hold the image and target, while contextInfo passes through as a raw pointer.
 */
#include <Photos/UIImageWriteToSavedPhotosAlbum.h>

#include <Photos/PhotoAlbumWriter.h>

#include <Dispatch/DispatchQueue.h>
#include <Foundation/NSError.h>
#include <UIKit/UIImage.h>

void UIImageWriteToSavedPhotosAlbum(const Ref<UIImage>& image, const Ref<NSObject>& completionTarget,
    SEL completionSelector, void* contextInfo)
{
    if (!image)
        return;
    Photos::saveImageToLibrary(image->CGImage(), UIImageOrientationToPropertyOrientation(image->imageOrientation()),
        [image, completionTarget, completionSelector, contextInfo](const Ref<NSError>& error) {
            if (!completionTarget || !completionSelector)
                return;
            DispatchQueue::main()->async([image, completionTarget, completionSelector, contextInfo, error] {
                // The template types fix the call's signature, so the target's method must take
                // exactly these three arguments and return nothing.
                objc::msgSend<void, Ref<UIImage>, Ref<NSError>, void*>(completionTarget.get(), completionSelector,
                    image, error, contextInfo);
            });
        });
}
