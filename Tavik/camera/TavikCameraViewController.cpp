/*
 * Builds the camera screen and translates between its controls and the capture engine. Loading
 * sets the engine's options, reads the editor switch and then lays out the controls; the capture
 * button's delegate is connected when the screen appears. Taps arrive by selector name and change
 * a field, a tint and perhaps a toast, while capture gestures arrive through the delegate and
 * become engine calls. The engine's reports come back to the same object, where they enable the
 * button and resolve a release that came before recording had begun.
 */
#include <Tavik/camera/TavikCameraViewController.h>

#include <Tavik/camera/TavikHelpSheetViewController.h>
#include <Tavik/indicator/StatusToast.h>
#include <Tavik/settings/SettingsKeys.h>
#include <Tavik/settings/TKSettingManager.h>
#include <Tavik/ui/ViewLayout.h>

#include <Foundation/Log.h>
#include <QuorvaneKit/QVPrefsManager.h>
#include <UIKit/UITapGestureRecognizer.h>

#include <charconv>

// Makes these methods callable by selector name for control actions, the thumbnail's tap
// recogniser, the photo-album callback and the countdown timer. A method used by name anywhere on
// this screen needs an entry here with the same spelling, colons included.
void TavikCameraViewController::objcRegisterMethods(Class cls)
{
    objc::addMember<&TavikCameraViewController::cameraSwitchTapped>(cls, "cameraSwitchTapped");
    objc::addMember<&TavikCameraViewController::toggleFlashTapped>(cls, "toggleFlashTapped");
    objc::addMember<&TavikCameraViewController::editorTapped>(cls, "editorTapped");
    objc::addMember<&TavikCameraViewController::timerTapped>(cls, "timerTapped");
    objc::addMember<&TavikCameraViewController::tutorialTapped>(cls, "tutorialTapped");
    objc::addMember<&TavikCameraViewController::presentEditorVC>(cls, "presentEditorVC");
    objc::addMember<&TavikCameraViewController::saveCompleted>(cls, "saveCompleted:didFinishSavingWithError:contextInfo:");
    objc::addMember<&TavikCameraViewController::updatingCameraTimerStatus>(cls, "updatingCameraTimerStatus");
    objc::addMember<&TavikCameraViewController::dismissVC>(cls, "dismissVC");
}

// startCountdown invalidates the previous timer without a null check, so there has to be a timer
// object from the beginning.
TavikCameraViewController::TavikCameraViewController()
    : cameraTimer(make<NSTimer>())
{
}

TavikCameraViewController::~TavikCameraViewController() = default;

// --- Loading -------------------------------------------------------------------------------

void TavikCameraViewController::viewDidLoad()
{
    ShutterViewController::viewDidLoad();

    const Ref<UIView>& root = view();
    root->setBackgroundColor(UIColor::blackColor());
    setOverrideUserInterfaceStyle(UIUserInterfaceStyle::dark);
    root->setOverrideUserInterfaceStyle(UIUserInterfaceStyle::dark);

    shouldPrompToAppSettings = true;
    // Held weakly: a strong reference from the controller to itself would keep it alive for good.
    cameraDelegate = Weak<ShutterViewControllerDelegate>(std::shared_ptr<ShutterViewControllerDelegate>(ref(this)));
    // One value serves twice: as the engine's limit, and as captureButtonMaximumDuration's answer
    // to the button.
    maximumVideoDuration = maximumRecordingDuration;
    setShouldUseDeviceOrientation(false);
    allowAutoRotate = false;
    audioEnabled = true;

    // Must come before buildLayout, which tints the pencil by it.
    toggleEditor = readEditorSwitch();

    buildLayout();
}

// Makes a button and adds it to the view before returning it, so callers can constrain it to its
// siblings at once. The action has to be one of the names in objcRegisterMethods. Size is the
// icon's, not the button's; callers set the button's size themselves.
Ref<TKBlurControl> TavikCameraViewController::makeBlurControl(const std::string& icon, const UIColor& accent, CGFloat size,
    CGFloat cornerRadius, const char* action)
{
    auto control = make<TKBlurControl>(icon, accent, size);
    // Zero leaves the layer square, as for the close button, which has no visible background to
    // round.
    if (cornerRadius > 0)
        control->layer()->setCornerRadius(cornerRadius);
    control->setClipsToBounds(true);
    control->addTarget(ref(this), sel_registerName(action), UIControlEventTouchUpInside);
    view()->addSubview(control);
    return control;
}

// The order matters in two ways: later views lie above earlier ones, and several constraints refer
// to views made before them, such as flash to switch and thumbnail to capture button.
void TavikCameraViewController::buildLayout()
{
    const Ref<UIView>& root = view();
    // The size is read once, for the capture button only; the other views use constraints. In a
    // 390 by 844 view the button's frame starts at (160, 714), so its centre is at (195, 749), 95
    // points above the bottom.
    const CGFloat W = root->frame().size.width;
    const CGFloat H = root->frame().size.height;
    const UIColor white = UIColor::whiteColor();

    // 1. The capture button, placed by its frame; it ignores gestures until the session runs.
    captureButton = make<ShutterRecordButton>(CGRectMake(W / 2 - 35, H - 130, 70, 70));
    captureButton->buttonEnabled = false;
    root->addSubview(captureButton);

    // 2. The question mark, on the capture button's centre line; shown only with the tutorial
    //    setting on.
    tutorialButton = makeBlurControl("questionmark", white, 20, 17.5, "tutorialTapped");
    // The radius of 17.5 passed above is half of 35, which makes a circle; the 50-point buttons
    // use 25 in the same way.
    layout(tutorialButton).size(CGSizeMake(35, 35));
    layout(tutorialButton).leading(root->leadingAnchor(), 25);
    layout(tutorialButton).y(captureButton->centerYAnchor());
    const auto& tutorial = TavikSettings::toggleTutorial;
    bool showTutorial = make<QVPrefsManager>()->boolForKey(std::string(tutorial.key), tutorial.boolDefault, std::string(tutorial.domain));
    // At alpha 0 the button takes no taps either. The setting is read only here, so a change shows
    // the next time the screen is loaded.
    tutorialButton->setAlpha(showTutorial ? 1 : 0);

    // 3-6. The right-hand column around the vertical centre.
    switchButton = makeBlurControl("arrow.triangle.2.circlepath.camera.fill", white, 30, 25, "cameraSwitchTapped");
    layout(switchButton).size(CGSizeMake(50, 50));
    layout(switchButton).trailing(root->trailingAnchor(), -15);
    // Measured from the vertical centre, the switch button covers 60 to 10 points above it and
    // flash 130 to 80 above. The timer covers 10 to 60 below and the editor button 80 to 130
    // below, so every gap in the column is 20 points.
    layout(switchButton).bottom(root->centerYAnchor(), -10);

    flashButton = makeBlurControl("bolt", white, 30, 25, "toggleFlashTapped");
    layout(flashButton).size(CGSizeMake(50, 50));
    layout(flashButton).trailing(root->trailingAnchor(), -15);
    layout(flashButton).bottom(switchButton->topAnchor(), -20);

    timerButton = makeBlurControl("stopwatch", toggleCaptureTimer ? UIColor::systemOrangeColor() : white, 30, 25, "timerTapped");
    layout(timerButton).size(CGSizeMake(50, 50));
    layout(timerButton).trailing(root->trailingAnchor(), -15);
    layout(timerButton).top(root->centerYAnchor(), 10);
    timerButton->addInteraction(make<UIContextMenuInteraction>(
        std::shared_ptr<UIContextMenuInteractionDelegate>(ref(this))));

    editButton = makeBlurControl("pencil", toggleEditor.value_or(true) ? UIColor::systemGreenColor() : white, 30, 25, "editorTapped");
    layout(editButton).size(CGSizeMake(50, 50));
    layout(editButton).trailing(root->trailingAnchor(), -15);
    layout(editButton).top(timerButton->bottomAnchor(), 20);

    // 7. The close button: the icon alone, its blur fully transparent.
    closeButton = makeBlurControl("xmark", white, 25, 0, "dismissVC");
    // Replaces the 0.8 the control starts with. Presses change the alpha of the control and its
    // icon but not of the blur, so it stays hidden.
    closeButton->blur->setAlpha(0);
    layout(closeButton).size(CGSizeMake(50, 50));
    layout(closeButton).x(flashButton->centerXAnchor());
    layout(closeButton).top(root->topAnchor(), 50);

    // 8. The thumbnail: invisible (so it takes no taps) until the first capture.
    previewImage = make<UIImageView>();
    previewImage->layer()->setCornerRadius(12);
    previewImage->layer()->setCornerCurve(kCACornerCurveContinuous);
    previewImage->setClipsToBounds(true);
    previewImage->setContentMode(UIViewContentMode::scaleAspectFill);
    previewImage->layer()->setBorderColor(UIColor::whiteColor().CGColor());
    previewImage->layer()->setBorderWidth(1.2);
    previewImage->setAlpha(0);
    // Image views ignore touches by default, and the tap recogniser below would never fire.
    previewImage->setUserInteractionEnabled(true);
    previewImage->addGestureRecognizer(make<UITapGestureRecognizer>(ref(this), sel_registerName("presentEditorVC")));
    root->addSubview(previewImage);
    layout(previewImage).size(CGSizeMake(55, 55));
    layout(previewImage).trailing(root->trailingAnchor(), -25);
    layout(previewImage).y(captureButton->centerYAnchor());

    // 9. The countdown overlay, hidden until a countdown starts.
    countdownView = make<CountdownView>();
    countdownView->layer()->setCornerRadius(15);
    countdownView->layer()->setCornerCurve(kCACornerCurveContinuous);
    countdownView->setAlpha(0);
    root->addSubview(countdownView);
    layout(countdownView).size(CGSizeMake(150, 100));
    layout(countdownView).x(root->centerXAnchor(), root->centerYAnchor());
}

void TavikCameraViewController::viewDidAppear(bool animated)
{
    ShutterViewController::viewDidAppear(animated);
    // Runs again whenever the screen reappears, for example after the editor closes, and sets the
    // same delegate each time.
    captureButton->delegate = Weak<ShutterButtonDelegate>(std::shared_ptr<ShutterButtonDelegate>(ref(this)));
}

// --- Settings ------------------------------------------------------------------------------

bool TavikCameraViewController::alertsEnabled()
{
    // Read for each toast, so the setting is not tied to the moment the screen was opened.
    const auto& key = TavikSettings::toggleAlert;
    return make<QVPrefsManager>()->boolForKey(std::string(key.key), key.boolDefault, std::string(key.domain));
}

// Used at loading, after each capture and after editorTapped's write. Reading and writing have to
// go through the same key, domain and manager to agree.
bool TavikCameraViewController::readEditorSwitch()
{
    const auto& key = TavikSettings::toggleEditor;
    return make<TKSettingManager>()->boolForKey(key.key, key.boolDefault, key.domain);
}

// --- Toggles -------------------------------------------------------------------------------

void TavikCameraViewController::cameraSwitchTapped()
{
    switchCamera();
}

void TavikCameraViewController::toggleFlashTapped()
{
    // The engine's flashEnabled is the only record of this switch; the icon, tint and toast all
    // follow from the new value.
    bool on = !flashEnabled;
    flashEnabled = on;
    flashButton->img->setImage(UIImage::systemImageNamed(on ? "bolt.fill" : "bolt"));
    flashButton->img->setTintColor(on ? UIColor::systemYellowColor() : UIColor::whiteColor());
    if (alertsEnabled())
        showIndicator("Flash", on ? "Enabled" : "Disabled", on ? "bolt.fill" : "bolt",
            on ? UIColor::systemYellowColor() : UIColor::systemRedColor());
}

void TavikCameraViewController::editorTapped()
{
    const auto& key = TavikSettings::toggleEditor;
    // Before any read the key's default stands in for the missing value, so the first tap still
    // reverses what is in effect.
    bool wanted = !toggleEditor.value_or(key.boolDefault);
    make<TKSettingManager>()->setBool(wanted, key.key, key.domain);
    // Reads the value back instead of assuming the write worked, so the tint and toast show what
    // is stored. If the write did not take, they show the old state.
    toggleEditor = readEditorSwitch();
    bool on = *toggleEditor;
    editButton->img->setTintColor(on ? UIColor::systemGreenColor() : UIColor::whiteColor());
    if (alertsEnabled())
        showIndicator("Editor", on ? "Enabled" : "Disabled", "pencil", on ? UIColor::systemGreenColor() : UIColor::systemRedColor());
}

void TavikCameraViewController::tutorialTapped()
{
    // A view controller can present only one other at a time, so taps while something is already
    // up are ignored.
    if (presentedViewController())
        return;
    presentViewController(make<TavikHelpSheetViewController>(), true);
}

void TavikCameraViewController::dismissVC()
{
    // Set first, because a video save may finish while the controller is still alive; its
    // completion then sees the flag and removes the file.
    screenClosed = true;
    // Passing true removes the saved recording even if it is the last capture, since the thumbnail
    // can no longer be tapped.
    discardSavedRecording(true);
    dismissViewControllerAnimated(false);
}

// --- Session and recording reports ---------------------------------------------------------

void TavikCameraViewController::shutterSessionDidStartRunning(ShutterViewController*)
{
    Log::print("Session did start running");
    // This flag follows the session alone. The countdown uses setEnabled instead, so neither
    // undoes the other.
    captureButton->buttonEnabled = true;
}

void TavikCameraViewController::shutterSessionDidStopRunning(ShutterViewController*)
{
    Log::print("Session did stop running");
    captureButton->buttonEnabled = false;
}

void TavikCameraViewController::shutterDidBeginRecordingVideo(ShutterViewController*, CameraSelection)
{
    Log::print("Did Begin Recording");
    captureButton->beginRecordingAnimation();
    // Completes a release that captureButtonLongPressEnded could not act on yet. The flag is
    // cleared before stopping, so it ends only this recording.
    if (m_stopWhenRecordingBegins) {
        m_stopWhenRecordingBegins = false;
        stopVideoRecording();
    }
}

void TavikCameraViewController::shutterDidFinishRecordingVideo(ShutterViewController*, CameraSelection)
{
    Log::print("Did finish Recording");
    captureButton->endRecordingAnimation();
}

// --- Capture button ------------------------------------------------------------------------

void TavikCameraViewController::captureButtonTapped()
{
    takePhoto();
}

void TavikCameraViewController::captureButtonTappedWithTimer()
{
    // The photo comes later, when the countdown reaches zero and calls captureButtonTapped.
    startCountdown();
}

void TavikCameraViewController::captureButtonLongPressBegan()
{
    // Drops a request left by an earlier press whose recording never began; it would otherwise
    // stop this one at its start.
    m_stopWhenRecordingBegins = false;
    startVideoRecording();
}

void TavikCameraViewController::captureButtonLongPressEnded()
{
    // The start runs on the session queue; until the output records there is nothing to stop
    // yet, so the stop waits for the recording to begin.
    auto output = movieFileOutput.load();
    // Example: a press released before the output records sets the flag, and
    // shutterDidBeginRecordingVideo then stops the recording. If recording is already under way,
    // the stop below is enough. Without a running session no start is expected, so no request is
    // kept.
    if (!(output && output->isRecording()) && sessionRunning)
        m_stopWhenRecordingBegins = true;
    stopVideoRecording();
}

void TavikCameraViewController::captureButtonMaximumDurationReached()
{
    stopVideoRecording();
}

double TavikCameraViewController::captureButtonMaximumDuration()
{
    return maximumVideoDuration;
}

std::string TavikCameraViewController::formatNumber(double value)
{
    char buffer[64];
    // Writes the shortest text that reads back as the same double, independent of the locale, so
    // 0.1 gives "0.1".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    // Whole numbers come out without a fraction, so 2 becomes "2.0". Text with a point or an
    // exponent, and "inf" or "nan", contains one of these characters and stays as it is.
    if (text.find_first_of(".eni") == std::string::npos)
        text += ".0";
    return text;
}
