/*
 * Prepares a device and an editor for the tests that derive from it, and reads back what the
 * editor did. SetUp leaves the editor unopened, because its media and mode must be chosen first;
 * presentPhoto and presentVideo both go through present, which sets them and then puts the editor
 * on screen. The shared state is the editor reference, which is null until then, so helpers and
 * tests that reach into the editor come after it. Toasts are found among the window's own
 * subviews, not inside the editor, and waitForToast repeats that search until a title matches.
 */
#pragma once
// The editor presented full screen from the key window's root, as the camera screen opens it,
// on a fresh device (default profile, photo library allowed, the manual clock) with the printed
// lines captured. Helpers make a photo or a movie to edit, draw through the window, and read
// pixels, toasts and the library.
#include <platform/AVFoundation/AVTestSupport.h>
#include <support/KeyWindowDevice.h>

#include <Tavik/editor/PhotoEditorViewController.h>
#include <Tavik/indicator/HUDIndicatorView.h>

#include <Dispatch/Testing.h>
#include <Foundation/DeviceLog.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/NSSearchPaths.h>
#include <Foundation/PrivacyStore.h>
#include <Photos/PHAsset.h>
#include <Photos/PHFetchResult.h>
#include <UIKit/UIImage.h>
#include <UIKit/UITouchSynthesis.h>
#include <UIKit/UIWindow.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using RGB = avtest::Colour;

struct EditorFixture : KeyWindowDevice<> {
    // Replaced by each call to present and let go in releaseScreens.
    Ref<PhotoEditorViewController> editor;

    void SetUp() override
    {
        // GoogleTest calls just the most derived SetUp, so each override has to call its base, and
        // does so first because the lines after it need the device.
        KeyWindowDevice::SetUp();
        PrivacyStore::setStatus("photos", PrivacyStore::Status::authorized);
        // Starts each test with an empty log, so that entries from the setup above are not counted
        // as the editor's.
        DeviceLog::clear();
    }

    void releaseScreens() override { editor.reset(); }

    // --- Opening the editor -----------------------------------------------------------------
    void present(Ref<UIImage> photo, Ref<NSURL> videoURL, bool photoMode)
    {
        editor = make<PhotoEditorViewController>();
        editor->setModalPresentationStyle(UIModalPresentationStyle::fullScreen);
        editor->setModalTransitionStyle(UIModalTransitionStyle::crossDissolve);
        // The media and the mode are assigned before the presentation, because presenting loads
        // the view and the editor builds itself from these values.
        editor->photo = std::move(photo);
        editor->videoURL = std::move(videoURL);
        editor->checkVideoOrIamge = photoMode;
        // Presented without animation, so the frames can be read as soon as the pending work has
        // settled and the layout has been forced.
        root->presentViewController(editor, false);
        settle();
        editor->view()->layoutIfNeeded();
    }
    // A 300 x 400 photo does not have the screen's proportions and is cropped when it fills it;
    // one flat colour keeps pixel checks independent of the crop.
    void presentPhoto(Ref<UIImage> photo = solidPhoto(300, 400, { 40, 60, 200 })) { present(std::move(photo), nullptr, true); }
    // A null URL is accepted and opens video mode without a movie.
    void presentVideo(Ref<NSURL> url) { present(nullptr, std::move(url), false); }
    bool editorIsShown() const { return root->presentedViewController() == editor; }

    // --- Media to edit ----------------------------------------------------------------------
    static CGImageRef solidImage(int width, int height, RGB c) { return avtest::solidImage(width, height, c); }
    static Ref<UIImage> solidPhoto(int width, int height, RGB c) { return UIImage::imageWithCGImage(solidImage(width, height, c)); }

    // The defaults let a test name just the fields it cares about, as in { .seconds = 2 }.
    struct MovieShape {
        int width = 160;
        int height = 90;
        double seconds = 1;
        double frameRate = 10;
        int rotation = 0; // degrees the picture is turned to be shown
        bool audio = true;
        RGB colour { 40, 60, 200 };
    };
    // A movie of one flat colour with a tone, in the device's temporary folder.
    Ref<NSURL> writeMovie(const MovieShape& shape, const std::string& name = "clip.mov") const
    {
        // This is a path on the simulated device: host() turns it into the real file for the
        // writer, while the returned URL keeps the device form the editor expects. Two movies in
        // one test need different names.
        std::string devicePath = "/var/mobile/tmp/" + name;
        auto frame = solidImage(shape.width, shape.height, shape.colour);
        // Adding 0.5 rounds the frame count instead of truncating it. The defaults give 10.5, cut
        // to 10; 0.29 seconds at 100 frames a second comes out just under 29 and would otherwise
        // lose a frame.
        avtest::writeMovie(host(devicePath), { .width = shape.width, .height = shape.height,
            .frames = static_cast<int>(shape.seconds * shape.frameRate + 0.5), .frameRate = shape.frameRate,
            .rotation = shape.rotation, .audio = shape.audio }, [frame](int) { return frame; });
        // A fatal assertion inside a helper leaves that helper alone, so the failure is checked
        // here. It also counts a fatal failure from earlier in the same test.
        if (testing::Test::HasFatalFailure())
            return nullptr;
        return NSURL::fileURLWithPath(devicePath);
    }

    // --- What the screen shows --------------------------------------------------------------
    struct Toast {
        std::string title;
        std::string message;
        std::string icon;
        CGColor tint;
    };
    std::vector<Toast> toasts() const
    {
        std::vector<Toast> found;
        for (const auto& view : window->subviews())
            if (auto indicator = cast<HUDIndicatorView>(view)) {
                // The icon view need not be an image view; when the cast fails, the icon name is
                // empty and the tint is a default CGColor.
                auto icon = cast<UIImageView>(indicator->iconView);
                found.push_back({ indicator->titleLabel->text(), indicator->subtitleLabel->text(),
                    icon && icon->image() ? icon->image()->symbolName() : "", icon ? icon->tintColor().CGColor() : CGColor() });
            }
        return found;
    }
    // A null target view means window coordinates, the same space in which touches are
    // synthesised.
    static CGRect frameInWindow(const UIView& view) { return view.convertRectToView(view.bounds(), nullptr); }

    // Within `tolerance` per channel.
    static testing::AssertionResult pixelNear(const CGImage& image, int x, int y, RGB expected, int tolerance = 12)
    {
        return avtest::pixelNear(image, x, y, expected, tolerance);
    }
    // Coordinates are image pixels and must not be negative, since the cast would turn them into
    // huge indices. Element 3 is the alpha channel.
    static int alphaAt(const CGImage& image, int x, int y) { return image.pixel(static_cast<std::size_t>(x), static_cast<std::size_t>(y))[3]; }

    // --- The library and the printed lines --------------------------------------------------
    static Ref<PHFetchResult> library(PHAssetMediaType type) { return PHAsset::fetchAssetsWithMediaType(type, nullptr); }
    // Matches the whole title exactly. The text given to waitFor describes the awaited event, so a
    // timeout names the toast.
    testing::AssertionResult waitForToast(const std::string& title) const
    {
        return waitFor([&] {
            for (const auto& toast : toasts())
                if (toast.title == title)
                    return true;
            return false;
        }, "showed a \"" + title + "\" toast");
    }
    // A device path, like the one in writeMovie; pass it through host() before using it with the
    // C++ file library.
    static std::string documentsPath()
    {
        return NSFileManager::defaultManager()->URLsForDirectory(NSDocumentDirectory, NSUserDomainMask).front()->path();
    }
};
