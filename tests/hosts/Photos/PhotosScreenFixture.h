#pragma once
// A fresh device with a key window on the default profile, read access to the library, and
// helpers that add photos and videos through the Photos framework as the camera does.
#include <platform/Photos/MovieFixture.h>
#include <support/TemporaryDevice.h>

#include <Dispatch/Clock.h>
#include <Dispatch/Testing.h>
#include <Foundation/PrivacyStore.h>
#include <ImageIO/JPEGCodec.h>
#include <Photos/Photos.h>
#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include <atomic>

struct PhotosScreenFixture : TemporaryDevice {
    Ref<UIWindow> window;

    void SetUp() override
    {
        TemporaryDevice::SetUp();
        ASSERT_TRUE(PrivacyStore::setStatus("photos", PrivacyStore::Status::authorized));
        UIDeviceProfile::setCurrent("iphone-14");
        UIScreen::mainScreen()->setDeviceUserInterfaceStyle(UIUserInterfaceStyle::light);
        PHImageManager::defaultManager()->removeAllCachedImages();
        window = make<UIWindow>();
    }
    void TearDown() override
    {
        window.reset();
        ASSERT_TRUE(Dispatch::runUntilIdle());
        TemporaryDevice::TearDown();
    }

    void show(const Ref<UIViewController>& controller)
    {
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        settle();
    }
    static void settle() { ASSERT_TRUE(Dispatch::runUntilIdle()); }
    static void advance(double seconds)
    {
        Clock::advance(seconds);
        settle();
    }

    // One change block, waited for.
    static void save(std::function<void()> block)
    {
        std::atomic<bool> done { false }, ok { false };
        PHPhotoLibrary::sharedPhotoLibrary()->performChanges(std::move(block), [&](bool success, const Ref<NSError>&) {
            ok = success;
            done = true;
        });
        ASSERT_TRUE(Dispatch::runUntil([&] { return done.load(); }));
        ASSERT_TRUE(ok.load());
    }

    // A photo stored sideways (width × height as stored, left half red, right half blue) with the
    // tag that turns it upright: shown height × width, red on top.
    static void savePhoto(std::size_t width = 400, std::size_t height = 200)
    {
        std::vector<std::uint8_t> rgba(4 * width * height);
        for (std::size_t i = 0; i < width * height; ++i) {
            bool left = i % width < width / 2;
            rgba[4 * i] = left ? 255 : 0;
            rgba[4 * i + 2] = left ? 0 : 255;
            rgba[4 * i + 3] = 255;
        }
        imageio::JPEGEncodeOptions options;
        options.orientation = CGImagePropertyOrientation::Right;
        auto bytes = imageio::encodeJPEG(*CGImage::create(width, height, std::move(rgba), CGImageAlphaInfo::NoneSkipLast), options).value();
        save([bytes] { PHAssetChangeRequest::creationRequestForAssetFromImageData(bytes); });
    }

    // A video of `frames` frames at 30 per second.
    void saveVideo(int frames)
    {
        writeHost("/var/mobile/tmp/clip.mov", "");
        fixtures::writeFile(host("/var/mobile/tmp/clip.mov"), fixtures::testMovie({ .frames = frames }));
        auto url = NSURL::fileURLWithPath("/var/mobile/tmp/clip.mov");
        save([url] { PHAssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(url); });
    }
};
