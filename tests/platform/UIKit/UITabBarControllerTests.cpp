/*
 * Puts a tab bar controller at the root of a window and checks selection, the appearance callbacks
 * it causes, the bar's geometry and taps on its items. TabsFixture builds two recorded tabs and
 * empties the shared event list, so a test starts with the first tab shown and no callbacks
 * pending. Selections then go through the controller or through synthesized touches, and
 * takeEvents() returns the resulting callbacks in order. The profile test uses no fixture and
 * therefore sets and restores the device profile itself.
 */
#include "UIKitFixture.h"

#include <UIKit/UITabBarController.h>
#include <UIKit/UITouchSynthesis.h>

using namespace UIKitTesting;

using Events = std::vector<std::string>;

namespace {

struct TabsFixture : UIKitFixture {
    Ref<UITabBarController> tabs;
    Ref<RecordingController> library, albums;

    void SetUp() override
    {
        // The base has to run first: it picks the device profile and creates the window that gets
        // the tab controller below.
        UIKitFixture::SetUp();
        tabs = make<UITabBarController>();
        library = make<RecordingController>("library");
        albums = make<RecordingController>("albums");
        library->setTitle("Library");
        albums->setTitle("Albums");
        tabs->setViewControllers({ library, albums });
        window->setRootViewController(tabs);
        settle();
        // Drops what the setup itself recorded, such as the first tab loading and appearing.
        takeEvents();
    }
};

} // namespace

TEST_F(TabsFixture, SelectingATabSwapsViewsAndRunsAppearance)
{
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(tabs->selectedViewController(), library);
    EXPECT_TRUE(library->hasAppeared());
    EXPECT_EQ(library->tabBarController(), tabs);
    EXPECT_EQ(tabs->tabBar()->items().size(), 2u);
    EXPECT_EQ(tabs->tabBar()->items()[1]->title(), "Albums");

    tabs->setSelectedIndex(1);
    // The second tab's view is not loaded until it is first selected, so its load falls between
    // the old tab's viewWillDisappear and its own viewWillAppear. Both "did" callbacks follow once
    // the views are swapped, all without a loop turn.
    EXPECT_EQ(takeEvents(), (Events { "library.viewWillDisappear", "albums.loadView", "albums.viewDidLoad", "albums.viewWillAppear",
                                "library.viewDidDisappear", "albums.viewDidAppear" }));
    EXPECT_EQ(albums->view()->superview(), tabs->view());
    EXPECT_EQ(library->view()->superview(), nullptr);
    EXPECT_EQ(tabs->view()->subviews().back(), tabs->tabBar()) << "the bar stays on top";
    EXPECT_EQ(albums->view()->frame(), window->bounds()) << "children run under the bar";
    EXPECT_EQ(tabs->tabBar()->selectedItem(), albums->tabBarItem());

    tabs->setSelectedIndex(1); // already selected
    tabs->setSelectedIndex(7); // out of range
    // Neither call may disturb the current tab: the repeated index does nothing, and index 7 with
    // two tabs leaves a log line and no callbacks.
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_TRUE(log.contains("UITabBarController: no tab at index 7"));

    tabs->setSelectedViewController(library);
    // No load callbacks this time, because the first tab kept its view while it was off screen.
    EXPECT_EQ(takeEvents(), (Events { "albums.viewWillDisappear", "library.viewWillAppear", "albums.viewDidDisappear", "library.viewDidAppear" }));
}

TEST_F(TabsFixture, TabBarSitsAtTheBottomWithTheProfilesHeight)
{
    EXPECT_EQ(tabs->tabBar()->frame(), CGRectMake(0, 844 - 83, 390, 83));
    // A full-screen presentation from the Albums screen goes through the tab controller and
    // makes the selected tab disappear and come back.
    tabs->setSelectedIndex(1);
    // Selecting the tab has just recorded an albums.viewWillAppear; left in the list, it would
    // raise the count below to 2.
    takeEvents();
    auto camera = make<RecordingController>("camera");
    camera->setModalPresentationStyle(UIModalPresentationStyle::fullScreen);
    albums->presentViewController(camera, false);
    settle();
    // The child made the call, but the tab controller is the one recorded as presenting.
    EXPECT_EQ(tabs->presentedViewController(), camera);
    camera->dismissViewControllerAnimated(false);
    settle();
    auto seen = takeEvents();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "albums.viewWillAppear"), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "albums.viewDidDisappear"), 1);
}

TEST(UITabBarProfile, HeightFollowsTheCurrentProfile)
{
    struct Row {
        const char* profile;
        double screenHeight;
        double barHeight;
    } rows[] = { { "iphone-14", 844, 83 }, { "iphone-se", 667, 49 } };
    for (auto& row : rows) {
        SCOPED_TRACE(row.profile);
        // Set before the window and the bar are made, so that both are built under this row's
        // profile.
        ASSERT_TRUE(UIDeviceProfile::setCurrent(row.profile));
        auto window = make<UIWindow>();
        auto tabs = make<UITabBarController>();
        tabs->setViewControllers({ make<UIViewController>() });
        window->setRootViewController(tabs);
        // No loop turn runs here, so layout has to be forced before the frame is read.
        window->layoutIfNeeded();
        EXPECT_EQ(tabs->tabBar()->frame().size.height, row.barHeight);
        // The bar must end at the screen's bottom edge; with 667 and 49 it starts at y = 618.
        EXPECT_EQ(CGRectGetMaxY(tabs->tabBar()->frame()), row.screenHeight);
    }
    // The current profile outlives the test, so the default is put back for whatever runs next.
    UIDeviceProfile::setCurrent("iphone-14");
}

TEST_F(UIKitFixture, ATapOnATabBarItemSelectsItsTab)
{
    auto tabs = make<UITabBarController>();
    auto first = make<RecordingController>("first");
    auto second = make<RecordingController>("second");
    first->tabBarItem()->setTitle("First");
    second->tabBarItem()->setTitle("Second");
    tabs->setViewControllers({ first, second });
    window->setRootViewController(tabs);
    settle();
    window->layoutIfNeeded();
    // The second of two columns, in the item band above the home indicator.
    CGRect bar = tabs->tabBar()->frame();
    // The bar is 390 wide and starts at y = 761, so this taps (292.5, 781); the columns meet at x
    // = 195.
    UITouchSynthesis::tap(CGPointMake(bar.size.width * 0.75, bar.origin.y + 20));
    settle();
    EXPECT_EQ(tabs->selectedIndex(), 1);
    // Below the band (the home indicator) nothing is selected.
    UITouchSynthesis::tap(CGPointMake(bar.size.width * 0.25, bar.origin.y + 70));
    settle();
    // The tap at (97.5, 831) lies in the first column, so had it counted, the index would now be
    // 0.
    EXPECT_EQ(tabs->selectedIndex(), 1);
    UITouchSynthesis::tap(CGPointMake(bar.size.width * 0.25, bar.origin.y + 20));
    settle();
    EXPECT_EQ(tabs->selectedIndex(), 0);
}
