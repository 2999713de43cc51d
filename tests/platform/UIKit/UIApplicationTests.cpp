/*
 * Checks the objects that stand for the app and its device: what the application records in the
 * device log, which windows it lists and which one is key, how the screen follows the chosen
 * device profile, and when the device announces a new orientation. Several of these are shared by
 * the whole process, so a test that relies on or changes them clears the log first, or sets the
 * profile and orientation back at the end.
 */
#include "UIKitFixture.h"

#include <Foundation/DeviceLog.h>
#include <Foundation/NSNotificationCenter.h>
#include <Foundation/NSURL.h>
#include <UIKit/UIDevice.h>

using namespace UIKitTesting;

TEST_F(UIKitFixture, OpenURLAndBackgroundTasksAreRecordedInTheDeviceLog)
{
    // Empties the shared log, because the events are later compared by count and position.
    DeviceLog::clear();
    auto app = UIApplication::sharedApplication();
    std::vector<bool> answers;
    app->openURL(NSURL::URLWithString(UIApplicationOpenSettingsURLString), {}, [&](bool ok) { answers.push_back(ok); });
    app->openURL(NSURL::URLWithString("unknown-scheme:x"), {}, [&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(answers.empty()) << "answers come from the main loop";
    // Both callbacks write to the local answers by reference, so they have to run before this test
    // returns.
    settle();
    EXPECT_EQ(answers, (std::vector<bool> { true, false }));

    auto task = app->beginBackgroundTaskWithExpirationHandler([] {});
    EXPECT_NE(task, UIBackgroundTaskInvalid);
    app->endBackgroundTask(task);
    app->endBackgroundTask(task);                    // already ended
    app->endBackgroundTask(UIBackgroundTaskInvalid); // never begun
    auto events = DeviceLog::events();
    // Two opens, one begin and one end. The repeated end and the end of the invalid task add
    // nothing. The refused URL is listed too, so an open-url event records the attempt, not its
    // success.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0], (DeviceEvent { "open-url", "app-settings:" }));
    EXPECT_EQ(events[1], (DeviceEvent { "open-url", "unknown-scheme:x" }));
    EXPECT_EQ(events[2], (DeviceEvent { "background-task", "begin " + std::to_string(task) }));
    EXPECT_EQ(events[3], (DeviceEvent { "background-task", "end " + std::to_string(task) }));
}

TEST_F(UIKitFixture, KeyWindowAndWindowsInTheOrderShown)
{
    auto app = UIApplication::sharedApplication();
    EXPECT_EQ(app->keyWindow(), window);
    EXPECT_TRUE(window->isKeyWindow());
    {
        auto overlay = make<UIWindow>();
        EXPECT_EQ(app->windows().size(), 1u) << "a window joins when shown";
        overlay->makeKeyAndVisible();
        EXPECT_EQ(app->windows(), (std::vector<Ref<UIWindow>> { window, overlay }));
        EXPECT_EQ(app->keyWindow(), overlay);
    }
    // The block held the last reference to the overlay. The application must not keep windows
    // alive itself, or the overlay would still be listed and still be key.
    EXPECT_EQ(app->windows(), (std::vector<Ref<UIWindow>> { window }));
    EXPECT_EQ(app->keyWindow(), window);
    EXPECT_EQ(app->statusBarOrientation(), UIInterfaceOrientation::portrait);
    EXPECT_EQ(app->applicationState(), UIApplicationState::active);
}

TEST(UIScreenProfiles, ScreenAndSafeAreaFollowTheProfile)
{
    struct Row {
        const char* name;
        CGSize size;
        double scale;
        UIEdgeInsets safeArea;
    } rows[] = {
        { "iphone-14", { 390, 844 }, 3, { 47, 0, 34, 0 } },
        { "iphone-se", { 375, 667 }, 2, { 20, 0, 0, 0 } },
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The profile is chosen before the window is made, because a window created without a
        // frame takes its size from the current screen.
        ASSERT_TRUE(UIDeviceProfile::setCurrent(row.name));
        auto screen = UIScreen::mainScreen();
        EXPECT_EQ(screen->bounds(), (CGRect { { 0, 0 }, row.size }));
        EXPECT_EQ(screen->scale(), row.scale);
        EXPECT_EQ(screen->nativeScale(), row.scale);
        auto window = make<UIWindow>();
        EXPECT_EQ(window->frame(), screen->bounds());
        EXPECT_EQ(window->safeAreaInsets(), row.safeArea);
    }
    EXPECT_FALSE(UIDeviceProfile::setCurrent("no-such-phone"));
    EXPECT_EQ(UIDeviceProfile::current().name, "iphone-se") << "an unknown name changes nothing";

    // Works on a copy, so the built-in profile stays as it is. Only the name and screen size are
    // replaced.
    UIDeviceProfile custom = *UIDeviceProfile::named("iphone-14");
    custom.name = "tall";
    custom.screenSize = { 400, 900 };
    UIDeviceProfile::registerProfile(custom);
    // Registering makes the name known but does not select it, so this call is still needed.
    ASSERT_TRUE(UIDeviceProfile::setCurrent("tall"));
    EXPECT_EQ(UIScreen::mainScreen()->bounds().size, CGSizeMake(400, 900));
    EXPECT_EQ(UIDeviceProfile::current().tabBarFrameHeight(), 83);
    // Puts back a built-in profile, since the choice outlives this test.
    UIDeviceProfile::setCurrent("iphone-14");
}

TEST(UIDeviceTests, DescribesAPhoneAndPostsOrientationChanges)
{
    auto device = UIDevice::currentDevice();
    EXPECT_EQ(device->userInterfaceIdiom(), UIUserInterfaceIdiom::phone);
    EXPECT_TRUE(device->isMultitaskingSupported());
    EXPECT_EQ(device->systemVersion(), "16.0");
    EXPECT_EQ(device->orientation(), UIDeviceOrientation::portrait);
    int posts = 0;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(UIDeviceOrientationDidChangeNotification, nullptr, nullptr,
        [&](const Ref<NSNotification>&) { ++posts; });
    device->setOrientation(UIDeviceOrientation::landscapeLeft);
    device->setOrientation(UIDeviceOrientation::landscapeLeft);
    device->setOrientation(UIDeviceOrientation::portrait);
    // Three calls but two posts: repeating landscapeLeft changes nothing and stays silent. The
    // last call also leaves the shared device in portrait, as it was found.
    EXPECT_EQ(posts, 2);
    // The observer writes to the local posts by reference, so it has to be gone before the test
    // returns.
    NSNotificationCenter::defaultCenter()->removeObserver(token.get());
}
