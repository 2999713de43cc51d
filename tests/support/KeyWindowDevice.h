#pragma once
// A fresh device (TemporaryDevice, or a fixture built on it) in the default profile and light
// appearance, with a key window whose root is a new `Root`, the printed lines captured instead of written out, and
// the manual clock: time moves only through advance(). Tear-down dismisses whatever the root
// still presents and lets the released screens finish before the device goes.
//
// A fixture that needs more of the device (access granted, fresh hardware) calls SetUp() first
// and then sets it up; one that holds screens of its own drops them in releaseScreens().
#include <support/TemporaryDevice.h>

#include <Dispatch/Clock.h>
#include <Dispatch/Testing.h>
#include <Foundation/Log.h>
#include <UIKit/UIDeviceProfile.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITouchSynthesis.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIWindow.h>

#include <functional>
#include <string>

template<class Root = UIViewController, class DeviceFixture = TemporaryDevice>
struct KeyWindowDevice : DeviceFixture {
    Ref<UIWindow> window;
    Ref<Root> root;
    Log::Capture log;

    void SetUp() override
    {
        DeviceFixture::SetUp();
        Log::setStandardOutputEnabled(false);
        UIDeviceProfile::setCurrent("iphone-14");
        UIScreen::mainScreen()->setDeviceUserInterfaceStyle(UIUserInterfaceStyle::light);
        window = make<UIWindow>();
        root = make<Root>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        settle();
    }

    void TearDown() override
    {
        settle();
        if (root && root->presentedViewController())
            root->dismissViewControllerAnimated(false);
        settle();
        releaseScreens();
        window.reset();
        root.reset();
        settle();
        DeviceFixture::TearDown();
    }

    // Called in tear-down once the root presents nothing and the dismissal has run.
    virtual void releaseScreens() { }

    // Runs what is due now: main-queue blocks, timers at this instant, background queues.
    static void settle() { ASSERT_TRUE(Dispatch::runUntilIdle()); }
    static void advance(double seconds)
    {
        Clock::advance(seconds);
        settle();
    }
    // Success once `condition` holds; otherwise a failure that says what never happened and
    // what was printed meanwhile.
    testing::AssertionResult waitFor(const std::function<bool()>& condition, const std::string& what) const
    {
        if (Dispatch::runUntil(condition))
            return testing::AssertionSuccess();
        std::string printed;
        for (const auto& l : log.lines())
            printed += "\n  " + l;
        return testing::AssertionFailure() << "never " << what << "; printed:" << printed;
    }

    // A finger on the middle of a view, in window points.
    static CGPoint centreInWindow(const UIView& view)
    {
        return view.convertPointToView(CGPointMake(CGRectGetMidX(view.bounds()), CGRectGetMidY(view.bounds())), nullptr);
    }
    static void tap(const UIView& view) { UITouchSynthesis::tap(centreInWindow(view)); }
};
