#pragma once
// ShutterViewController: the reusable camera controller the camera screen is built on.
//
// It owns one capture session and a serial queue for it ("session queue"), decides at load time
// whether the camera may be used, configures the session's inputs and outputs on that queue,
// shows the live picture through a PreviewView behind every other view, starts and stops the
// session as the screen appears and disappears, takes photos and records movies, switches
// cameras, zooms and focuses, and reports all of it to one weakly held delegate
// (ShutterViewControllerDelegate).
//
// A subclass configures the controller by assigning the public properties; each is read only at
// the moments the operations below state, so an assignment counts from the next read. The
// properties the session set-up reads on the session queue (defaultCamera, videoQuality,
// lowLightBoost, audioEnabled) are best assigned before the base viewDidLoad queues the set-up.
//
// Threads. Main thread: the view lifecycle, the public operations and the gesture actions.
// Session queue: the set-up, the session start, the start of a recording and the rebuild after
// a camera switch, which therefore never overlap; the camera-access request suspends the queue
// until the user answers. The still-image answer and the recording-finished callback arrive on
// platform threads and move every delegate call (and the white overlay's view work) to the main
// queue. Every delegate call is made on the main queue except shutterNotAuthorized, made on the
// session queue. State that the main thread and the session queue (or a platform thread) both
// touch is atomic.
//
// Ownership. The controller owns its session, queue, inputs, outputs, device reference, preview
// view, white overlay and orientation tracker. Work queued on the main queue for a delegate
// event holds the controller until it has run; the work queued by viewDidLoad,
// startVideoRecording, switchCamera and promptToAppSettings sees it weakly and is skipped when
// the controller is gone.
//
// Every failure prints one line beginning "[Shutter]: " and stops the operation; nothing is
// thrown.
#include <Tavik/capture/CameraSelection.h>
#include <Tavik/capture/Orientation.h>
#include <Tavik/capture/PreviewView.h>
#include <Tavik/capture/SessionSetupResult.h>
#include <Tavik/capture/ShutterVideoGravity.h>
#include <Tavik/capture/ShutterViewControllerDelegate.h>
#include <Tavik/capture/VideoQuality.h>

#include <AVFoundation/AVCaptureDevice.h>
#include <AVFoundation/AVCaptureInput.h>
#include <AVFoundation/AVCaptureMovieFileOutput.h>
#include <AVFoundation/AVCaptureSession.h>
#include <AVFoundation/AVCaptureStillImageOutput.h>
#include <Dispatch/DispatchQueue.h>
#include <ImageIO/PixelPool.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIGestureRecognizer.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIPanGestureRecognizer.h>
#include <UIKit/UIPinchGestureRecognizer.h>
#include <UIKit/UIViewController.h>

#include <atomic>
#include <functional>
#include <limits>
#include <optional>

class NSData;

class ShutterViewController : public UIViewController,
                              public UIGestureRecognizerDelegate,
                              public AVCaptureFileOutputRecordingDelegate {
public:
    using CameraSelection = ::CameraSelection;
    using VideoQuality = ::VideoQuality;

    OBJC_CLASS_WITH_METHODS(ShutterViewController, UIViewController)

    static constexpr double flashFadeDuration = 0.1;      // white-screen photo flash, each way
    static constexpr double recordingLightAlpha = 0.85;   // white screen while recording, front camera
    static constexpr double torchLevel = 1.0;
    static constexpr double dragPointsPerZoomStep = 75;   // vertical points per 1.0 of zoom factor

    // initWithNibName:bundle:. defaultCamera comes from the setting "toggleFrontCamera".
    ShutterViewController();
    ~ShutterViewController() override;

    // --- Public configuration ---------------------------------------------------------------
    std::atomic<Weak<ShutterViewControllerDelegate>> cameraDelegate;
    double maximumVideoDuration = 0.0; // seconds; 0 = no limit
    std::atomic<VideoQuality> videoQuality { VideoQuality::high };
    std::atomic<bool> flashEnabled { false };
    bool pinchToZoom = true;
    double maxZoomScale = std::numeric_limits<double>::max();
    bool tapToFocus = true;
    std::atomic<bool> lowLightBoost { true };
    bool allowBackgroundAudio = true;
    bool doubleTapCameraSwitch = true;
    bool swipeToZoom = true;
    bool swipeToZoomInverted = false;
    std::atomic<CameraSelection> defaultCamera { CameraSelection::rear };
    bool shouldUseDeviceOrientation() const { return m_shouldUseDeviceOrientation; }
    // Copied at once into the tracker's own flag.
    void setShouldUseDeviceOrientation(bool use);
    bool allowAutoRotate = false;
    ShutterVideoGravity videoGravity = ShutterVideoGravity::resizeAspectFill;
    std::atomic<bool> audioEnabled { true };
    std::atomic<bool> shouldPrompToAppSettings { true };

    // --- Readable, changed by the controller ------------------------------------------------
    Ref<UIPinchGestureRecognizer> pinchGesture;
    Ref<UIPanGestureRecognizer> panGesture;
    std::atomic<bool> isVideoRecording { false };
    std::atomic<bool> isSessionRunning { false };
    std::atomic<CameraSelection> currentCamera { CameraSelection::rear };
    const Ref<AVCaptureSession> session;

    // --- Controller state, readable for subclasses and tests ---------------------------------
    const Ref<DispatchQueue> sessionQueue;
    double zoomScale = 1.0;
    double beginZoomScale = 1.0;
    std::atomic<bool> isCameraTorchOn { false };
    std::atomic<SessionSetupResult> setupResult { SessionSetupResult::success };
    std::optional<UIBackgroundTaskIdentifier> backgroundRecordingID() const;
    std::atomic<Ref<AVCaptureDeviceInput>> videoDeviceInput;
    std::atomic<Ref<AVCaptureMovieFileOutput>> movieFileOutput;
    std::atomic<Ref<AVCaptureStillImageOutput>> photoFileOutput;
    std::atomic<Ref<AVCaptureDevice>> videoDevice;
    Ref<PreviewView> previewLayer;
    Ref<UIView> flashView;
    double previousPanTranslation = 0.0;
    const Ref<Orientation> orientation;
    std::atomic<bool> sessionRunning { false };

    // --- View lifecycle (sent through the runtime) -------------------------------------------
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotate() const override { return allowAutoRotate; }

    // --- Public operations (main thread) ------------------------------------------------------
    void takePhoto();
    void startVideoRecording();
    void stopVideoRecording();
    void switchCamera();

    // --- Notification targets ("captureSessionDidStartRunning", "...DidStopRunning") --------
    void captureSessionDidStartRunning();
    void captureSessionDidStopRunning();

    // --- Gesture actions ("zoomGestureWithPinch:", "singleTapGestureWithTap:",
    //     "doubleTapGestureWithTap:", "panGestureWithPan:") -------------------------------------
    void zoomGestureWithPinch(Ref<UIGestureRecognizer> recognizer);
    void singleTapGestureWithTap(Ref<UIGestureRecognizer> recognizer);
    void doubleTapGestureWithTap(Ref<UIGestureRecognizer> recognizer);
    void panGestureWithPan(Ref<UIGestureRecognizer> recognizer);
    // UIGestureRecognizerDelegate: always true; a pinch first takes zoomScale as its start.
    bool gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) override;
    // The single and the double tap recognise side by side, so the single tap's second
    // recognition does not prevent the double tap (as on the device, where both fire).
    bool gestureRecognizerShouldRecognizeSimultaneouslyWith(UIGestureRecognizer* recognizer, UIGestureRecognizer* other) override;

    // AVCaptureFileOutputRecordingDelegate
    // (captureOutput:didFinishRecordingToOutputFileAtURL:fromConnections:error:).
    void captureOutputDidFinishRecording(AVCaptureFileOutput* output, const Ref<NSURL>& outputFileURL,
        const std::vector<Ref<AVCaptureConnection>>& connections, const Ref<NSError>& error) override;

    // The one zoom clamp: not above the device's maximum, not below 1.0, not above maxZoomScale,
    // applied in that order.
    static double clampZoom(double wanted, double deviceMaximum, double maxZoomScale);
    // The focus point of interest for a tap at `location` in a preview of `size`: (y / H, 1 − x / W).
    static CGPoint pointOfInterest(CGPoint location, CGSize size);

protected:
    // --- Session set-up steps (session queue) -------------------------------------------------
    void configureSession();
    void configureVideoPreset();
    void addVideoInput();
    void addAudioInput();
    void configureVideoOutput();
    void configurePhotoOutput();
    void promptToAppSettings();
    void setBackgroundAudioPreference();

    // --- Capture steps ----------------------------------------------------------------------
    // The handler runs on the answering thread: true when a photo was delivered.
    // Returns false when the request was refused (the session is not running): the handler is
    // then never called.
    bool capturePhotoAsyncronously(std::function<void(bool)> completionHandler);
    // JPEG in, an image of scale 1.0 tagged by the tracker out; null when the data does not
    // decode.
    Ref<UIImage> processPhoto(const Ref<NSData>& jpeg) const;
    void changeFlashSettings(const Ref<AVCaptureDevice>& device, AVCaptureFlashMode mode);
    void toggleFlash();
    void updatePreviewLayer(const Ref<AVCaptureConnection>& layer, AVCaptureVideoOrientation orientation);

    // Queues `event` on the main queue for the delegate; dropped when the delegate is gone then.
    void deliver(std::function<void(ShutterViewControllerDelegate&, ShutterViewController&)> event);
    Ref<ShutterViewControllerDelegate> delegateNow() const { return cameraDelegate.load().lock(); }

private:
    void installGestureRecognizers();
    void fadeOutFlashView(const Ref<UIView>& overlay);

    bool m_shouldUseDeviceOrientation = false;
    // Photos decode into memory an earlier, released photo used (any thread may decode).
    const std::shared_ptr<imageio::PixelPool> m_photoPixels = imageio::PixelPool::make();
    static constexpr UIBackgroundTaskIdentifier noBackgroundTask = ~UIBackgroundTaskIdentifier(0);
    std::atomic<UIBackgroundTaskIdentifier> m_backgroundRecordingID { noBackgroundTask };
};
