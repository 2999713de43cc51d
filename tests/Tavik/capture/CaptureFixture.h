#pragma once
// A fresh device with a key window on the default profile whose root is a plain controller,
// the manual clock, and the printed lines. Time moves only through advance().
#include <support/KeyWindowDevice.h>

#include <AVFoundation/AVAudioSession.h>
#include <AVFoundation/capture/CaptureDevices.h>
#include <Foundation/DeviceLog.h>
#include <Foundation/PrivacyStore.h>

using CaptureFixture = KeyWindowDevice<>;

// What a capture test starts from: camera and microphone allowed, the audio session and the
// capture hardware as at power-on (no torch, flash mode or zoom left over from an earlier
// case), and an empty device log.
inline void freshCaptureHardware()
{
    PrivacyStore::setStatus("camera", PrivacyStore::Status::authorized);
    PrivacyStore::setStatus("microphone", PrivacyStore::Status::authorized);
    AVAudioSession::sharedInstance()->reset();
    CaptureDevices::reset();
    DeviceLog::clear();
}
