/*
 * Gives the capture code scoped enumerations with fixed numbers, and flat constants that hold the
 * same enumerators under longer names, so both spellings compare equal and both work as case
 * labels. Device types are strings instead. Because the enums are scoped, a value does not turn
 * into a long or back by itself; code that needs the number has to cast. Modes that share numbers
 * stay separate types, so a focus mode cannot be passed where a torch mode is expected.
 */
#pragma once
// The capture enumerations with the device's numbers, and their device spellings as constants
// (AVCaptureFlashModeOn, AVCaptureVideoOrientationPortrait, ...).
#include <string>

// The preview layer starts a connection mirrored only when the position equals front, so
// unspecified is shown unmirrored, like back.
enum class AVCaptureDevicePosition : long { unspecified = 0, back = 1, front = 2 };
enum class AVCaptureFlashMode : long { off = 0, on = 1, automatic = 2 };
enum class AVCaptureTorchMode : long { off = 0, on = 1, automatic = 2 };
enum class AVCaptureFocusMode : long { locked = 0, autoFocus = 1, continuousAutoFocus = 2 };
// custom has no flat constant below and is reached through the enum name.
enum class AVCaptureExposureMode : long { locked = 0, autoExpose = 1, continuousAutoExposure = 2, custom = 3 };
enum class AVCaptureWhiteBalanceMode : long { locked = 0, autoWhiteBalance = 1, continuousAutoWhiteBalance = 2 };
// Ask for permission by comparing with authorized: denied is 2, so a test for a non-zero status
// would also accept a refusal.
enum class AVAuthorizationStatus : long { notDetermined = 0, restricted = 1, denied = 2, authorized = 3 };
// Numbering starts at 1, so a zero-initialised value is none of the four. In
// contentsOrientationForVideo an unmirrored landscapeRight shows the sensor picture as it is, and
// a value outside the four falls past the switch to that same result.
enum class AVCaptureVideoOrientation : long { portrait = 1, portraitUpsideDown = 2, landscapeRight = 3, landscapeLeft = 4 };
// automatic is negative, so a check such as mode > off misses it; test for inequality with off
// instead.
enum class AVCaptureVideoStabilizationMode : long { off = 0, standard = 1, cinematic = 2, automatic = -1 };

inline constexpr AVCaptureDevicePosition AVCaptureDevicePositionUnspecified = AVCaptureDevicePosition::unspecified;
inline constexpr AVCaptureDevicePosition AVCaptureDevicePositionBack = AVCaptureDevicePosition::back;
inline constexpr AVCaptureDevicePosition AVCaptureDevicePositionFront = AVCaptureDevicePosition::front;
inline constexpr AVCaptureFlashMode AVCaptureFlashModeOff = AVCaptureFlashMode::off;
inline constexpr AVCaptureFlashMode AVCaptureFlashModeOn = AVCaptureFlashMode::on;
inline constexpr AVCaptureFlashMode AVCaptureFlashModeAuto = AVCaptureFlashMode::automatic;
inline constexpr AVCaptureTorchMode AVCaptureTorchModeOff = AVCaptureTorchMode::off;
inline constexpr AVCaptureTorchMode AVCaptureTorchModeOn = AVCaptureTorchMode::on;
inline constexpr AVCaptureTorchMode AVCaptureTorchModeAuto = AVCaptureTorchMode::automatic;
inline constexpr AVCaptureFocusMode AVCaptureFocusModeLocked = AVCaptureFocusMode::locked;
inline constexpr AVCaptureFocusMode AVCaptureFocusModeAutoFocus = AVCaptureFocusMode::autoFocus;
inline constexpr AVCaptureFocusMode AVCaptureFocusModeContinuousAutoFocus = AVCaptureFocusMode::continuousAutoFocus;
inline constexpr AVCaptureExposureMode AVCaptureExposureModeLocked = AVCaptureExposureMode::locked;
inline constexpr AVCaptureExposureMode AVCaptureExposureModeAutoExpose = AVCaptureExposureMode::autoExpose;
inline constexpr AVCaptureExposureMode AVCaptureExposureModeContinuousAutoExposure = AVCaptureExposureMode::continuousAutoExposure;
inline constexpr AVCaptureWhiteBalanceMode AVCaptureWhiteBalanceModeLocked = AVCaptureWhiteBalanceMode::locked;
inline constexpr AVCaptureWhiteBalanceMode AVCaptureWhiteBalanceModeAutoWhiteBalance = AVCaptureWhiteBalanceMode::autoWhiteBalance;
inline constexpr AVCaptureWhiteBalanceMode AVCaptureWhiteBalanceModeContinuousAutoWhiteBalance = AVCaptureWhiteBalanceMode::continuousAutoWhiteBalance;
inline constexpr AVAuthorizationStatus AVAuthorizationStatusNotDetermined = AVAuthorizationStatus::notDetermined;
inline constexpr AVAuthorizationStatus AVAuthorizationStatusRestricted = AVAuthorizationStatus::restricted;
inline constexpr AVAuthorizationStatus AVAuthorizationStatusDenied = AVAuthorizationStatus::denied;
inline constexpr AVAuthorizationStatus AVAuthorizationStatusAuthorized = AVAuthorizationStatus::authorized;
inline constexpr AVCaptureVideoOrientation AVCaptureVideoOrientationPortrait = AVCaptureVideoOrientation::portrait;
inline constexpr AVCaptureVideoOrientation AVCaptureVideoOrientationPortraitUpsideDown = AVCaptureVideoOrientation::portraitUpsideDown;
inline constexpr AVCaptureVideoOrientation AVCaptureVideoOrientationLandscapeRight = AVCaptureVideoOrientation::landscapeRight;
inline constexpr AVCaptureVideoOrientation AVCaptureVideoOrientationLandscapeLeft = AVCaptureVideoOrientation::landscapeLeft;
inline constexpr AVCaptureVideoStabilizationMode AVCaptureVideoStabilizationModeOff = AVCaptureVideoStabilizationMode::off;
inline constexpr AVCaptureVideoStabilizationMode AVCaptureVideoStabilizationModeStandard = AVCaptureVideoStabilizationMode::standard;
inline constexpr AVCaptureVideoStabilizationMode AVCaptureVideoStabilizationModeAuto = AVCaptureVideoStabilizationMode::automatic;

using AVCaptureDeviceType = std::string;
// The device type constants are const char*, while AVCaptureDeviceType is std::string. Comparing a
// device type with a constant compares text, but == between two constants compares addresses.
inline constexpr const char* AVCaptureDeviceTypeBuiltInWideAngleCamera = "AVCaptureDeviceTypeBuiltInWideAngleCamera";
inline constexpr const char* AVCaptureDeviceTypeBuiltInMicrophone = "AVCaptureDeviceTypeBuiltInMicrophone";
