#pragma once
// What a capture controller reports. Every operation does nothing by default, so a receiver
// overrides only what it needs. The controller holds its delegate weakly and takes a strong
// reference for each delivery; an event whose delegate is gone is dropped.
//
// Every event arrives on the main queue except shutterNotAuthorized, which arrives on the
// controller's session queue. The first argument is the controller, borrowed for the call.
// Camera arguments and the zoom level are read when the event is delivered, not when it was
// queued.
#include <Tavik/capture/CameraSelection.h>

#include <CoreGraphics/CGGeometry.h>
#include <ObjC/Ref.h>

class NSError;
class NSURL;
class ShutterViewController;
class UIImage;

class ShutterViewControllerDelegate {
public:
    virtual ~ShutterViewControllerDelegate() = default;

    // 1, 2: the session posted its did-start / did-stop running notification.
    virtual void shutterSessionDidStartRunning(ShutterViewController* controller) { }
    virtual void shutterSessionDidStopRunning(ShutterViewController* controller) { }
    // 3: a still photo was captured and decoded.
    virtual void shutterDidTake(ShutterViewController* controller, const Ref<UIImage>& photo) { }
    // 4, 5: a recording was started / stopVideoRecording stopped one.
    virtual void shutterDidBeginRecordingVideo(ShutterViewController* controller, CameraSelection camera) { }
    virtual void shutterDidFinishRecordingVideo(ShutterViewController* controller, CameraSelection camera) { }
    // 6, 7: the movie file was written without error / finished with an error.
    virtual void shutterDidFinishProcessVideoAt(ShutterViewController* controller, const Ref<NSURL>& url) { }
    virtual void shutterDidFailToRecordVideo(ShutterViewController* controller, const Ref<NSError>& error) { }
    // 8: the session was rebuilt for the other camera.
    virtual void shutterDidSwitchCameras(ShutterViewController* controller, CameraSelection camera) { }
    // 9: focus and exposure moved to a tapped point (preview-view coordinates, points).
    virtual void shutterDidFocusAtPoint(ShutterViewController* controller, CGPoint point) { }
    // 10: a pinch or drag changed the zoom factor (1.0 = no zoom).
    virtual void shutterDidChangeZoomLevel(ShutterViewController* controller, double zoom) { }
    // 11: the screen appeared and the session set-up had failed.
    virtual void shutterDidFailToConfigure(ShutterViewController* controller) { }
    // 12: the screen appeared, camera use is not allowed and the settings prompt is off.
    virtual void shutterNotAuthorized(ShutterViewController* controller) { }
};
