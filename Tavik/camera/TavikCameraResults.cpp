// What the camera screen does with the engine's results: the thumbnail, the editor hand-off or
// saving photos and videos to the library, the focus mark, the configuration-failure alert and
// the log lines.
#include <Tavik/camera/TavikCameraViewController.h>

#include <Tavik/editor/PhotoEditorViewController.h>
#include <Tavik/indicator/StatusToast.h>
#include <Tavik/settings/SettingsKeys.h>
#include <Tavik/settings/TKSettingManager.h>

#include <AVFoundation/AVAsset.h>
#include <AVFoundation/AVAssetImageGenerator.h>
#include <CoreMedia/CMTime.h>
#include <Dispatch/DispatchQueue.h>
#include <Foundation/Log.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSError.h>
#include <Foundation/NSFileManager.h>
#include <Photos/PHAssetChangeRequest.h>
#include <Photos/PHPhotoLibrary.h>
#include <Photos/UIImageWriteToSavedPhotosAlbum.h>
#include <UIKit/UIAlertController.h>

namespace {

// Accepts a null error, so a failure reported without one still gives a complete log line.
std::string reason(const Ref<NSError>& error)
{
    return error ? error->localizedDescription() : std::string("unknown error");
}

// A save that failed is always shown, whatever "toggleAlert" says: the thumbnail has already
// popped, and without this the user would take the capture for saved.
void showSaveFailure(const char* message, const char* icon)
{
    showIndicator("Failed", message, icon, UIColor::systemRedColor());
}

} // namespace

// --- Results -------------------------------------------------------------------------------

void TavikCameraViewController::popThumbnail(const Ref<UIImage>& image)
{
    // Also used for a video's first frame. Alpha 1 makes the thumbnail visible and lets it take
    // taps from the first capture on; later captures only swap the image.
    previewImage->setImage(image);
    previewImage->setAlpha(1);
    // The enlarged transform is set outside the animation, so it is the starting point: the
    // 55-point thumbnail jumps to 66 points and shrinks back to 55 within 0.4 seconds.
    previewImage->setTransform(CGAffineTransformMakeScale(thumbnailPopScale, thumbnailPopScale));
    // The block holds the image view alone, not the controller.
    Ref<UIImageView> thumbnail = previewImage;
    UIView::animateWithDuration(thumbnailPopDuration, [thumbnail] { thumbnail->setTransform(CGAffineTransformIdentity); });
}

void TavikCameraViewController::shutterDidTake(ShutterViewController*, const Ref<UIImage>& photo)
{
    // Set before discardSavedRecording, which reads it: with true here, a recording left from an
    // earlier video no longer counts as the last capture and its file is removed.
    didCapturePhoto = true;
    captureImage = photo;
    discardSavedRecording(false);
    popThumbnail(photo);
    // Read again for each capture, so the stored setting decides and not the value from loading
    // time.
    toggleEditor = readEditorSwitch();
    if (*toggleEditor)
        openEditor(photo, nullptr);
    else
        savePhoto(photo);
}

void TavikCameraViewController::savePhoto(const Ref<UIImage>& photo)
{
    // The selector must be spelled exactly as in objcRegisterMethods, and its three arguments
    // match saveCompleted's parameters. No context is passed, so saveCompleted ignores that
    // argument.
    UIImageWriteToSavedPhotosAlbum(photo, ref(this), sel_registerName("saveCompleted:didFinishSavingWithError:contextInfo:"), nullptr);
}

void TavikCameraViewController::saveCompleted(Ref<UIImage>, Ref<NSError> error, void*)
{
    if (error) {
        Log::print("Failed to save photo to library: " + reason(error));
        showSaveFailure("Save photo to library", "photo.fill");
        return;
    }
    Log::print("Finished saved photo to library!");
}

void TavikCameraViewController::shutterDidFinishProcessVideoAt(ShutterViewController*, const Ref<NSURL>& url)
{
    didCapturePhoto = false;
    // The new URL has to be in place before the discard below. The old savedRecording then differs
    // from captureVideoURL and is removed, while the new file is untouched.
    captureVideoURL = url;
    discardSavedRecording(false);
    // A video whose frame cannot be read leaves the thumbnail as it was; it is still edited or
    // saved below.
    if (auto frame = firstFrameOfVideo(url))
        popThumbnail(frame);
    toggleEditor = readEditorSwitch();
    if (*toggleEditor)
        openEditor(nullptr, url);
    else
        saveVideo(url);
}

Ref<UIImage> TavikCameraViewController::firstFrameOfVideo(const Ref<NSURL>& url) const
{
    auto generator = make<AVAssetImageGenerator>(AVAsset::assetWithURL(url));
    // Applies the track's rotation, so a video recorded in portrait gives an upright thumbnail.
    generator->setAppliesPreferredTrackTransform(true);
    Ref<NSError> error;
    // The time is value over timescale: 1/60 of a second into the video. The generator's default
    // tolerance allows a nearby frame to be returned instead.
    CGImageRef frame = generator->copyCGImageAtTime(CMTimeMake(1, 60), nullptr, &error);
    if (!frame) {
        Log::print(error ? error->description() : "The first frame of the video could not be read");
        return nullptr;
    }
    return UIImage::imageWithCGImage(frame);
}

void TavikCameraViewController::discardSavedRecording(bool closing)
{
    // Nothing happens without a saved recording. With closing false the file also stays while the
    // last capture is a video and that video is the saved one, because a thumbnail tap can still
    // open it. Example: after video A is saved, a photo sets didCapturePhoto to true, the second
    // test fails and A is removed.
    if (!savedRecording || (!closing && didCapturePhoto == false && captureVideoURL == savedRecording))
        return;
    Ref<NSError> error;
    if (!NSFileManager::defaultManager()->removeItemAtURL(savedRecording, &error))
        Log::print("Could not remove the saved recording: " + reason(error));
    // Cleared even when the removal failed, so a file that could not be deleted is logged once and
    // not tried again.
    savedRecording = nullptr;
}

void TavikCameraViewController::saveVideo(const Ref<NSURL>& url)
{
    // The library may answer after the screen has gone; a weak reference keeps a slow save from
    // holding the controller. The URL is captured by itself because the file must be dealt with in
    // either case.
    Weak<TavikCameraViewController> weakSelf = ref(this);
    PHPhotoLibrary::sharedPhotoLibrary()->performChanges(
        [url] { PHAssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(url); },
        [weakSelf, url](bool success, const Ref<NSError>& error) {
            if (success) {
                Log::print("Succesfully saved video to library");
                // Photos calls the completion handler on a queue of its own, while savedRecording,
                // captureVideoURL and screenClosed belong to the main thread. The file is recorded
                // as removable only here, after the library has confirmed its copy.
                DispatchQueue::main()->async([weakSelf, url] {
                    auto self = weakSelf.lock();
                    if (!self) {
                        // The screen is gone: nothing can open the recording any more.
                        NSFileManager::defaultManager()->removeItemAtURL(url, nullptr);
                        return;
                    }
                    if (self->savedRecording && self->savedRecording != url)
                        self->discardSavedRecording(true);
                    self->savedRecording = url;
                    // Covers what happened while the save was running. If a newer video has
                    // replaced this one, discarding with false is enough, since the URLs differ.
                    // If the close button was tapped, the URLs may still be equal, so closing must
                    // be true or the file would be kept.
                    if (self->captureVideoURL != url || self->screenClosed)
                        self->discardSavedRecording(self->screenClosed);
                });
                return;
            }
            // savedRecording is not set on failure, so the temporary file stays and the thumbnail
            // can still open it in the editor.
            Log::print("Failed to save video to library: " + reason(error));
            DispatchQueue::main()->async([] { showSaveFailure("Save video to library", "video.fill"); });
        });
}

void TavikCameraViewController::presentEditorVC()
{
    // The optional has three states: empty before the first capture, true for a photo, false for a
    // video. Testing it without the dereference asks only whether there is a capture.
    if (!didCapturePhoto)
        return; // nothing captured yet
    if (*didCapturePhoto)
        openEditor(captureImage, nullptr);
    else
        openEditor(nullptr, captureVideoURL);
}

// Callers pass one of the two arguments and null for the other. The mode follows from videoURL
// alone.
void TavikCameraViewController::openEditor(const Ref<UIImage>& photo, const Ref<NSURL>& videoURL)
{
    auto editor = make<PhotoEditorViewController>();
    editor->setModalPresentationStyle(UIModalPresentationStyle::fullScreen);
    editor->setModalTransitionStyle(UIModalTransitionStyle::crossDissolve);
    editor->photo = photo;
    editor->videoURL = videoURL;
    // True means photo mode: openEditor(photo, nullptr) gives true, openEditor(nullptr, url) gives
    // false.
    editor->checkVideoOrIamge = videoURL == nullptr;
    // The properties above are set before presenting, so the editor has its input when its view
    // loads.
    presentViewController(editor, false);
}

// --- Focus mark ----------------------------------------------------------------------------

void TavikCameraViewController::shutterDidFocusAtPoint(ShutterViewController*, CGPoint point)
{
    Log::print("Did focus at point: (" + formatNumber(point.x) + ", " + formatNumber(point.y) + ")");
    showFocusMark(point);
}

// Each call makes its own mark, which removes itself at the end, so quick taps can show several at
// once. One mark lasts about 0.9 seconds: 0.25 growing, 0.5 holding and 0.15 fading.
void TavikCameraViewController::showFocusMark(CGPoint point)
{
    auto image = UIImage::imageWithContentsOfFile(focusImagePath);
    if (!image) {
        Log::print(std::string("Focus image missing: ") + focusImagePath);
        return;
    }
    auto mark = make<UIImageView>(image);
    mark->setFrame(CGRectMake(0, 0, focusMarkSide, focusMarkSide));
    // The point is used unchanged, so it has to be in the coordinates of this controller's view.
    mark->setCenter(point);
    mark->setAlpha(0);
    view()->addSubview(mark);

    UIView::animateWithDuration(focusGrowDuration, 0, 0,
        [mark] {
            mark->setAlpha(1);
            // Grows the 35-point mark to 43.75 points around its centre.
            mark->setTransform(CGAffineTransformMakeScale(focusGrowScale, focusGrowScale));
        },
        [mark](bool) {
            UIView::animateWithDuration(focusFadeDuration, focusHoldDelay, 0,
                [mark] {
                    mark->setAlpha(0);
                    // A translation replaces the scale rather than adding to it, so while fading
                    // the mark shrinks back to 35 points and moves 0.6 points right and down.
                    mark->setTransform(CGAffineTransformMakeTranslation(focusFadeShift, focusFadeShift));
                },
                [mark](bool) { mark->removeFromSuperview(); });
        });
}

// --- Failures and other reports ------------------------------------------------------------

void TavikCameraViewController::shutterDidFailToConfigure(ShutterViewController*)
{
    auto alert = UIAlertController::alertControllerWithTitle("AVCam",
        NSLocalizedString("Unable to capture media", "Alert message when something goes wrong during capture session configuration"),
        UIAlertControllerStyle::alert);
    alert->addAction(UIAlertAction::actionWithTitle(NSLocalizedString("OK", "Alert OK button"), UIAlertActionStyle::cancel));
    presentViewController(alert, true);
}

void TavikCameraViewController::shutterDidFailToRecordVideo(ShutterViewController*, const Ref<NSError>& error)
{
    // A null error still produces a log entry, an empty one.
    Log::print(error ? error->description() : "");
}

void TavikCameraViewController::shutterDidSwitchCameras(ShutterViewController*, CameraSelection camera)
{
    Log::print("Camera did change to " + std::string(rawValue(camera)));
    Log::print(rawValue(camera));
}

void TavikCameraViewController::shutterDidChangeZoomLevel(ShutterViewController*, double zoom)
{
    Log::print("Zoom level did change. Level: " + formatNumber(zoom));
    Log::print(formatNumber(zoom));
}
