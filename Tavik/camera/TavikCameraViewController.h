#pragma once
// TavikCameraViewController: the extension's full-screen camera, presented by the Albums
// launcher. A ShutterViewController (session, preview, zoom and focus gestures, photo and video
// capture) with the screen around it:
//
//  - a dark, status-bar-less layout of round blurred buttons in the right-hand column (close,
//    flash, camera switch, self-timer, editor switch), the ring capture button centred near the
//    bottom with the question-mark button left of it and the thumbnail of the last capture
//    right of it, and the countdown overlay in the middle;
//  - the flash, editor and self-timer toggles, each confirmed by a status toast while the
//    "toggleAlert" setting is on; only the editor switch is stored ("toggleEditor" in the local
//    store), everything else starts afresh with every presentation;
//  - the self-timer: a tap on the timer button switches it, a long press opens the "Timer" menu
//    of four lengths; while it is on, a capture-button tap counts down on a repeating one-second
//    timer and then takes the photo;
//  - the results: the thumbnail pops in, and with the editor switch on the editor opens on the
//    capture at once (without animation; the editor saves), with it off the photo or video goes
//    to the photo library; a thumbnail tap opens the editor on the last capture;
//  - the focus mark where a tap focuses, the alert when the camera cannot be set up, and the
//    log lines of the engine's other reports.
//
// The controller is its own ShutterViewControllerDelegate, the capture button's
// ShutterButtonDelegate (connected in viewDidAppear:, so gestures before that reach nobody) and
// the delegate of the timer button's context-menu interaction; all three see it weakly.
//
// A running countdown's timer holds the controller until the countdown reaches zero, also after
// the screen was closed. Main thread only.
#include <Tavik/camera/CountdownView.h>
#include <Tavik/camera/TKBlurControl.h>
#include <Tavik/capture/ShutterButtonDelegate.h>
#include <Tavik/capture/ShutterRecordButton.h>
#include <Tavik/capture/ShutterViewController.h>

#include <Foundation/NSTimer.h>
#include <Foundation/NSURL.h>
#include <UIKit/UIContextMenuInteraction.h>
#include <UIKit/UIMenu.h>
#include <UIKit/UIImageView.h>

#include <optional>
#include <string>

class TavikCameraViewController : public ShutterViewController,
                                  public ShutterViewControllerDelegate,
                                  public ShutterButtonDelegate,
                                  public UIContextMenuInteractionDelegate {
public:
    OBJC_CLASS_WITH_METHODS(TavikCameraViewController, ShutterViewController)

    // Where the focus mark's picture is installed; without a readable file no mark is shown.
    static constexpr const char* focusImagePath = "/var/LIY/Application Support/Tavik.bundle/Assets/focus.png";
    static constexpr double maximumRecordingDuration = 120.0; // seconds
    static constexpr double thumbnailPopScale = 1.2;
    static constexpr double thumbnailPopDuration = 0.4;
    static constexpr double focusMarkSide = 35;
    static constexpr double focusGrowDuration = 0.25;
    static constexpr double focusGrowScale = 1.25;
    static constexpr double focusHoldDelay = 0.5;
    static constexpr double focusFadeDuration = 0.15;
    static constexpr double focusFadeShift = 0.6;
    static constexpr double countdownInterval = 1.0;

    // initWithNibName:bundle: — every field below at its initial value.
    TavikCameraViewController();
    ~TavikCameraViewController() override;

    // --- Fields, in the device's declaration order ------------------------------------------
    Ref<ShutterRecordButton> captureButton;
    Ref<TKBlurControl> closeButton;
    Ref<TKBlurControl> flashButton;
    Ref<TKBlurControl> tutorialButton;
    Ref<TKBlurControl> switchButton;
    Ref<TKBlurControl> editButton;
    Ref<TKBlurControl> timerButton;
    std::optional<bool> toggleEditor;   // read in viewDidLoad
    Ref<UIImageView> previewImage;      // thumbnail of the last capture
    Ref<NSURL> captureVideoURL;         // file of the last video
    // A recording the library now holds: removed from the temporary folder once nothing on
    // screen can open it any more (the next capture replaces it, or the screen closes).
    Ref<NSURL> savedRecording;
    bool screenClosed = false;          // the close button was tapped
    Ref<UIImage> captureImage;          // last photo
    std::optional<bool> didCapturePhoto; // kind of the last capture: true photo, false video
    bool toggleCaptureTimer = false;
    int cameraTimerDuration = 3;        // seconds
    Ref<NSTimer> cameraTimer;           // a plain, unscheduled timer until the first countdown
    int timerCounter = 3;               // seconds left
    Ref<CountdownView> countdownView;

    // --- UIViewController --------------------------------------------------------------------
    bool prefersStatusBarHidden() const override { return true; }
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // --- Actions (sent through the runtime by their selector names) -------------------------
    void cameraSwitchTapped();
    void toggleFlashTapped();
    void editorTapped();
    void timerTapped();
    // The question-mark button: a sheet with the seven usage steps.
    void tutorialTapped();
    // The thumbnail tap: the editor on the last capture (photo or video mode by its kind).
    void presentEditorVC();
    void saveCompleted(Ref<UIImage> image, Ref<NSError> error, void* contextInfo);
    void updatingCameraTimerStatus();
    void dismissVC();

    // --- UIContextMenuInteractionDelegate: the timer menu ------------------------------------
    Ref<UIContextMenuConfiguration> contextMenuInteractionConfigurationForMenuAtLocation(
        UIContextMenuInteraction* interaction, CGPoint location) override;
    Ref<UITargetedPreview> contextMenuInteractionPreviewForHighlightingMenuWithConfiguration(
        UIContextMenuInteraction* interaction, UIContextMenuConfiguration* configuration) override;
    // The "Timer" menu as it is built now, for the current cameraTimerDuration.
    Ref<UIMenu> timerMenu();

    // --- ShutterViewControllerDelegate -------------------------------------------------------
    void shutterSessionDidStartRunning(ShutterViewController* controller) override;
    void shutterSessionDidStopRunning(ShutterViewController* controller) override;
    void shutterDidTake(ShutterViewController* controller, const Ref<UIImage>& photo) override;
    void shutterDidBeginRecordingVideo(ShutterViewController* controller, CameraSelection camera) override;
    void shutterDidFinishRecordingVideo(ShutterViewController* controller, CameraSelection camera) override;
    void shutterDidFinishProcessVideoAt(ShutterViewController* controller, const Ref<NSURL>& url) override;
    void shutterDidFailToRecordVideo(ShutterViewController* controller, const Ref<NSError>& error) override;
    void shutterDidSwitchCameras(ShutterViewController* controller, CameraSelection camera) override;
    void shutterDidFocusAtPoint(ShutterViewController* controller, CGPoint point) override;
    void shutterDidChangeZoomLevel(ShutterViewController* controller, double zoom) override;
    void shutterDidFailToConfigure(ShutterViewController* controller) override;

    // --- ShutterButtonDelegate ---------------------------------------------------------------
    void captureButtonTapped() override;
    void captureButtonTappedWithTimer() override;
    void captureButtonLongPressBegan() override;
    void captureButtonLongPressEnded() override;
    void captureButtonMaximumDurationReached() override;
    double captureButtonMaximumDuration() override;

    // "1.0", "2.5", "0.1": a number as the device's print writes a Double.
    static std::string formatNumber(double value);

private:
    void buildLayout();
    Ref<TKBlurControl> makeBlurControl(const std::string& icon, const UIColor& accent, CGFloat size, CGFloat cornerRadius,
        const char* action);
    void startCountdown();
    void popThumbnail(const Ref<UIImage>& image);
    // Presents a new editor on a photo (photo mode) or, with a URL, a video (video mode).
    void openEditor(const Ref<UIImage>& photo, const Ref<NSURL>& videoURL);
    bool readEditorSwitch();
    void savePhoto(const Ref<UIImage>& photo);
    void saveVideo(const Ref<NSURL>& url);
    // Removes `savedRecording` unless it is still the last capture (closing: always).
    void discardSavedRecording(bool closing);
    Ref<UIImage> firstFrameOfVideo(const Ref<NSURL>& url) const;
    void showFocusMark(CGPoint point);
    static bool alertsEnabled();

    // A release that came while the recording was still being started on the session queue:
    // the recording is stopped as soon as it has begun, so a short press never leaves it running.
    bool m_stopWhenRecordingBegins = false;
};
