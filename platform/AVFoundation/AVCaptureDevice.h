#pragma once
// AVCaptureDevice: the phone's cameras and microphone, as the current device profile describes
// them (CaptureProfile.h). One object per device and profile for the life of the process, so a
// torch left on stays on, as hardware does.
//
// Discovery: devices() lists every device, the back camera first, then the front camera, then
// the microphone. defaultDeviceWithMediaType: video is the back camera (the first camera when
// there is no back one), audio the microphone - null when the profile has none.
// defaultDeviceWithDeviceType:mediaType:position: finds the built-in wide-angle camera at a
// position, or the built-in microphone.
//
// Authorisation, per media type, from the device's privacy store (services "camera" and
// "microphone"): authorizationStatusForMediaType: reads it; requestAccessForMediaType: answers
// at once when the status is decided, otherwise asks the user - the store's scripted answer
// (the scenario's `answer` command), else the system's prompt (PrivacyStore::setPrompt, an
// alert), else a refusal - and stores the decision. The handler runs on a thread of the global
// queue.
//
// Configuration: setters of focus, exposure, white balance, low-light boost, flash, torch and
// zoom need the configuration lock (lockForConfiguration:, which fails with an error while the
// fault "lock" is on); setting one without it is a programming error and stops the process, as
// the device raises. A value the device does not support (a mode it lacks, a zoom factor outside
// 1 ... activeFormat.videoMaxZoomFactor, a point outside the unit square) is refused: nothing
// changes and the device log records "capture-device refused ...". setTorchModeOnWithLevel:error:
// fails with an error while the fault "torch" is on. Points of interest are in the camera's unit
// square, (0, 0) top left of the landscape sensor picture, (1, 1) bottom right.
//
// Threads: any; each device guards its own state.
#include <AVFoundation/AVCaptureTypes.h>
#include <AVFoundation/AVMediaFormat.h>
#include <AVFoundation/CaptureProfile.h>
#include <CoreGraphics/CGGeometry.h>
#include <Foundation/NSError.h>
#include <ObjC/NSObject.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One format of a camera: its landscape picture size and how far it zooms.
class AVCaptureDeviceFormat : public NSObject {
public:
    OBJC_CLASS(AVCaptureDeviceFormat, NSObject)
    AVCaptureDeviceFormat() = default;
    explicit AVCaptureDeviceFormat(CaptureFormatProfile format)
        : m_format(format)
    {
    }
    int width() const { return m_format.width; }
    int height() const { return m_format.height; }
    double videoMaxZoomFactor() const { return m_format.maxZoomFactor; }

private:
    CaptureFormatProfile m_format;
};

class AVCaptureDevice : public NSObject {
public:
    OBJC_CLASS(AVCaptureDevice, NSObject)

    // --- Discovery --------------------------------------------------------------------------
    static std::vector<Ref<AVCaptureDevice>> devices();
    static Ref<AVCaptureDevice> defaultDeviceWithMediaType(std::string_view mediaType);
    static Ref<AVCaptureDevice> defaultDeviceWithDeviceType(std::string_view deviceType, std::string_view mediaType,
        AVCaptureDevicePosition position);
    static Ref<AVCaptureDevice> deviceWithUniqueID(std::string_view uniqueID);

    // --- Authorisation ----------------------------------------------------------------------
    static AVAuthorizationStatus authorizationStatusForMediaType(std::string_view mediaType);
    static void requestAccessForMediaType(std::string_view mediaType, std::function<void(bool granted)> handler);

    // --- Identity ---------------------------------------------------------------------------
    const std::string& uniqueID() const { return m_uniqueID; }
    const std::string& localizedName() const { return m_name; }
    const std::string& deviceType() const { return m_deviceType; }
    AVCaptureDevicePosition position() const { return m_camera.position; }
    bool hasMediaType(std::string_view mediaType) const;
    bool isConnected() const { return true; }
    bool isCamera() const { return !m_isMicrophone; }
    // The camera's capabilities (meaningless for the microphone).
    const CaptureCameraProfile& cameraProfile() const { return m_camera; }

    // --- Configuration lock -----------------------------------------------------------------
    bool lockForConfiguration(Ref<NSError>* error);
    void unlockForConfiguration();

    // --- Focus, exposure, white balance, low light ------------------------------------------
    bool isFocusModeSupported(AVCaptureFocusMode mode) const;
    AVCaptureFocusMode focusMode() const;
    void setFocusMode(AVCaptureFocusMode mode);
    bool isFocusPointOfInterestSupported() const { return m_camera.focusPointOfInterest; }
    CGPoint focusPointOfInterest() const;
    void setFocusPointOfInterest(CGPoint point);
    bool isSmoothAutoFocusSupported() const { return m_camera.smoothAutoFocus; }
    bool isSmoothAutoFocusEnabled() const;
    void setSmoothAutoFocusEnabled(bool enabled);
    bool isExposureModeSupported(AVCaptureExposureMode mode) const;
    AVCaptureExposureMode exposureMode() const;
    void setExposureMode(AVCaptureExposureMode mode);
    bool isExposurePointOfInterestSupported() const { return m_camera.exposurePointOfInterest; }
    CGPoint exposurePointOfInterest() const;
    void setExposurePointOfInterest(CGPoint point);
    bool isWhiteBalanceModeSupported(AVCaptureWhiteBalanceMode mode) const;
    AVCaptureWhiteBalanceMode whiteBalanceMode() const;
    void setWhiteBalanceMode(AVCaptureWhiteBalanceMode mode);
    bool isLowLightBoostSupported() const { return m_camera.lowLightBoost; }
    // The scene is always bright enough: boost is never active, only allowed.
    bool isLowLightBoostEnabled() const { return false; }
    bool automaticallyEnablesLowLightBoostWhenAvailable() const;
    void setAutomaticallyEnablesLowLightBoostWhenAvailable(bool enabled);

    // --- Flash and torch --------------------------------------------------------------------
    bool hasFlash() const { return m_camera.hasFlash; }
    bool isFlashAvailable() const { return m_camera.hasFlash; }
    bool isFlashModeSupported(AVCaptureFlashMode mode) const;
    AVCaptureFlashMode flashMode() const;
    void setFlashMode(AVCaptureFlashMode mode);
    // The flash would fire for a still taken now: its mode is on (auto never fires in the
    // synthetic scene, which is bright).
    bool isFlashActive() const;
    bool hasTorch() const { return m_camera.hasTorch; }
    bool isTorchAvailable() const { return m_camera.hasTorch; }
    bool isTorchModeSupported(AVCaptureTorchMode mode) const;
    AVCaptureTorchMode torchMode() const;
    void setTorchMode(AVCaptureTorchMode mode);
    // 0 ... 1; 0 while the torch is off.
    float torchLevel() const;
    bool isTorchActive() const;
    // `level` in (0, 1]. Fails (false, error) when the fault "torch" is on, for a level outside
    // that range, or on a camera without a torch.
    bool setTorchModeOnWithLevel(float level, Ref<NSError>* error);

    // --- Formats and zoom -------------------------------------------------------------------
    std::vector<Ref<AVCaptureDeviceFormat>> formats() const { return m_formats; }
    // The largest format (the session's preset does not change the zoom range here).
    Ref<AVCaptureDeviceFormat> activeFormat() const;
    double videoZoomFactor() const;
    void setVideoZoomFactor(double factor);

    // Framework internals.
    AVCaptureDevice(std::string uniqueID, std::string name, CaptureCameraProfile camera);
    explicit AVCaptureDevice(double microphoneFrequency); // the microphone
    AVCaptureDevice();
    double microphoneFrequency() const { return m_microphoneFrequency; }

private:
    void requireLock(const char* setter) const;
    void refuse(const std::string& what) const;

    std::string m_uniqueID;
    std::string m_name;
    std::string m_deviceType;
    CaptureCameraProfile m_camera;
    bool m_isMicrophone = false;
    double m_microphoneFrequency = 0;
    std::vector<Ref<AVCaptureDeviceFormat>> m_formats;

    mutable std::mutex m_lock;
    std::atomic<int> m_configurationLocks { 0 };
    AVCaptureFocusMode m_focusMode = AVCaptureFocusMode::continuousAutoFocus;
    AVCaptureExposureMode m_exposureMode = AVCaptureExposureMode::continuousAutoExposure;
    AVCaptureWhiteBalanceMode m_whiteBalanceMode = AVCaptureWhiteBalanceMode::continuousAutoWhiteBalance;
    CGPoint m_focusPoint { 0.5, 0.5 };
    CGPoint m_exposurePoint { 0.5, 0.5 };
    bool m_smoothAutoFocus = false;
    bool m_autoLowLightBoost = false;
    AVCaptureFlashMode m_flashMode = AVCaptureFlashMode::off;
    AVCaptureTorchMode m_torchMode = AVCaptureTorchMode::off;
    float m_torchLevel = 0;
    double m_zoom = 1;
};
