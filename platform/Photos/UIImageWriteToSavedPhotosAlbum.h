#pragma once
// UIImageWriteToSavedPhotosAlbum(image, completionTarget, completionSelector, contextInfo):
// adds a photo to the library. The device declares it in UIKit; it lives here because the
// library writer sits above UIKit.
//
//  - The image is saved as the JPEG of its bitmap, tagged with the image's orientation, in
//    one change block (PhotoAlbumWriter.h), asking for add-only access when undetermined.
//  - When the save is over (either way) and a target and a selector are given, the selector is
//    sent through the runtime on the main thread with the image, the error (null on success)
//    and contextInfo: the device's image:didFinishSavingWithError:contextInfo: form,
//    (Ref<UIImage>, Ref<NSError>, void*). The target is held until then.
//  - A null image saves nothing and calls nothing.
// Any thread may call.
#include <ObjC/runtime.h>

#include <memory>

class NSObject;
class UIImage;

void UIImageWriteToSavedPhotosAlbum(const std::shared_ptr<UIImage>& image, const std::shared_ptr<NSObject>& completionTarget,
    SEL completionSelector, void* contextInfo);
