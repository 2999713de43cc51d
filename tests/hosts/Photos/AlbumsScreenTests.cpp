#include <PUAlbumsGadgetViewController.h>

#include <ObjC/runtime.h>

#include <gtest/gtest.h>

namespace {

// A hook in the style of the extension's: counts, then calls what it replaced.
IMP previousWillAppear = nullptr;
int hookedCalls = 0;
void countingWillAppear(id self, SEL cmd, bool animated)
{
    ++hookedCalls;
    reinterpret_cast<void (*)(id, SEL, bool)>(previousWillAppear)(self, cmd, animated);
}

TEST(AlbumsScreenTests, TheControllerOwnsItsLifecycleEntriesSoAHookSwapsThem)
{
    Class albums = PUAlbumsGadgetViewController::classObject();
    ASSERT_EQ(objc_getClass("PUAlbumsGadgetViewController"), albums);
    SEL willAppear = sel_registerName("viewWillAppear:");
    SEL traits = sel_registerName("traitCollectionDidChange:");
    Class base = UIViewController::classObject();
    EXPECT_NE(class_getMethodImplementation(albums, willAppear), class_getMethodImplementation(base, willAppear));
    EXPECT_NE(class_getMethodImplementation(albums, traits), class_getMethodImplementation(base, traits));
    EXPECT_EQ(class_getMethodTypeEncoding(albums, willAppear), "v@:B");

    MSHookMessageEx(albums, willAppear, reinterpret_cast<IMP>(&countingWillAppear), &previousWillAppear);
    ASSERT_NE(previousWillAppear, nullptr);
    auto controller = make<PUAlbumsGadgetViewController>();
    UIViewController::sendViewWillAppear(controller.get(), false);
    // The hook ran, and what it handed on reached the app's own implementation.
    EXPECT_EQ(hookedCalls, 1);
    EXPECT_EQ(controller->viewWillAppearCount(), 1);
    // Other controllers are untouched.
    auto plain = make<UIViewController>();
    UIViewController::sendViewWillAppear(plain.get(), false);
    EXPECT_EQ(hookedCalls, 1);
}

} // namespace
