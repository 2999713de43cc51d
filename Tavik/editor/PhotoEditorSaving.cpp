// Saving: the photo flattened at the screen's scale for the album writer, or the video exported
// with the overlay over every frame and added to the library, each ending in a toast.
//
// Every failure ends the same way: one line saying what went wrong, the red toast, and the
// editor left open for another try. The chain's background steps hold the editor and hand it
// to the main queue with their last step, so the editor is released on the main thread.
#include <Tavik/editor/PhotoEditorViewController.h>

#include <Tavik/indicator/StatusToast.h>
#include <Tavik/ui/ViewSnapshot.h>

#include <AVFoundation/AVAsset.h>
#include <AVFoundation/AVAssetExportSession.h>
#include <AVFoundation/AVMediaFormat.h>
#include <AVFoundation/AVVideoComposition.h>
#include <CoreMedia/CMTime.h>
#include <Dispatch/DispatchQueue.h>
#include <Foundation/Log.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/NSSearchPaths.h>
#include <Photos/PHAsset.h>
#include <Photos/PHAssetChangeRequest.h>
#include <Photos/PHFetchOptions.h>
#include <Photos/PHImageManager.h>
#include <Photos/PHPhotoLibrary.h>
#include <Photos/UIImageWriteToSavedPhotosAlbum.h>
#include <UIKit/UIGraphics.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr const char* photoFailedMessage = "Save photo to library";
constexpr const char* videoFailedMessage = "Save video to library";

constexpr CMTimeScale instructionTimescale = 30;
constexpr double shortestInstruction = 60; // seconds

// Portrait when the transform turns the picture by a quarter, either way (exact comparison).
bool isPortrait(const CGAffineTransform& t)
{
    return t.a == 0 && t.d == 0 && ((t.b == 1 && t.c == -1) || (t.b == -1 && t.c == 1));
}

// The instruction covers the first minute, or the whole movie when it is longer: frames past the
// instruction's end would make the export fail.
CMTime instructionDuration(CMTime assetDuration)
{
    double frames = std::ceil(CMTimeGetSeconds(assetDuration) * instructionTimescale - 1e-6);
    double minimum = shortestInstruction * instructionTimescale;
    return CMTimeMake(static_cast<CMTimeValue>(std::max(frames, minimum)), instructionTimescale);
}

using EditorStep = std::function<void(PhotoEditorViewController&)>;

// The background steps see the editor weakly and touch it only on the main queue, where its
// running save holds it: so it is never released on a background thread.
void onMainQueue(const Weak<PhotoEditorViewController>& editor, EditorStep step)
{
    DispatchQueue::main()->async([editor, step = std::move(step)] {
        if (auto self = editor.lock())
            step(*self);
    });
}

// The newest video of the library is the one just added; its file is logged. A library in
// which the look-ups fail still holds the video, so the save is reported either way.
void lookUpSavedVideo(const Weak<PhotoEditorViewController>& editor)
{
    auto options = make<PHFetchOptions>();
    options->setSortDescriptors({ NSSortDescriptor::sortDescriptorWithKey("creationDate", true) });
    Ref<PHAsset> newest = PHAsset::fetchAssetsWithMediaType(PHAssetMediaType::Video, options)->lastObject();
    if (!newest) {
        Log::print("The saved video was not found in the library");
        onMainQueue(editor, [](PhotoEditorViewController& self) { self.reportVideoSaved(); });
        return;
    }
    Log::print(newest->description());
    make<PHImageManager>()->requestAVAssetForVideo(newest, nullptr,
        [editor](const Ref<NSObject>& asset, const Ref<NSObject>&, const PlistDictionary&) {
            auto urlAsset = cast<AVURLAsset>(asset);
            if (!urlAsset || !urlAsset->URL()) {
                Log::print("The saved video is not a file-based asset");
                onMainQueue(editor, [](PhotoEditorViewController& self) { self.reportVideoSaved(); });
                return;
            }
            Ref<NSURL> url = urlAsset->URL();
            Log::print(url->absoluteString());
            onMainQueue(editor, [url](PhotoEditorViewController& self) {
                Log::print(url->absoluteString());
                self.reportVideoSaved();
            });
        });
}

void addExportToLibrary(const Weak<PhotoEditorViewController>& editor, const Ref<NSURL>& file)
{
    PHPhotoLibrary::sharedPhotoLibrary()->performChanges(
        [file] { PHAssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(file); },
        [editor](bool success, const Ref<NSError>& error) {
            if (success) {
                lookUpSavedVideo(editor);
                return;
            }
            Log::print("The library refused the video: " + (error ? error->description() : std::string("no error given")));
            onMainQueue(editor, [](PhotoEditorViewController& self) { self.reportSaveFailed(videoFailedMessage, "video.fill"); });
        });
}

} // namespace

void PhotoEditorViewController::saveButtonTapped()
{
    // A second export into the same file while the first runs would corrupt both.
    if (m_runningSave)
        return;
    m_runningSave = std::static_pointer_cast<PhotoEditorViewController>(ref(this));
    if (checkVideoOrIamge)
        savePhoto();
    else
        exportVideo(videoURL);
}

void PhotoEditorViewController::reportSaveFailed(const char* message, const char* icon)
{
    auto chain = std::move(m_runningSave); // the editor may go once this returns
    showIndicator("Failed", message, icon, UIColor::systemRedColor());
}

// --- Photo ---------------------------------------------------------------------------------

void PhotoEditorViewController::savePhoto()
{
    CGRect bounds = canvasView->bounds();
    UIGraphicsBeginImageContextWithOptions(bounds.size, canvasView->isOpaque(), 0);
    canvasView->drawViewHierarchyInRect(bounds, false);
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    if (!image) {
        Log::print("Unable to flatten the photo");
        reportSaveFailed(photoFailedMessage, "photo.fill");
        return;
    }
    UIImageWriteToSavedPhotosAlbum(image, ref(this), sel_registerName("image:withPotentialError:contextInfo:"), nullptr);
}

void PhotoEditorViewController::imageWithPotentialError(Ref<UIImage>, Ref<NSError> error, void*)
{
    if (error) {
        Log::print("Unable to save the photo: " + error->description());
        reportSaveFailed(photoFailedMessage, "photo.fill");
        return;
    }
    auto chain = std::move(m_runningSave);
    showIndicator("Successfully", "Saved photo to library", "photo.fill", UIColor::systemGreenColor());
    dismissViewControllerAnimated(true);
}

// --- Video ---------------------------------------------------------------------------------

bool PhotoEditorViewController::removeFileIfPresent(const Ref<NSURL>& url, Ref<NSError>* error)
{
    auto manager = NSFileManager::defaultManager();
    std::string path = url->path();
    if (!manager->fileExistsAtPath(path))
        return true;
    return manager->removeItemAtPath(path, error);
}

void PhotoEditorViewController::exportVideo(const Ref<NSURL>& url)
{
    if (!url) {
        Log::print("There is no video to export");
        reportSaveFailed(videoFailedMessage, "video.fill");
        return;
    }
    auto documents = NSFileManager::defaultManager()->URLsForDirectory(NSDocumentDirectory, NSUserDomainMask);
    if (documents.empty()) {
        Log::print("There is no documents folder to export into");
        reportSaveFailed(videoFailedMessage, "video.fill");
        return;
    }
    Ref<NSURL> output = documents.front()->URLByAppendingPathComponent(exportFileName);
    Ref<NSError> removeError;
    if (!removeFileIfPresent(output, &removeError)) {
        Log::print("Unable to delete file: " + (removeError ? removeError->description() : std::string()));
        reportSaveFailed(videoFailedMessage, "video.fill");
        return;
    }

    Ref<AVURLAsset> asset = AVURLAsset::URLAssetWithURL(url);
    auto videoTracks = asset->tracksWithMediaType(AVMediaTypeVideo);
    if (videoTracks.empty()) {
        Log::print("The video has no video track: " + url->absoluteString());
        reportSaveFailed(videoFailedMessage, "video.fill");
        return;
    }
    const Ref<AVAssetTrack>& track = videoTracks.front();

    auto layerInstruction = AVMutableVideoCompositionLayerInstruction::videoCompositionLayerInstructionWithAssetTrack(track);
    layerInstruction->setTransform(track->preferredTransform(), kCMTimeZero);
    layerInstruction->setOpacity(0.0, asset->duration());

    CGSize natural = track->naturalSize();
    CGSize renderSize = isPortrait(track->preferredTransform()) ? CGSizeMake(natural.height, natural.width) : natural;

    auto parentLayer = make<CALayer>();
    auto videoLayer = make<CALayer>();
    auto overlayLayer = make<CALayer>();
    auto composition = AVMutableVideoComposition::videoComposition();
    composition->setRenderSize(renderSize);
    composition->setFrameDuration(CMTimeMake(1, 30));
    composition->setRenderScale(1.0);

    // The drawing and the objects, stretched over the whole picture whatever its proportions.
    if (auto overlay = renderedImage(*tempImageView))
        overlayLayer->setContents(overlay->CGImage());

    CGRect frame = CGRectMake(0, 0, renderSize.width, renderSize.height);
    parentLayer->setFrame(frame);
    videoLayer->setFrame(frame);
    overlayLayer->setFrame(frame);
    parentLayer->addSublayer(videoLayer);
    parentLayer->addSublayer(overlayLayer);
    composition->setAnimationTool(
        AVVideoCompositionCoreAnimationTool::videoCompositionCoreAnimationToolWithPostProcessingAsVideoLayers({ videoLayer }, parentLayer));

    auto instruction = AVMutableVideoCompositionInstruction::videoCompositionInstruction();
    instruction->setTimeRange(CMTimeRangeMake(kCMTimeZero, instructionDuration(asset->duration())));
    instruction->setLayerInstructions({ layerInstruction });
    composition->setInstructions({ instruction });

    auto exporter = AVAssetExportSession::initWithAsset(asset, AVAssetExportPresetHighestQuality);
    if (!exporter) {
        Log::print("Unable to create an exporter for " + url->absoluteString());
        reportSaveFailed(videoFailedMessage, "video.fill");
        return;
    }
    exporter->setOutputFileType(AVFileTypeQuickTimeMovie);
    exporter->setOutputURL(output);
    exporter->setVideoComposition(composition);
    startExport(exporter);
}

void PhotoEditorViewController::startExport(const Ref<AVAssetExportSession>& exporter)
{
    Weak<PhotoEditorViewController> editor = std::static_pointer_cast<PhotoEditorViewController>(ref(this));
    exporter->exportAsynchronouslyWithCompletionHandler([exporter, editor] {
        if (exporter->status() != AVAssetExportSessionStatus::completed) {
            auto error = exporter->error();
            Log::print("The export did not complete: " + (error ? error->description() : std::string("no error given")));
            onMainQueue(editor, [](PhotoEditorViewController& self) { self.reportSaveFailed(videoFailedMessage, "video.fill"); });
            return;
        }
        addExportToLibrary(editor, exporter->outputURL());
    });
}

void PhotoEditorViewController::reportVideoSaved()
{
    auto chain = std::move(m_runningSave);
    showIndicator("Successfully", "Saved video to library", "video.fill", UIColor::systemGreenColor());
    dismissViewControllerAnimated(true);
}
