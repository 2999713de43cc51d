/*
 * Builds a dark page sheet of usage steps and lets the user dismiss it. The constructor fixes the
 * presentation style, viewDidLoad lays everything out once, and closeTapped ends the sheet. The
 * rows come from the fixed table in steps() and hang from one another top to bottom, starting at
 * the title, so changing the table changes the sheet without touching the layout code. Each view
 * is added to the root before it is constrained, because constraints between two views need a
 * common ancestor.
 */
#include <Tavik/camera/TavikHelpSheetViewController.h>

#include <Tavik/camera/TKBlurControl.h>
#include <Tavik/camera/TKBlurView.h>
#include <Tavik/ui/ViewLayout.h>

#include <UIKit/UIFont.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>

namespace {

constexpr CGFloat margin = 20;
constexpr CGFloat iconSide = 22;
constexpr CGFloat rowSpacing = 14;

} // namespace

const std::array<TavikHelpSheetViewController::Step, 7>& TavikHelpSheetViewController::steps()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The array size is part of the type: with fewer than seven entries it would
    // still compile, leaving null symbol and text pointers in the last ones.
    static const std::array<Step, 7> list { {
        { "timer", "Please take a few minutes of your time to read through to get started." },
        { "1.square.fill", "Enable the tweak, respring your device then open the Photos app, select the Album tab and you will see the floating camera button." },
        { "2.square.fill", "Tap on the floating camera button to open Taviks camera, from there you can enable/disable the flash, change camera to front or rear, enable/disable the timer, long press on the timer button then the menu will appear and choose the timer\u2019s duration then click on the ring button to start the timer." },
        { "3.square.fill", "If you enable editing section then once you take the photo, it will open up the editor automatically, if it\u2019s disabled then you can tap on the photo preview to open the editor." },
        { "4.square.fill", "Long press on the ring button to start recording your video" },
        { "5.square.fill", "From the editor you can add drawings, text, emoji, stickers, drag objects around, pinch with two fingers to increase or decrease it\u2019s size, use two fingers and rotate your fingers to rotate the objects, drag them to the delete button and release to delete them." },
        { "6.square.fill", "Tap on the delete button to clear all previous editing, once you\u2019ve made changes with the photo then tap on the plane button to save the photo." },
    } };
    return list;
}

void TavikHelpSheetViewController::objcRegisterMethods(Class cls)
{
    // The selector text must match the one given to addTarget in viewDidLoad, since the button
    // finds the method by that name at run time.
    objc::addMember<&TavikHelpSheetViewController::closeTapped>(cls, "closeTapped");
}

TavikHelpSheetViewController::TavikHelpSheetViewController()
{
    // Set at construction because the style has to be in place before the controller is presented.
    setModalPresentationStyle(UIModalPresentationStyle::pageSheet);
    setOverrideUserInterfaceStyle(UIUserInterfaceStyle::dark);
}

void TavikHelpSheetViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    const Ref<UIView>& root = view();
    root->setBackgroundColor(UIColor::clearColor());

    auto blur = make<TKBlurView>();
    // Added first so that the title, button and rows are drawn above it.
    root->addSubview(blur);
    layout(blur).fill();

    auto title = make<UILabel>();
    title->setText("How to use Tavik");
    title->setFont(UIFont::systemFontOfSize(22, UIFontWeightBold));
    title->setTextColor(UIColor::whiteColor());
    root->addSubview(title);
    layout(title).top(root->topAnchor(), 24);
    layout(title).leading(root->leadingAnchor(), margin);

    auto close = make<TKBlurControl>("xmark", UIColor::whiteColor(), 16);
    // Half of the 30-point side set below, which makes the button a circle.
    close->layer()->setCornerRadius(15);
    close->addTarget(ref(this), sel_registerName("closeTapped"), UIControlEventTouchUpInside);
    root->addSubview(close);
    layout(close).size(CGSizeMake(30, 30));
    layout(close).trailing(root->trailingAnchor(), -margin);
    // Centred on the title rather than pinned to the top, so the button follows the title if its
    // inset or font changes.
    layout(close).y(title->centerYAnchor());

    // What remains for the text after both margins, the icon and the 12-point gap: at a root width
    // of 390 that is 390 - 40 - 22 - 12 = 316. The gap must equal the leading constant of the text
    // below.
    const CGFloat textWidth = root->bounds().size.width - 2 * margin - iconSide - 12;
    Ref<UIView> above = title;
    for (const Step& step : steps()) {
        auto icon = make<UIImageView>(UIImage::systemImageNamed(step.symbol));
        icon->setTintColor(UIColor::systemOrangeColor());
        icon->setContentMode(UIViewContentMode::scaleAspectFit);
        root->addSubview(icon);
        layout(icon).size(CGSizeMake(iconSide, iconSide));
        layout(icon).leading(root->leadingAnchor(), margin);
        layout(icon).top(above->bottomAnchor(), rowSpacing);

        auto text = make<UILabel>();
        text->setText(step.text);
        // Zero lifts the line limit, so a long step wraps instead of being cut off.
        text->setNumberOfLines(0);
        text->setPreferredMaxLayoutWidth(textWidth);
        text->setFont(UIFont::systemFontOfSize(14));
        text->setTextColor(UIColor::whiteColor());
        root->addSubview(text);
        layout(text).leading(icon->trailingAnchor(), 12);
        layout(text).trailing(root->trailingAnchor(), -margin);
        layout(text).top(icon->topAnchor());
        // The next row hangs from this text, not from the icon, so a step that wraps over several
        // lines pushes the later rows down.
        above = text;
    }
}

void TavikHelpSheetViewController::closeTapped()
{
    dismissViewControllerAnimated(true);
}
