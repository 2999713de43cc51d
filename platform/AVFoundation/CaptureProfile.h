#pragma once
// What the device profile's cameras and microphone can do, beyond UIDeviceProfile's list of
// cameras (position, flash, torch, largest zoom), which it extends: formats, focus, exposure,
// white balance, low-light boost, the microphone's tone and an optional webcam.
//
// A profile is looked up by the current UIDeviceProfile's name: a registered CaptureProfile of
// that name, else one derived from the UIDeviceProfile with these defaults:
//  - back camera: video formats 192 x 144 ... 3840 x 2160 (all the presets' sizes), photos of
//    4032 x 3024, every format zooming up to the profile's maxZoomFactor; focus point of interest,
//    exposure point of interest, smooth auto-focus and low-light boost supported; all focus,
//    exposure and white-balance modes.
//  - front camera: video formats up to 1920 x 1080, photos of 3088 x 2320; no focus point of
//    interest, no smooth auto-focus, no low-light boost; exposure point of interest supported;
//    all focus, exposure and white-balance modes.
//  - flash and torch as the UIDeviceProfile says; the microphone when it has one, playing a
//    440 Hz tone.
// Any thread may read the current profile; register profiles before capture starts.
#include <AVFoundation/AVCaptureTypes.h>

#include <optional>
#include <string>
#include <vector>

struct CaptureFormatProfile {
    int width = 0;  // landscape pixels
    int height = 0;
    double maxZoomFactor = 1;
};

struct CaptureCameraProfile {
    AVCaptureDevicePosition position = AVCaptureDevicePosition::back;
    bool hasFlash = false;
    bool hasTorch = false;
    std::vector<CaptureFormatProfile> formats; // smallest first
    int photoWidth = 0;                        // the Photo preset's size; 0 = no photo format
    int photoHeight = 0;
    bool focusPointOfInterest = false;
    bool exposurePointOfInterest = true;
    bool smoothAutoFocus = false;
    bool lowLightBoost = false;
    std::vector<AVCaptureFocusMode> focusModes { AVCaptureFocusMode::locked, AVCaptureFocusMode::autoFocus,
        AVCaptureFocusMode::continuousAutoFocus };
    std::vector<AVCaptureExposureMode> exposureModes { AVCaptureExposureMode::locked, AVCaptureExposureMode::autoExpose,
        AVCaptureExposureMode::continuousAutoExposure, AVCaptureExposureMode::custom };
    std::vector<AVCaptureWhiteBalanceMode> whiteBalanceModes { AVCaptureWhiteBalanceMode::locked,
        AVCaptureWhiteBalanceMode::autoWhiteBalance, AVCaptureWhiteBalanceMode::continuousAutoWhiteBalance };
    // A V4L2 device ("/dev/video0") that serves this camera's frames where it exists; the
    // environment variable TAVIK_CAMERA names one for the back camera too. Absent: synthetic.
    std::optional<std::string> webcam;

    // The largest zoom factor of all formats.
    double maxZoomFactor() const;
};

struct CaptureProfile {
    std::vector<CaptureCameraProfile> cameras; // back camera first
    bool hasMicrophone = true;
    double microphoneFrequency = 440; // Hz; 0 = silence

    // For the current UIDeviceProfile (see above).
    static CaptureProfile current();
    // Derived from a UIDeviceProfile's cameras and microphone with the defaults above.
    static CaptureProfile derived(const struct UIDeviceProfile& profile);
    // Replaces what profile `name` derives; forget() goes back to the derived one.
    static void registerProfile(const std::string& name, CaptureProfile profile);
    static void forget(const std::string& name);

    // The standard formats of a camera up to `maxWidth` x `maxHeight`, each zooming to `maxZoom`.
    static std::vector<CaptureFormatProfile> standardFormats(int maxWidth, int maxHeight, double maxZoom);
};
