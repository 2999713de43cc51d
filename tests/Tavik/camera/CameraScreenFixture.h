#pragma once
// The camera screen presented full screen from the key window's root, on a fresh device with
// the synthetic camera, camera, microphone and photo access allowed, the manual clock and the
// printed lines. Helpers tap the screen's controls through the window and read the toasts and
// the photo library.
#include <Tavik/capture/CaptureFixture.h>

#include <Tavik/camera/TavikCameraViewController.h>
#include <Tavik/indicator/HUDIndicatorView.h>
#include <Tavik/settings/SettingsKeys.h>
#include <Tavik/settings/TKSettingManager.h>

#include <AVFoundation/AVAudioSession.h>
#include <AVFoundation/capture/CaptureDevices.h>
#include <Dispatch/Testing.h>
#include <Foundation/DeviceLog.h>
#include <Foundation/NSData.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/PrivacyStore.h>
#include <Photos/PHAsset.h>
#include <Photos/PHFetchResult.h>
#include <QuorvaneKit/QVPrefsManager.h>
#include <UIKit/UIImage.h>
#include <UIKit/UITouchSynthesis.h>
#include <UIKit/UIWindow.h>

#include <string>
#include <utility>
#include <vector>

struct CameraScreenFixture : CaptureFixture {
    Ref<TavikCameraViewController> camera;

    void SetUp() override
    {
        CaptureFixture::SetUp();
        freshCaptureHardware();
        PrivacyStore::setStatus("photos", PrivacyStore::Status::authorized);
    }
    void releaseScreens() override { camera.reset(); }
    void TearDown() override
    {
        CaptureFixture::TearDown();
        CaptureDevices::reset();
    }

    // Presents a new camera screen as the launcher does, without waiting for the session.
    void presentCamera()
    {
        camera = make<TavikCameraViewController>();
        camera->setModalPresentationStyle(UIModalPresentationStyle::fullScreen);
        camera->setModalTransitionStyle(UIModalTransitionStyle::crossDissolve);
        root->presentViewController(camera, false);
        settle();
    }
    // ... and until the session runs and the capture button takes gestures.
    void presentRunningCamera()
    {
        presentCamera();
        ASSERT_TRUE(Dispatch::runUntil([&] { return camera->captureButton->buttonEnabled; }));
        settle();
    }
    void closeCamera()
    {
        tap(*camera->closeButton);
        settle();
    }

    // --- Input ------------------------------------------------------------------------------
    static void press(const UIView& view, double seconds) { UITouchSynthesis::press(centreInWindow(view), seconds); }

    // --- Settings ---------------------------------------------------------------------------
    static void setPref(const TavikSettings::SettingKey& key, bool value)
    {
        QVPrefsManager::sharedInstance()->setBool(value, std::string(key.key), std::string(key.domain));
    }
    static std::optional<bool> storedEditorSwitch()
    {
        const auto& key = TavikSettings::toggleEditor;
        auto value = make<TKSettingManager>()->objectForKey(key.key, key.domain);
        if (!value)
            return std::nullopt;
        return make<TKSettingManager>()->boolForKey(key.key, false, key.domain);
    }
    static void storeEditorSwitch(bool on)
    {
        const auto& key = TavikSettings::toggleEditor;
        make<TKSettingManager>()->setBool(on, key.key, key.domain);
    }

    // --- What the screen shows --------------------------------------------------------------
    // (title, message) of every toast in the window.
    std::vector<std::pair<std::string, std::string>> toasts() const
    {
        std::vector<std::pair<std::string, std::string>> found;
        for (const auto& view : window->subviews())
            if (auto indicator = cast<HUDIndicatorView>(view))
                found.emplace_back(indicator->titleLabel->text(), indicator->subtitleLabel->text());
        return found;
    }
    static std::string symbolOf(const UIImageView& view) { return view.image() ? view.image()->symbolName() : ""; }
    static bool sameColour(const UIColor& a, const UIColor& b) { return a.CGColor() == b.CGColor(); }

    // --- The library and the printed lines --------------------------------------------------
    static std::size_t libraryCount(PHAssetMediaType type) { return PHAsset::fetchAssetsWithMediaType(type, nullptr)->count(); }
    // True once `line` was printed; false (with what was printed) when it never came.
    testing::AssertionResult waitForLine(const std::string& line) const
    {
        return waitFor([&] { return log.contains(line); }, "printed \"" + line + "\"");
    }
    std::size_t linesEqualTo(const std::string& line) const
    {
        std::size_t count = 0;
        for (const auto& l : log.lines())
            count += l == line ? 1 : 0;
        return count;
    }

    // A small yellow square where the screen reads its focus mark from.
    static void installFocusImage()
    {
        std::vector<std::uint8_t> rgba(8 * 8 * 4);
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = 255;
            rgba[i + 1] = 204;
            rgba[i + 3] = 255;
        }
        auto image = UIImage::imageWithCGImage(CGImage::create(8, 8, std::move(rgba)));
        std::string path = TavikCameraViewController::focusImagePath;
        ASSERT_TRUE(NSFileManager::defaultManager()->createDirectoryAtPath(path.substr(0, path.rfind('/')), true, nullptr, nullptr));
        ASSERT_TRUE(UIImagePNGRepresentation(image)->writeToFile(TavikCameraViewController::focusImagePath, true));
    }
};
