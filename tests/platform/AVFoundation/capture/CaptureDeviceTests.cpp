// The profile's cameras and microphone: discovery, capabilities, the configuration lock and the
// torch, with the faults that make them fail.
#include "../AVTestSupport.h"

#include <AVFoundation/AVError.h>
#include <AVFoundation/CaptureProfile.h>
#include <Foundation/DeviceLog.h>

namespace {

using CaptureDeviceTest = avtest::DeviceTest;

// Reads the devices of the current profile and changes them through their setters, then checks the
// getters, the returned errors and the device log. Settings follow one order: take the
// configuration lock, set, unlock, with reading possible afterwards without the lock. Faults are
// switched on and off within a test to compare a refusal with a success on the same device object.
// That object is shared across the process, so the tests count on the fixture's reset to start
// from known values.
TEST_F(CaptureDeviceTest, DevicesFollowTheProfile)
{
    auto all = AVCaptureDevice::devices();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->position(), AVCaptureDevicePositionBack); // the zoom gestures take the first
    EXPECT_EQ(all[1]->position(), AVCaptureDevicePositionFront);
    EXPECT_TRUE(all[2]->hasMediaType(AVMediaTypeAudio));

    auto back = AVCaptureDevice::defaultDeviceWithDeviceType(AVCaptureDeviceTypeBuiltInWideAngleCamera, AVMediaTypeVideo, AVCaptureDevicePositionBack);
    auto front = AVCaptureDevice::defaultDeviceWithDeviceType(AVCaptureDeviceTypeBuiltInWideAngleCamera, AVMediaTypeVideo, AVCaptureDevicePositionFront);
    // Compares references, not properties: each way of looking a device up must return the very
    // object in the list.
    EXPECT_EQ(back, all[0]);
    EXPECT_EQ(front, all[1]);
    EXPECT_EQ(AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo), back);
    EXPECT_EQ(AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeAudio), all[2]);
    // One object per device for the process: state set through one reference shows in another.
    EXPECT_EQ(AVCaptureDevice::devices()[0], back);

    EXPECT_TRUE(back->hasFlash());
    EXPECT_TRUE(back->hasTorch());
    EXPECT_DOUBLE_EQ(back->activeFormat()->videoMaxZoomFactor(), 16);
    EXPECT_TRUE(back->isFocusPointOfInterestSupported());
    EXPECT_TRUE(back->isLowLightBoostSupported());
    EXPECT_FALSE(front->hasFlash());
    EXPECT_FALSE(front->hasTorch());
    EXPECT_FALSE(front->isFocusPointOfInterestSupported());

    // A profile without a microphone has no audio device.
    UIDeviceProfile silent = UIDeviceProfile::current();
    silent.name = "test-no-microphone";
    silent.hasMicrophone = false;
    UIDeviceProfile::registerProfile(silent);
    ASSERT_TRUE(UIDeviceProfile::setCurrent("test-no-microphone"));
    EXPECT_FALSE(AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeAudio));
    EXPECT_EQ(AVCaptureDevice::devices().size(), 2u);
}

TEST_F(CaptureDeviceTest, ConfigurationNeedsTheLockWhichTheFaultRefuses)
{
    auto back = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
    Faults::set(Fault::lock, true);
    Ref<NSError> error;
    EXPECT_FALSE(back->lockForConfiguration(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), AVFoundationErrorDomain);
    EXPECT_EQ(error->code(), AVErrorDeviceLockedForConfigurationByAnotherProcess);
    EXPECT_FALSE(error->localizedDescription().empty());

    Faults::set(Fault::lock, false);
    ASSERT_TRUE(back->lockForConfiguration(nullptr));
    back->setFocusMode(AVCaptureFocusModeAutoFocus);
    back->setFocusPointOfInterest({ 0.25, 0.75 });
    back->setExposureMode(AVCaptureExposureModeContinuousAutoExposure);
    back->setVideoZoomFactor(3);
    back->unlockForConfiguration();
    // Read after unlocking: the values outlast the lock, and only the setters need it.
    EXPECT_EQ(back->focusMode(), AVCaptureFocusModeAutoFocus);
    EXPECT_EQ(back->focusPointOfInterest(), (CGPoint { 0.25, 0.75 }));
    EXPECT_DOUBLE_EQ(back->videoZoomFactor(), 3);
    // In this style the death test runs the test program again up to the statement below instead
    // of continuing in a bare fork, which is more reliable when other threads exist. The lines
    // above therefore run a second time in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The lock was released above, so this setter ends the process, and its message on standard
    // error has to mention lockForConfiguration.
    EXPECT_DEATH(back->setVideoZoomFactor(2), "lockForConfiguration");
}

TEST_F(CaptureDeviceTest, UnsupportedValuesChangeNothing)
{
    auto front = AVCaptureDevice::defaultDeviceWithDeviceType(AVCaptureDeviceTypeBuiltInWideAngleCamera, AVMediaTypeVideo, AVCaptureDevicePositionFront);
    auto back = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
    // Both cameras are locked first, so the setters below are refused for their values or missing
    // hardware and not for want of the lock.
    ASSERT_TRUE(front->lockForConfiguration(nullptr));
    ASSERT_TRUE(back->lockForConfiguration(nullptr));
    const CGPoint before = front->focusPointOfInterest();
    front->setFocusPointOfInterest({ 0.1, 0.1 }); // the front camera cannot
    front->setFlashMode(AVCaptureFlashModeOn);    // nor flash
    back->setVideoZoomFactor(17);                 // beyond 16x
    back->setVideoZoomFactor(0.5);                // below 1x
    back->setExposurePointOfInterest({ 1.5, 0.5 }); // outside the unit square
    front->unlockForConfiguration();
    back->unlockForConfiguration();
    // The front camera is compared with what it held before, the back camera with its starting
    // values: zoom 1 and the centre of the unit square.
    EXPECT_EQ(front->focusPointOfInterest(), before);
    EXPECT_EQ(front->flashMode(), AVCaptureFlashModeOff);
    EXPECT_DOUBLE_EQ(back->videoZoomFactor(), 1);
    EXPECT_EQ(back->exposurePointOfInterest(), (CGPoint { 0.5, 0.5 }));
    // Five refused setters, five events: each refusal is logged instead of being dropped silently.
    EXPECT_EQ(DeviceLog::events("capture-device").size(), 5u);
}

TEST_F(CaptureDeviceTest, FlashAndTorch)
{
    auto back = AVCaptureDevice::defaultDeviceWithMediaType(AVMediaTypeVideo);
    ASSERT_TRUE(back->lockForConfiguration(nullptr));
    EXPECT_FALSE(back->isFlashActive());
    // The flash counts as active as soon as its mode is on, without a photo being taken.
    back->setFlashMode(AVCaptureFlashModeOn);
    EXPECT_TRUE(back->isFlashActive());
    back->setFlashMode(AVCaptureFlashModeAuto); // the synthetic scene is bright
    EXPECT_FALSE(back->isFlashActive());

    Faults::set(Fault::torch, true);
    Ref<NSError> error;
    EXPECT_FALSE(back->setTorchModeOnWithLevel(1.0f, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), AVFoundationErrorDomain);
    EXPECT_EQ(back->torchMode(), AVCaptureTorchModeOff);

    Faults::set(Fault::torch, false);
    // Emptied so the error checked next must come from the level of 1.5 and not from the fault
    // before it.
    error = nullptr;
    EXPECT_FALSE(back->setTorchModeOnWithLevel(1.5f, &error)) << "a level above 1";
    EXPECT_TRUE(error);
    EXPECT_TRUE(back->setTorchModeOnWithLevel(1.0f, nullptr));
    EXPECT_EQ(back->torchMode(), AVCaptureTorchModeOn);
    EXPECT_FLOAT_EQ(back->torchLevel(), 1.0f);
    back->setTorchMode(AVCaptureTorchModeOff);
    EXPECT_FALSE(back->isTorchActive());
    back->unlockForConfiguration();

    auto torch = DeviceLog::events("torch");
    // Of the three attempts to switch on, only the last succeeded, so the log holds that one and
    // the switch off. Neither the fault nor the level of 1.5 left a torch event.
    ASSERT_EQ(torch.size(), 2u);
    EXPECT_EQ(torch[0].detail, "on 1.00");
    EXPECT_EQ(torch[1].detail, "off");
}

} // namespace
