// Construction, the view lifecycle, the session notifications and the layout step.
#include "ShutterViewController.h"

#include <Tavik/settings/SettingsKeys.h>

#include <Foundation/Log.h>
#include <Foundation/NSNotificationCenter.h>
#include <QuorvaneKit/QVPrefsManager.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIDevice.h>

#include <string>

namespace {

// The key, default and domain come from the same setting constant, so the fallback can't drift
// from the stored key. It runs in the constructor's initializer list, so the value is in place
// before a subclass constructor body can assign another camera.
CameraSelection defaultCameraFromSettings()
{
    const auto& setting = TavikSettings::toggleFrontCamera;
    bool front = QVPrefsManager::sharedInstance()->boolForKey(std::string(setting.key), setting.boolDefault, std::string(setting.domain));
    return front ? CameraSelection::front : CameraSelection::rear;
}

} // namespace

void ShutterViewController::objcRegisterMethods(Class cls)
{
    objc::addMember<&ShutterViewController::captureSessionDidStartRunning>(cls, "captureSessionDidStartRunning");
    objc::addMember<&ShutterViewController::captureSessionDidStopRunning>(cls, "captureSessionDidStopRunning");
    objc::addMember<&ShutterViewController::zoomGestureWithPinch>(cls, "zoomGestureWithPinch:");
    objc::addMember<&ShutterViewController::singleTapGestureWithTap>(cls, "singleTapGestureWithTap:");
    objc::addMember<&ShutterViewController::doubleTapGestureWithTap>(cls, "doubleTapGestureWithTap:");
    objc::addMember<&ShutterViewController::panGestureWithPan>(cls, "panGestureWithPan:");
}

ShutterViewController::ShutterViewController()
    : defaultCamera(defaultCameraFromSettings())
    , session(make<AVCaptureSession>())
    , sessionQueue(DispatchQueue::make("session queue"))
    , orientation(make<Orientation>())
{
}

ShutterViewController::~ShutterViewController() = default;

// Both copies of the flag have to change together: viewDidAppear and viewDidDisappear decide by
// the controller's copy, the tracker by its own. Nothing is started here, so turning the flag on
// while the screen is showing waits for the next viewDidAppear.
void ShutterViewController::setShouldUseDeviceOrientation(bool use)
{
    m_shouldUseDeviceOrientation = use;
    orientation->shouldUseDeviceOrientation = use;
}

std::optional<UIBackgroundTaskIdentifier> ShutterViewController::backgroundRecordingID() const
{
    // Loaded once, so the value tested is the value returned even if another thread stores a new
    // one in between. The sentinel has all bits set, so an identifier of 0 counts as a real task.
    UIBackgroundTaskIdentifier id = m_backgroundRecordingID.load();
    if (id == noBackgroundTask)
        return std::nullopt;
    return id;
}

// The delegate is looked up when the block runs, so one assigned after queueing still receives the
// event. Delivery is asynchronous even when called on the main thread: the caller finishes its own
// work before the delegate hears of it.
void ShutterViewController::deliver(std::function<void(ShutterViewControllerDelegate&, ShutterViewController&)> event)
{
    Ref<ShutterViewController> self = ref(this);
    DispatchQueue::main()->async([self, event = std::move(event)] {
        if (auto receiver = self->delegateNow())
            event(*receiver, *self);
    });
}

// --- Loading -------------------------------------------------------------------------------

void ShutterViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();

    const Ref<UIView>& root = view();
    // The preview takes its gravity from videoGravity here. The later passes in viewDidAppear and
    // viewDidLayoutSubviews read the preview's own gravity, so assigning videoGravity after
    // loading doesn't reach them.
    auto preview = make<PreviewView>(root->frame(), videoGravity);
    preview->setBackgroundColor(UIColor::blackColor());
    previewLayer = preview;
    root->addSubview(preview);
    root->sendSubviewToBack(preview);

    installGestureRecognizers();

    auto layer = preview->videoPreviewLayer();
    layer->setVideoGravity(layerVideoGravity(preview->gravity));
    // The session is attached while still unconfigured; the layer shows a picture once the session
    // has a video input and runs.
    layer->setSession(session);

    Weak<ShutterViewController> weakSelf = ref(this);
    switch (AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo)) {
    case AVAuthorizationStatus::authorized:
        break;
    case AVAuthorizationStatus::notDetermined: {
        // Nothing queued after this runs before the user has answered.
        sessionQueue->suspend();
        // The block holds the queue itself, not the controller, because each suspend needs its
        // matching resume even if the controller has gone by the time the user answers.
        Ref<DispatchQueue> queue = sessionQueue;
        AVCaptureDevice::requestAccessForMediaType(AVMediaTypeVideo, [weakSelf, queue](bool granted) {
            // A refusal is stored before the resume. Reversed, the block queued by viewDidAppear
            // could still read success and start the session.
            if (!granted) {
                if (auto self = weakSelf.lock())
                    self->setupResult = SessionSetupResult::notAuthorized;
            }
            queue->resume();
        });
        break;
    }
    default:
        setupResult = SessionSetupResult::notAuthorized;
        break;
    }

    // Queued in all three cases. The queue is serial and viewDidAppear comes later, so its start
    // block runs after the set-up and reads the outcome in setupResult.
    sessionQueue->async([weakSelf] {
        if (auto self = weakSelf.lock())
            self->configureSession();
    });
}

// --- Appearing and disappearing ------------------------------------------------------------

void ShutterViewController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    auto center = NSNotificationCenter::defaultCenter();
    // Observing begins before viewDidAppear queues the start, so the first did-start notification
    // isn't missed. The null object means no filter by sender: a notification from another capture
    // session in the process would also arrive.
    center->addObserver(this, "captureSessionDidStartRunning", AVCaptureSessionDidStartRunningNotification, nullptr);
    center->addObserver(this, "captureSessionDidStopRunning", AVCaptureSessionDidStopRunningNotification, nullptr);
}

void ShutterViewController::viewDidAppear(bool animated)
{
    UIViewController::viewDidAppear(animated);
    if (shouldUseDeviceOrientation())
        orientation->startUpdates();
    setBackgroundAudioPreference();

    // A strong reference, unlike the weak one in viewDidLoad: the controller lives at least until
    // this block has run, and the main-queue block inside extends that further.
    Ref<ShutterViewController> self = ref(this);
    sessionQueue->async([self] {
        switch (self->setupResult.load()) {
        case SessionSetupResult::success:
            // startRunning blocks until the session has started or failed, which is why it is kept
            // off the main thread. The flag is then read back from the session, because a start
            // can fail without an exception.
            self->session->startRunning();
            self->isSessionRunning = self->session->isRunning();
            // Layer work has to return to the main queue. The connection is null while the session
            // has no video input, hence the check.
            DispatchQueue::main()->async([self] {
                if (!self->previewLayer)
                    return;
                auto layer = self->previewLayer->videoPreviewLayer();
                layer->setVideoGravity(layerVideoGravity(self->previewLayer->gravity));
                if (auto connection = layer->connection())
                    connection->setVideoOrientation(self->orientation->previewLayerOrientation());
            });
            break;
        case SessionSetupResult::notAuthorized:
            // The settings prompt takes precedence, so the delegate hears of the refusal only when
            // the prompt is off. The call is direct, without deliver, and so runs on the session
            // queue.
            if (self->shouldPrompToAppSettings)
                self->promptToAppSettings();
            else if (auto receiver = self->delegateNow())
                receiver->shutterNotAuthorized(self.get());
            break;
        case SessionSetupResult::configurationFailed:
            self->deliver([](ShutterViewControllerDelegate& receiver, ShutterViewController& controller) {
                receiver.shutterDidFailToConfigure(&controller);
            });
            break;
        }
    });
}

void ShutterViewController::viewDidDisappear(bool animated)
{
    UIViewController::viewDidDisappear(animated);
    // Observers go before the session stops, so the stop below produces no
    // shutterSessionDidStopRunning. That is why sessionRunning is cleared by hand. Removal covers
    // every notification registered for this object, including those a subclass added.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    sessionRunning = false;
    if (isSessionRunning) {
        session->stopRunning();
        isSessionRunning = false;
    }
    if (isCameraTorchOn)
        toggleFlash();
    if (shouldUseDeviceOrientation())
        orientation->stopUpdates();
}

// --- Session notifications (on the posting thread) -----------------------------------------

void ShutterViewController::captureSessionDidStartRunning()
{
    // The flag changes at once on the posting thread, while the delegate hears later on the main
    // queue. sessionRunning follows the notifications; isSessionRunning is set by the start block
    // and cleared in viewDidDisappear.
    sessionRunning = true;
    deliver([](ShutterViewControllerDelegate& receiver, ShutterViewController& controller) {
        receiver.shutterSessionDidStartRunning(&controller);
    });
}

void ShutterViewController::captureSessionDidStopRunning()
{
    sessionRunning = false;
    deliver([](ShutterViewControllerDelegate& receiver, ShutterViewController& controller) {
        receiver.shutterSessionDidStopRunning(&controller);
    });
}

// --- Layout --------------------------------------------------------------------------------

void ShutterViewController::viewDidLayoutSubviews()
{
    UIViewController::viewDidLayoutSubviews();
    if (!previewLayer)
        return;
    auto layer = previewLayer->videoPreviewLayer();
    layer->setVideoGravity(layerVideoGravity(previewLayer->gravity));
    auto connection = layer->connection();
    if (!connection)
        return;
    UIDeviceOrientation device = UIDevice::currentDevice()->orientation();
    // Setting an orientation on a connection that doesn't support it raises an exception, so the
    // check must stay ahead of the call. The orientation comes from the device here, whereas
    // viewDidAppear asks the tracker.
    if (connection->isVideoOrientationSupported())
        updatePreviewLayer(connection, Orientation::videoOrientationForDeviceOrientation(device));
}

// Despite its name, `layer` is the connection, and `orientation` hides the tracker member of the
// same name. Besides turning the picture, this gives the preview the root view's current bounds,
// which is how it follows a resize.
void ShutterViewController::updatePreviewLayer(const Ref<AVCaptureConnection>& layer, AVCaptureVideoOrientation orientation)
{
    layer->setVideoOrientation(orientation);
    if (previewLayer)
        previewLayer->setFrame(view()->bounds());
}
