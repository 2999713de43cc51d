/*
 * Puts a round camera button on the Photos Albums screen and keeps its blur matched to the light
 * or dark appearance. Installation swaps two methods of the controller class and adds a third;
 * after that UIKit drives the code, and each replacement first runs the implementation it
 * displaced. The first appearance of a screen builds the button, while later ones find it by its
 * tag. Both paths store its blur and icon in LauncherState, where the trait-change hook picks up
 * the blur. A tap sends presentCameraVC to the controller, which opens the camera.
 */
#include "AlbumsHooks.h"

#include "LauncherState.h"

#include <Foundation/Log.h>
#include <QuorvaneKit/QVViewLayout.h>
#include <Tavik/camera/TavikCameraViewController.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIBlurEffect.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UITabBar.h>
#include <UIKit/UITabBarController.h>
#include <UIKit/UITapGestureRecognizer.h>
#include <UIKit/UITraitCollection.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIVisualEffectView.h>
#include <UIKit/UIWindow.h>

namespace {

constexpr const char* kAlbumsController = "PUAlbumsGadgetViewController";
// Marks the launcher's container among the Albums view's subviews ("TVKL").
constexpr long kLauncherTag = 0x54564B4C;

Ref<UIBlurEffect> launcherBlurEffect()
{
    return UIBlurEffect::effectWithStyle(static_cast<UIBlurEffectStyle>(launcherBlurStyle()));
}

void replacementViewWillAppear(id self, SEL cmd, bool animated)
{
    auto& state = LauncherState::shared();
    // The stored IMP has no usable signature of its own, so it is cast to the method's real one:
    // self, selector, then the argument.
    reinterpret_cast<void (*)(id, SEL, bool)>(state.previousViewWillAppear)(self, cmd, animated);

    auto* controller = static_cast<UIViewController*>(self);
    const Ref<UIView>& root = controller->view();

    // One launcher per Albums screen: a later appearance re-points the module's references to
    // the launcher already there (and restyles it, the appearance may have changed meanwhile).
    for (const auto& view : root->subviews()) {
        // The size check protects the two indexed reads below, which rely on the build order
        // further down: blur at index 0, icon at index 1.
        if (view->tag() != kLauncherTag || view->subviews().size() < 2)
            continue;
        state.launcherBlur = cast<UIVisualEffectView>(view->subviews()[0]);
        state.launcherIcon = cast<UIImageView>(view->subviews()[1]);
        if (state.launcherBlur)
            state.launcherBlur->setEffect(launcherBlurEffect());
        return;
    }

    auto container = make<UIView>();
    container->setTag(kLauncherTag);
    // Half of the 60-point side, which makes the square a circle; clipping then cuts the square
    // blur view to that shape.
    container->layer()->setCornerRadius(30);
    container->setClipsToBounds(true);
    root->addSubview(container);

    CGFloat tabBarHeight = 0;
    // Without a tab bar controller the height stays 0 and the button sits 25 points above the
    // view's bottom edge. With a bar 83 points high the bottom offset becomes -25 - 83 = -108.
    if (auto tabs = controller->tabBarController())
        tabBarHeight = tabs->tabBar()->frame().size.height;

    QVViewLayout::size(*container, CGSizeMake(60, 60));
    QVViewLayout::trailing(*container, root->trailingAnchor(), -25);
    QVViewLayout::bottom(*container, root->bottomAnchor(), -25 - tabBarHeight);

    auto blur = make<UIVisualEffectView>(CGRectMake(0, 0, 60, 60));
    state.launcherBlur = blur;
    // The blur has to stay at index 0, below the icon, because later appearances fetch both views
    // by index.
    container->insertSubview(blur, 0);
    blur->setEffect(launcherBlurEffect());

    auto icon = make<UIImageView>();
    state.launcherIcon = icon;
    icon->setUserInteractionEnabled(false);
    auto symbol = UIImage::systemImageNamed("camera.fill");
    // Template rendering makes the symbol take the tint colour set below. If the symbol does not
    // exist, the image view stays empty but the button still works.
    icon->setImage(symbol ? symbol->imageWithRenderingMode(UIImageRenderingMode::alwaysTemplate) : nullptr);
    icon->setTintColor(UIColor::systemBlueColor());
    icon->setContentMode(UIViewContentMode::scaleAspectFit);
    container->addSubview(icon);
    QVViewLayout::size(*icon, CGSizeMake(35, 35));
    QVViewLayout::x(*icon, container->centerXAnchor(), container->centerYAnchor());

    // The recogniser's target is the Albums controller, not owned by the recogniser.
    container->addGestureRecognizer(make<UITapGestureRecognizer>(ref(controller), sel_registerName("presentCameraVC")));
}

void replacementTraitCollectionDidChange(id self, SEL cmd, UITraitCollection* previous)
{
    auto& state = LauncherState::shared();
    reinterpret_cast<void (*)(id, SEL, UITraitCollection*)>(state.previousTraitCollectionDidChange)(self, cmd, previous);
    // Traits can change before any launcher has been built, in which case there is nothing to
    // restyle.
    if (state.launcherBlur)
        state.launcherBlur->setEffect(launcherBlurEffect());
}

// The method runs on the Albums controller but ignores self, presenting from the key window's root
// instead. With no key window or no root controller the tap does nothing.
void presentCameraVC(id self, SEL)
{
    auto window = UIApplication::sharedApplication()->keyWindow();
    auto presenter = window ? window->rootViewController() : nullptr;
    if (!presenter)
        return;
    auto camera = make<TavikCameraViewController>();
    camera->setModalPresentationStyle(UIModalPresentationStyle::fullScreen);
    camera->setModalTransitionStyle(UIModalTransitionStyle::crossDissolve);
    presenter->presentViewController(camera, true, nullptr);
}

} // namespace

long launcherBlurStyle()
{
    auto style = UITraitCollection::currentTraitCollection()->userInterfaceStyle();
    // Only an explicit dark style gives 16; light and unspecified both give 11.
    return style == UIUserInterfaceStyle::dark ? 16 : 11;
}

void installAlbumsHooks()
{
    Class albums = objc_getClass(kAlbumsController);
    if (!albums) {
        // Another build of Photos: leave it untouched rather than hook a class that is not there.
        Log::print(std::string("[Tavik]: ") + kAlbumsController + " not found, launcher not installed");
        return;
    }
    auto& state = LauncherState::shared();
    // Once per process: hooking again would hand back our own replacement as the previous
    // implementation, and the replacement would call itself.
    if (state.previousViewWillAppear)
        return;
    MSHookMessageEx(albums, sel_registerName("viewWillAppear:"), reinterpret_cast<IMP>(&replacementViewWillAppear),
        &state.previousViewWillAppear);
    // The selector name must match the one given to the tap recogniser in
    // replacementViewWillAppear. The encoding "v@:" describes a void method that takes only self
    // and the selector.
    class_addMethod(albums, sel_registerName("presentCameraVC"), reinterpret_cast<IMP>(&presentCameraVC), "v@:");
    MSHookMessageEx(albums, sel_registerName("traitCollectionDidChange:"),
        reinterpret_cast<IMP>(&replacementTraitCollectionDidChange), &state.previousTraitCollectionDidChange);
}
