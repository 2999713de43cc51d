/*
 * Describes the app's windows as a JSON tree. application walks the windows, and view writes one
 * object per view and calls itself for the subviews, so the nesting follows the view hierarchy.
 * Geometry, opacity and layer colours come from the presentation layers, so a dump taken during an
 * animation shows its current values, while text, tint and interaction are asked of the view.
 * Registered decorators get each view's object before its subviews are attached.
 */
#include "ViewDump.h"

#include <CoreGraphics/CGAffineTransform.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UITextView.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIVisualEffectView.h>
#include <UIKit/UIWindow.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// A local static is built on first use, so a decorator can be added during static initialisation
// without depending on the order of source files.
std::vector<ViewDump::Decorator>& decorators()
{
    static std::vector<ViewDump::Decorator> list;
    return list;
}

JsonValue rect(const CGRect& r)
{
    return JsonValue::Array { r.origin.x, r.origin.y, r.size.width, r.size.height };
}

JsonValue colour(const CGColor& c)
{
    return ViewDump::colourString(c.red, c.green, c.blue, c.alpha);
}

// The map from the view's bounds space to the window's, through the presentation layers.
CGAffineTransform toWindow(const UIView& view, const UIWindow* window)
{
    // Starts at the view and appends each ancestor's step to its superlayer, innermost first. It
    // stops before the window's own transform, which leaves the result in window coordinates; with
    // a null window it runs to the top of the hierarchy.
    CGAffineTransform transform = CGAffineTransformIdentity;
    for (const UIView* v = &view; v && v != window; v = v->superviewPointer())
        transform = CGAffineTransformConcat(transform, v->layer()->presentationLayer()->transformToSuperlayer());
    return transform;
}

JsonValue imageOf(const UIImageView& imageView)
{
    auto image = imageView.displayedImage();
    if (!image)
        return JsonValue();
    // A symbol is reported by its name, any other image by its size alone.
    if (image->isSymbolImage())
        return JsonValue::Object { { "symbol", image->symbolName() } };
    CGSize size = image->size();
    return JsonValue::Object { { "size", JsonValue::Array { size.width, size.height } } };
}

} // namespace

namespace ViewDump {

std::string colourString(double red, double green, double blue, double alpha)
{
    // Clamping first keeps each component to two hex digits: 0.5 gives 127.5, rounded to 128 and
    // printed as 80, and 1.2 gives FF.
    auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", byte(red), byte(green), byte(blue), byte(alpha));
    return buffer;
}

// Decorators run in the order they were added and stay registered, so whatever one captures must
// remain valid for later dumps.
void addDecorator(Decorator decorator)
{
    decorators().push_back(std::move(decorator));
}

JsonValue view(UIView& view, const UIWindow* window)
{
    auto presentation = view.layer()->presentationLayer();
    CGRect bounds = presentation->bounds();
    // The window reports its own frame. Any other view has its bounds mapped: a child at (10, 20)
    // in an unscrolled, untransformed parent at (0, 100) of the window reads (10, 120). For a
    // rotated view the result is the upright box around it.
    CGRect frame = &view == window ? presentation->frame() : CGRectApplyAffineTransform(bounds, toWindow(view, window));
    CGAffineTransform t = presentation->affineTransform();
    auto style = view.traitCollection()->resolvedStyle();

    JsonValue object = JsonValue::Object {};
    object.set("class", view.className());
    object.set("frame", rect(frame));
    object.set("bounds", rect(bounds));
    object.set("alpha", static_cast<double>(presentation->opacity()));
    object.set("hidden", presentation->isHidden());
    object.set("userInteraction", view.isUserInteractionEnabled());
    object.set("transform", JsonValue::Array { t.a, t.b, t.c, t.d, t.tx, t.ty });
    object.set("cornerRadius", presentation->cornerRadius());
    // The view tells whether a background is set at all; the value comes from the presentation
    // layer, so a running colour change shows.
    object.set("backgroundColor", view.backgroundColor() ? colour(presentation->backgroundColor()) : JsonValue());
    object.set("tintColor", colour(view.tintColor().resolvedCGColor(style)));
    if (auto* label = dynamic_cast<UILabel*>(&view))
        object.set("text", label->text());
    else if (auto* textView = dynamic_cast<UITextView*>(&view))
        object.set("text", textView->text());
    if (auto* imageView = dynamic_cast<UIImageView*>(&view))
        object.set("image", imageOf(*imageView));
    if (auto* effectView = dynamic_cast<UIVisualEffectView*>(&view)) {
        auto blur = effectView->blurStyle();
        object.set("blurStyle", blur ? JsonValue(*blur) : JsonValue());
    }
    if (auto* controller = view.viewControllerPointer())
        object.set("controller", controller->className());
    // Layers a view draws with besides its subviews' (a ring, a dot): their border and fill.
    JsonValue::Array layers;
    for (const auto& sublayer : view.layer()->sublayers()) {
        // A sublayer that belongs to a view is left out here, since that view is described under
        // "subviews".
        if (UIViewForLayer(sublayer.get()))
            continue;
        auto shown = sublayer->presentationLayer();
        JsonValue entry = JsonValue::Object {};
        entry.set("borderWidth", shown->borderWidth());
        entry.set("borderColor", colour(shown->borderColor()));
        entry.set("backgroundColor", colour(shown->backgroundColor()));
        layers.push_back(std::move(entry));
    }
    if (!layers.empty())
        object.set("layers", std::move(layers));
    // Run after the built-in keys are set, so a decorator can read them, but before the "subviews"
    // key exists.
    for (const auto& decorate : decorators())
        decorate(view, object);

    JsonValue::Array subviews;
    // A copy: a decorator must not be able to change the list we walk.
    auto children = view.subviews();
    // The call below is qualified because the parameter named view hides the function of the same
    // name.
    for (const auto& subview : children)
        subviews.push_back(ViewDump::view(*subview, window));
    object.set("subviews", std::move(subviews));
    return object;
}

JsonValue window(UIWindow& window)
{
    // The window is passed as its own reference, so it takes the own-frame branch and its
    // descendants are measured relative to it.
    return view(window, &window);
}

JsonValue application()
{
    auto app = UIApplication::sharedApplication();
    JsonValue::Array windows;
    for (const auto& w : app->windows())
        windows.push_back(window(*w));

    JsonValue::Array presented;
    if (auto key = app->keyWindow()) {
        // Follows the chain of presentations: a root that presents A, which presents B, gives A
        // then B. The root itself is not listed, and without a key window the list stays empty.
        for (auto controller = key->rootViewController(); controller && controller->presentedViewController();) {
            controller = controller->presentedViewController();
            presented.push_back(controller->className());
        }
    }
    return JsonValue::Object { { "windows", std::move(windows) }, { "presented", std::move(presented) } };
}

} // namespace ViewDump
