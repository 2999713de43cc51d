// The load-time entry's filter and the launcher it adds to the Photos Albums screen.
#include "AlbumsHost.h"

#include <Tavik/camera/TavikCameraViewController.h>
#include <Tavik/hooks/AlbumsHooks.h>
#include <Tavik/hooks/LauncherState.h>
#include <Tavik/hooks/TavikEntry.h>

#include <Foundation/Log.h>
#include <UIKit/UIBlurEffect.h>
#include <UIKit/UIGestureRecognizer.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UITapGestureRecognizer.h>
#include <UIKit/UITouchSynthesis.h>

namespace {

// Drives TavikLoad inside simulated processes and checks both what it installs and what the Albums
// screen then shows. A test picks the process path and bundle with becomeProcess and the switch
// with setSwitch, and only then calls TavikLoad, which acts on both. Where the hooks matter,
// launchPhotosUI follows, and launchers() finds the button in the Albums view. This helper returns
// the current viewWillAppear: implementation, so comparing it before and after a load shows
// whether the class was hooked. LauncherState::shared() holds the enabled flag, the saved
// implementation and the launcher's views that the tests read back.
IMP ownViewWillAppear()
{
    return class_getMethodImplementation(PUAlbumsGadgetViewController::classObject(), sel_registerName("viewWillAppear:"));
}

} // namespace

TEST_F(AlbumsHost, PhotosWithTheSwitchOnShowsTheLauncherAboveTheTabBar)
{
    becomeProcess(photosPath, "com.apple.mobileslideshow");
    setSwitch(true);
    TavikLoad();
    launchPhotosUI();

    auto found = launchers(*albums);
    // Exactly one is required before found[0] is read; an empty result ends the test here instead
    // of indexing out of range.
    ASSERT_EQ(found.size(), 1u);
    const auto& container = found[0];
    // Frames come from layout, so a pass is forced before they are read.
    window->layoutIfNeeded();
    // 25 points inside the trailing edge, 25 above the 83-point tab bar: 844 - 83 - 25 - 60.
    EXPECT_EQ(container->frame(), CGRectMake(390 - 25 - 60, 676, 60, 60));
    // Half of the 60-point side, which makes the square a circle; clipping then cuts the blur to
    // that circle.
    EXPECT_DOUBLE_EQ(container->layer()->cornerRadius(), 30);
    EXPECT_TRUE(container->clipsToBounds());
    // The previous implementation ran first.
    EXPECT_EQ(albums->ownWillAppearCalls, 1);

    ASSERT_EQ(container->subviews().size(), 2u);
    EXPECT_EQ(container->subviews()[0]->frame(), CGRectMake(0, 0, 60, 60));
    auto icon = cast<UIImageView>(container->subviews()[1]);
    ASSERT_TRUE(icon);
    // With interaction off, the icon is skipped in hit testing and a touch on it reaches the
    // container, which carries the tap recogniser.
    EXPECT_FALSE(icon->isUserInteractionEnabled());
    // Centred: (60 − 35) / 2 = 12.5 on each axis.
    EXPECT_EQ(icon->frame(), CGRectMake(12.5, 12.5, 35, 35));
    ASSERT_TRUE(icon->image());
    // A template image is drawn in the view's tint colour, so the blue checked next depends on
    // this mode.
    EXPECT_EQ(icon->image()->renderingMode(), UIImageRenderingMode::alwaysTemplate);
    EXPECT_EQ(icon->tintColor(), UIColor::systemBlueColor());
    EXPECT_EQ(icon->contentMode(), UIViewContentMode::scaleAspectFit);
    EXPECT_EQ(LauncherState::shared().launcherIcon, icon);
    EXPECT_EQ(blurStyle(container), 11) << "light appearance";
}

TEST_F(AlbumsHost, TheLauncherSitsAboveWhateverTabBarTheProfileHas)
{
    // A 49-point tab bar (no home indicator): the bottom is 74 points above the screen's.
    UIDeviceProfile::setCurrent("iphone-se");
    becomeProcess(photosPath, "com.apple.mobileslideshow");
    setSwitch(true);
    TavikLoad();
    launchPhotosUI();
    window->layoutIfNeeded();
    auto found = launchers(*albums);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(found[0]->frame()), 667 - 74);
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(found[0]->frame()), 375 - 25);
    UIDeviceProfile::setCurrent("iphone-14");
}

TEST_F(AlbumsHost, WithoutATabBarControllerTheLauncherIs25PointsAboveTheBottom)
{
    becomeProcess(photosPath, "com.apple.mobileslideshow");
    setSwitch(true);
    TavikLoad();
    // The hierarchy is built by hand so that Albums is the window's root, with no tab bar to
    // measure from. The bottom edge is then 844 − 25 = 819.
    window = make<UIWindow>();
    albums = make<PUAlbumsGadgetViewController>();
    window->setRootViewController(albums);
    window->makeKeyAndVisible();
    settle();
    window->layoutIfNeeded();
    auto found = launchers(*albums);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(found[0]->frame()), 844 - 25);
}

TEST_F(AlbumsHost, SwitchOffOrNeverSetShowsNoLauncher)
{
    becomeProcess(photosPath, "com.apple.mobileslideshow");
    // Never set: the default is off.
    IMP before = ownViewWillAppear();
    TavikLoad();
    EXPECT_FALSE(LauncherState::shared().enabled);
    EXPECT_EQ(ownViewWillAppear(), before);
    launchPhotosUI();
    EXPECT_TRUE(launchers(*albums).empty());
    // The selector is added to the class only along with the hooks, so a class that does not
    // respond to it was left untouched.
    EXPECT_FALSE(albums->respondsToSelector(sel_registerName("presentCameraVC")));

    setSwitch(false);
    TavikLoad();
    EXPECT_EQ(ownViewWillAppear(), before);
}

TEST_F(AlbumsHost, ADaemonStaysInertAndDoesNotReadTheSwitch)
{
    becomeProcess("/usr/libexec/tavikd", "");
    setSwitch(true);
    IMP before = ownViewWillAppear();
    TavikLoad();
    // The switch is on, so a false flag can only mean that the load returned before reading it.
    EXPECT_FALSE(LauncherState::shared().enabled) << "the switch was not read";
    EXPECT_EQ(ownViewWillAppear(), before);
}

TEST_F(AlbumsHost, SpringBoardReadsTheSwitchButInstallsNothing)
{
    becomeProcess("/System/Library/CoreServices/SpringBoard.app/SpringBoard", "com.apple.springboard");
    setSwitch(true);
    IMP before = ownViewWillAppear();
    TavikLoad();
    // The flag shows that the path passed the filter, while the unchanged implementation shows
    // that passing it is not enough: installing also depends on the bundle.
    EXPECT_TRUE(LauncherState::shared().enabled);
    EXPECT_EQ(ownViewWillAppear(), before);
}

TEST_F(AlbumsHost, AnAppContainerPathPassesTheFilter)
{
    // Not the Photos bundle: read, but nothing installed.
    becomeProcess("/var/containers/Bundle/Application/1234/Other.app/Other", "com.example.other");
    setSwitch(true);
    TavikLoad();
    EXPECT_TRUE(LauncherState::shared().enabled);
}

// Uses the plainer TavikProcess fixture, because the lookup must fail even though the bundle and
// the switch are both right.
TEST_F(TavikProcess, APhotosWithoutTheAlbumsClassIsLeftAlone)
{
    // The class is never registered in this process.
    becomeProcess(photosPath, "com.apple.mobileslideshow");
    setSwitch(true);
    // Capturing has to begin before the load, or the line it writes would be missed.
    Log::Capture log;
    TavikLoad();
    ASSERT_EQ(objc_getClass("PUAlbumsGadgetViewController"), nullptr);
    // The whole list is compared, so a second message would fail the test as well as a missing
    // one.
    EXPECT_EQ(log.lines(), (std::vector<std::string> { "[Tavik]: PUAlbumsGadgetViewController not found, launcher not installed" }));
}

namespace {

// Counts the view itself plus all its descendants, so a view with two childless subviews gives 3.
// This reveals a leftover view at any depth, even one that launchers() does not recognise.
std::size_t viewCount(const UIView& view)
{
    std::size_t count = 1;
    for (const auto& child : view.subviews())
        count += viewCount(*child);
    return count;
}

} // namespace

TEST_F(AlbumsHost, LaterAppearancesReuseTheOneLauncher)
{
    becomeProcess(photosPath, "com.apple.mobileslideshow");
    setSwitch(true);
    TavikLoad();
    launchPhotosUI();
    settle();
    auto first = launchers(*albums);
    ASSERT_EQ(first.size(), 1u);
    const std::size_t views = viewCount(*albums->view());
    // Albums -> Library -> Albums, a thousand times.
    for (int i = 0; i < 1000; ++i) {
        // Leaving for tab 0 and returning to tab 1 makes Albums appear again, which runs the
        // hooked viewWillAppear: each time round.
        tabs->setSelectedIndex(0);
        tabs->setSelectedIndex(1);
    }
    settle();
    // The references are compared, so the launcher must be the same object and not an equal
    // replacement.
    EXPECT_EQ(launchers(*albums), first);
    EXPECT_EQ(viewCount(*albums->view()), views);
    // The shared state must still point at the blur on screen; otherwise later appearance changes
    // would restyle a detached view.
    EXPECT_EQ(LauncherState::shared().launcherBlur, first[0]->subviews()[0]);
}

TEST_F(AlbumsHost, TheLauncherFollowsTheAppearanceAfterEveryReturn)
{
    UIScreen::mainScreen()->setDeviceUserInterfaceStyle(UIUserInterfaceStyle::dark);
    becomeProcess(photosPath, "com.apple.mobileslideshow");
    setSwitch(true);
    TavikLoad();
    launchPhotosUI();
    // Several returns under a dark appearance check that reappearing does not put the light style
    // back.
    for (int i = 0; i < 3; ++i) {
        tabs->setSelectedIndex(0);
        settle();
        tabs->setSelectedIndex(1);
        settle();
    }
    auto found = launchers(*albums);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(blurStyle(found[0]), 16);

    int before = albums->ownTraitChangeCalls;
    // The screen stays visible here, so the new style can only arrive through the trait change
    // hook and not through another appearance.
    UIScreen::mainScreen()->setDeviceUserInterfaceStyle(UIUserInterfaceStyle::light);
    settle();
    EXPECT_GT(albums->ownTraitChangeCalls, before) << "the previous implementation ran";
    EXPECT_EQ(blurStyle(found[0]), 11);
    UIScreen::mainScreen()->setDeviceUserInterfaceStyle(UIUserInterfaceStyle::dark);
    settle();
    EXPECT_EQ(blurStyle(found[0]), 16);
}

TEST_F(AlbumsHost, ATraitChangeBeforeAnyLauncherChangesNothing)
{
    becomeProcess(photosPath, "com.apple.mobileslideshow");
    setSwitch(true);
    TavikLoad();
    // With false passed, no launcher exists when the appearance flips, so the hooked trait change
    // runs with a null launcherBlur and must leave it null.
    launchPhotosUI(false);
    UIScreen::mainScreen()->setDeviceUserInterfaceStyle(UIUserInterfaceStyle::dark);
    settle();
    EXPECT_EQ(LauncherState::shared().launcherBlur, nullptr);
}

TEST_F(AlbumsHost, ATapPresentsTheCameraFullScreenFromTheRootController)
{
    becomeProcess(photosPath, "com.apple.mobileslideshow");
    setSwitch(true);
    TavikLoad();
    launchPhotosUI();
    auto found = launchers(*albums);
    ASSERT_EQ(found.size(), 1u);

    // The container's recogniser sends presentCameraVC to the Albums controller.
    ASSERT_EQ(found[0]->gestureRecognizers().size(), 1u);
    auto tap = cast<UITapGestureRecognizer>(found[0]->gestureRecognizers()[0]);
    ASSERT_TRUE(tap);
    // The encoding means a void return with only self and the selector, so the action takes no
    // sender argument.
    EXPECT_STREQ(class_getMethodTypeEncoding(PUAlbumsGadgetViewController::classObject(), sel_registerName("presentCameraVC")).c_str(), "v@:");

    // A finger on the button, through the window's touch delivery.
    window->layoutIfNeeded();
    // Read after layout, because the tap is aimed at the centre of this frame: on the 390 by 844
    // screen, (305 + 30, 676 + 30) = (335, 706).
    CGRect button = found[0]->frame();
    UITouchSynthesis::tap(CGPointMake(CGRectGetMidX(button), CGRectGetMidY(button)));
    // Time has to move on for the presentation to take place before it is inspected.
    advance(1);

    auto presented = tabs->presentedViewController();
    ASSERT_TRUE(presented);
    EXPECT_TRUE(cast<TavikCameraViewController>(presented));
    EXPECT_EQ(presented->modalPresentationStyle(), UIModalPresentationStyle::fullScreen);
    EXPECT_EQ(presented->modalTransitionStyle(), UIModalTransitionStyle::crossDissolve);
    EXPECT_EQ(presented->presentingViewController(), tabs) << "presented by the key window's root, not the Albums screen";
}

TEST_F(AlbumsHost, LoadingTwiceInstallsTheHooksOnce)
{
    becomeProcess(photosPath, "com.apple.mobileslideshow");
    setSwitch(true);
    TavikLoad();
    IMP hooked = ownViewWillAppear();
    // Hooking a second time would save the replacement as the previous implementation, and calling
    // through it would then recurse without end.
    IMP previous = LauncherState::shared().previousViewWillAppear;
    TavikLoad();
    EXPECT_EQ(ownViewWillAppear(), hooked);
    EXPECT_EQ(LauncherState::shared().previousViewWillAppear, previous) << "never our own replacement";
    launchPhotosUI();
    EXPECT_EQ(launchers(*albums).size(), 1u);
    // One appearance must reach the original exactly once, which a doubled chain of hooks would
    // break.
    EXPECT_EQ(albums->ownWillAppearCalls, 1);
}
