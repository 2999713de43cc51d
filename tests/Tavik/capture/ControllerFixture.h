/*
 * Drives a real controller and turns each delegate call into a DelegateEvent. The controller calls
 * RecordingShutterDelegate, which fills in the one value that came with the call and passes the
 * event to the shared EventLog; the log adds the thread and queue and keeps the order of arrival.
 * A test stores settings or camera changes, calls makeController, then load, show or showRunning,
 * and reads the log. Session work runs on its own queue, so the log is locked and the fixture
 * settles after each change of screen.
 */
#pragma once
// A capture controller on the synthetic camera: camera and microphone allowed, the controller
// as the window's root once shown, and a delegate that records every event with the thread it
// arrived on. The delegate writes into an EventLog the test keeps, so events can be checked
// after the delegate itself is gone.
#include "CaptureFixture.h"

#include <Tavik/capture/ShutterViewController.h>
#include <Tavik/settings/SettingsKeys.h>

#include <AVFoundation/AVAudioSession.h>
#include <AVFoundation/CaptureProfile.h>
#include <AVFoundation/capture/CaptureDevices.h>
#include <CoreMotion/ScriptedAccelerometer.h>
#include <Dispatch/MainLoop.h>
#include <Foundation/DeviceLog.h>
#include <Foundation/NSURL.h>
#include <Foundation/PrivacyStore.h>
#include <QuorvaneKit/QVPrefsManager.h>
#include <UIKit/UIDevice.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One flat record for all the callbacks. Fields a callback does not supply keep their defaults, so
// `camera` reads rear and `zoom` 0 in events that have neither; look at `name` before trusting
// them.
struct DelegateEvent {
    std::string name;
    bool onMainThread = false;
    std::string queue; // label of the queue it ran on
    CameraSelection camera = CameraSelection::rear;
    double zoom = 0;
    CGPoint point {};
    Ref<UIImage> photo;
    Ref<NSURL> url;
    Ref<NSError> error;
};

inline DelegateEvent eventNamed(std::string name)
{
    DelegateEvent event;
    event.name = std::move(name);
    return event;
}

class EventLog {
public:
    // Must run inside the callback itself, since thread and queue are read from the current
    // context. Passing the event on to another queue first would record that queue instead.
    void add(DelegateEvent event)
    {
        event.onMainThread = MainLoop::isMainThread();
        // Off any dispatch queue there is no current one, and the label then stays empty.
        if (auto* queue = DispatchQueue::current())
            event.queue = queue->label();
        std::lock_guard guard(m_lock);
        m_events.push_back(std::move(event));
    }
    // Returns a copy made under the lock, so a test can go through it while callbacks on other
    // threads keep adding events.
    std::vector<DelegateEvent> events() const
    {
        std::lock_guard guard(m_lock);
        return m_events;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        // Goes through events() without taking the lock here. std::mutex is not recursive, so
        // locking in this method as well would block on itself.
        for (const auto& event : events())
            result.push_back(event.name);
        return result;
    }
    std::vector<DelegateEvent> named(const std::string& name) const
    {
        std::vector<DelegateEvent> result;
        for (const auto& event : events())
            if (event.name == name)
                result.push_back(event);
        return result;
    }
    size_t count(const std::string& name) const { return named(name).size(); }
    void clear()
    {
        std::lock_guard guard(m_lock);
        m_events.clear();
    }

private:
    mutable std::mutex m_lock;
    std::vector<DelegateEvent> m_events;
};

class RecordingShutterDelegate : public ShutterViewControllerDelegate {
public:
    // Shares ownership of the log, which therefore outlives whichever of the test and the delegate
    // goes first.
    explicit RecordingShutterDelegate(std::shared_ptr<EventLog> log)
        : m_log(std::move(log))
    {
    }

    void shutterSessionDidStartRunning(ShutterViewController*) override { note(eventNamed("didStartRunning")); }
    void shutterSessionDidStopRunning(ShutterViewController*) override { note(eventNamed("didStopRunning")); }
    void shutterDidTake(ShutterViewController*, const Ref<UIImage>& photo) override
    {
        DelegateEvent event = eventNamed("didTake");
        event.photo = photo;
        note(event);
    }
    void shutterDidBeginRecordingVideo(ShutterViewController*, CameraSelection camera) override { note(withCamera("didBeginRecording", camera)); }
    void shutterDidFinishRecordingVideo(ShutterViewController*, CameraSelection camera) override { note(withCamera("didFinishRecording", camera)); }
    void shutterDidFinishProcessVideoAt(ShutterViewController*, const Ref<NSURL>& url) override
    {
        DelegateEvent event = eventNamed("didFinishProcessVideo");
        event.url = url;
        note(event);
    }
    void shutterDidFailToRecordVideo(ShutterViewController*, const Ref<NSError>& error) override
    {
        DelegateEvent event = eventNamed("didFailToRecord");
        event.error = error;
        note(event);
    }
    void shutterDidSwitchCameras(ShutterViewController*, CameraSelection camera) override { note(withCamera("didSwitchCameras", camera)); }
    void shutterDidFocusAtPoint(ShutterViewController*, CGPoint point) override
    {
        DelegateEvent event = eventNamed("didFocus");
        event.point = point;
        note(event);
    }
    void shutterDidChangeZoomLevel(ShutterViewController*, double zoom) override
    {
        DelegateEvent event = eventNamed("didChangeZoom");
        event.zoom = zoom;
        note(event);
    }
    void shutterDidFailToConfigure(ShutterViewController*) override { note(eventNamed("didFailToConfigure")); }
    void shutterNotAuthorized(ShutterViewController*) override { note(eventNamed("notAuthorized")); }

private:
    static DelegateEvent withCamera(std::string name, CameraSelection camera)
    {
        DelegateEvent event = eventNamed(std::move(name));
        event.camera = camera;
        return event;
    }
    void note(DelegateEvent event) { m_log->add(std::move(event)); }
    std::shared_ptr<EventLog> m_log;
};

struct ControllerFixture : CaptureFixture {
    std::shared_ptr<EventLog> events = std::make_shared<EventLog>();
    // Must stay declared after `events`: members are initialised in that order, and this one takes
    // a copy of the pointer. The controller holds the delegate weakly, so this reference is what
    // keeps it alive.
    Ref<RecordingShutterDelegate> receiver = std::make_shared<RecordingShutterDelegate>(events);
    Ref<ShutterViewController> controller;
    Ref<UIViewController> placeholder;

    void SetUp() override
    {
        CaptureFixture::SetUp();
        ScriptedAccelerometer::reset();
        UIDevice::currentDevice()->setOrientation(UIDeviceOrientation::portrait);
        freshCaptureHardware();
        // Keeps the plain root controller, because show() replaces it and hide() needs something
        // to put back.
        placeholder = root;
    }

    void TearDown() override
    {
        // A shown controller is taken off screen first, so that it goes through its normal
        // disappearance while its delegate is still there. Only then is it released and the
        // remaining work drained, before the profile and hardware are reset beneath it.
        if (controller && controller->hasAppeared())
            hide();
        controller.reset();
        settle();
        CaptureProfile::forget("iphone-14");
        CaptureDevices::reset();
        CaptureFixture::TearDown();
    }

    // A new controller with the recording delegate, its view loaded and the set-up done.
    Ref<ShutterViewController> makeController()
    {
        controller = make<ShutterViewController>();
        // Set before the view is loaded, so events from the set-up reach the log too.
        controller->cameraDelegate = Weak<ShutterViewControllerDelegate>(receiver);
        return controller;
    }
    void load()
    {
        controller->loadViewIfNeeded();
        settle();
    }
    // Shows the controller as the window's root; the session starts on its queue.
    void show()
    {
        window->setRootViewController(controller);
        settle();
    }
    void hide()
    {
        window->setRootViewController(placeholder);
        settle();
    }
    // Shown with the session running.
    void showRunning()
    {
        show();
        // Being on screen does not yet mean that the session runs, as it starts on its own queue,
        // so the flag is polled. The settle afterwards delivers reports that are still waiting for
        // the main thread.
        ASSERT_TRUE(Dispatch::runUntil([&] { return controller->sessionRunning.load(); }));
        settle();
    }

    static void setFrontCameraSetting(bool front)
    {
        const auto& key = TavikSettings::toggleFrontCamera;
        QVPrefsManager::sharedInstance()->setBool(front, std::string(key.key), std::string(key.domain));
    }
    // The current profile's cameras with changes: rear first, front second.
    static void changeCameras(const std::function<void(CaptureCameraProfile& rear, CaptureCameraProfile& front)>& change)
    {
        CaptureProfile profile = CaptureProfile::derived(UIDeviceProfile::current());
        // Indexing with at() throws for a profile with fewer than two cameras instead of handing
        // out a bad reference.
        change(profile.cameras.at(0), profile.cameras.at(1));
        CaptureProfile::registerProfile("iphone-14", profile);
        // The reset follows the registration so that the hardware starts over with the changed
        // profile. Call this before makeController, or the controller may already hold devices
        // from before.
        CaptureDevices::reset();
    }
    static Ref<AVCaptureDevice> camera(AVCaptureDevicePosition position)
    {
        return AVCaptureDevice::defaultDeviceWithDeviceType(AVCaptureDeviceTypeBuiltInWideAngleCamera, AVMediaTypeVideo, position);
    }
    // One input of the given type is enough. It reads the controller's session, so a controller
    // must have been made first.
    bool hasInput(const char* mediaType) const
    {
        for (const auto& input : controller->session->inputs())
            if (input->mediaType() == mediaType)
                return true;
        return false;
    }
};
