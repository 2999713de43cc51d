/*
 * Checks how a change between light and dark travels from the screen through the window and
 * controllers down to views, and where an override stops it. Controllers and TraitView write to
 * the same event list, so one comparison covers who was told, in what order and with which style.
 * Changes are delivered within the setter, so most checks read the list without running the loop.
 */
#include "UIKitFixture.h"

#include <QuartzCore/CALayer.h>

using namespace UIKitTesting;

using Events = std::vector<std::string>;

namespace {

// Records its callbacks with a suffix when there is no previous collection or when the current
// collection's style differs from the view's own. The tests compare whole strings, so either
// suffix makes them fail.
class TraitView : public UIView {
public:
    OBJC_CLASS(TraitView, UIView)
    std::string name = "view";
    void traitCollectionDidChange(UITraitCollection* previous) override
    {
        bool dark = traitCollection()->userInterfaceStyle() == UIUserInterfaceStyle::dark;
        bool current = UITraitCollection::currentTraitCollection()->userInterfaceStyle() == traitCollection()->userInterfaceStyle();
        events().push_back(name + ".traitCollectionDidChange " + (dark ? "dark" : "light") + (previous ? "" : " (no previous)")
            + (current ? "" : " (current differs)"));
    }
};

} // namespace

TEST_F(UIKitFixture, AppearanceChangesReachControllersAndViews)
{
    auto view = make<TraitView>();
    view->setBackgroundColor(UIColor::systemBackgroundColor());
    root->view()->addSubview(view);
    // The layer holds a resolved colour, not the dynamic one, so it has to be resolved again when
    // the style changes.
    EXPECT_EQ(view->layer()->backgroundColor(), UIColor::systemBackgroundColor().resolvedCGColor(UIUserInterfaceStyle::light));
    EXPECT_TRUE(takeEvents().empty()) << "joining a tree of the same traits announces nothing";

    UIScreen::mainScreen()->setDeviceUserInterfaceStyle(UIUserInterfaceStyle::dark);
    EXPECT_EQ(takeEvents(), (Events { "root.traitCollectionDidChange dark", "view.traitCollectionDidChange dark" }));
    EXPECT_EQ(view->layer()->backgroundColor(), UIColor::systemBackgroundColor().resolvedCGColor(UIUserInterfaceStyle::dark));

    // The window's own override wins over the device; nothing changes when it agrees.
    window->setOverrideUserInterfaceStyle(UIUserInterfaceStyle::dark);
    // The effective style was dark already, so setting the same override is no change.
    EXPECT_TRUE(takeEvents().empty());
    window->setOverrideUserInterfaceStyle(UIUserInterfaceStyle::light);
    EXPECT_EQ(takeEvents(), (Events { "root.traitCollectionDidChange light", "view.traitCollectionDidChange light" }));
    UIScreen::mainScreen()->setDeviceUserInterfaceStyle(UIUserInterfaceStyle::light);
    // With the override at light, the device going from dark to light does not alter what the
    // subtree sees.
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(UIKitFixture, OverridesShieldTheirSubtree)
{
    auto controller = make<RecordingController>("dark");
    controller->setOverrideUserInterfaceStyle(UIUserInterfaceStyle::dark);
    auto inside = make<TraitView>();
    inside->name = "inside";
    controller->view()->addSubview(inside);
    root->presentViewController(controller, false);
    settle();
    // Clears the load and appearance callbacks of the presentation.
    takeEvents();
    EXPECT_EQ(inside->traitCollection()->userInterfaceStyle(), UIUserInterfaceStyle::dark);

    UIScreen::mainScreen()->setDeviceUserInterfaceStyle(UIUserInterfaceStyle::dark);
    auto seen = takeEvents();
    // The presented controller and its view were dark by override before the device turned dark,
    // so the root alone sees a change.
    EXPECT_EQ(seen, (Events { "root.traitCollectionDidChange dark" }));

    auto light = make<TraitView>();
    light->name = "light";
    light->setOverrideUserInterfaceStyle(UIUserInterfaceStyle::light);
    controller->view()->addSubview(light);
    EXPECT_EQ(light->traitCollection()->userInterfaceStyle(), UIUserInterfaceStyle::light);
    controller->setOverrideUserInterfaceStyle(UIUserInterfaceStyle::light);
    // "dark" here is the controller's name, not its style. The view named "light" has its own
    // light override and so stays silent when its parent turns light.
    EXPECT_EQ(takeEvents(), (Events { "dark.traitCollectionDidChange light", "inside.traitCollectionDidChange light" }));
}
