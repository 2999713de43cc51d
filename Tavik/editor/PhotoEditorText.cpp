// Text objects: added by the text button, lifted and straightened to (W / 2, 100) in the
// editing font while they are edited, and flown back with their transform and font after.
#include <Tavik/editor/PhotoEditorViewController.h>

#include <UIKit/UIScreen.h>
#include <UIKit/UITextView.h>

#include <cmath>
#include <limits>

namespace {

// Creates text views on tempImageView and moves them between their placed and their editing state.
// A new text starts editing at once, so it passes through textViewDidBeginEditing like one tapped
// later. That method fills the lastTextView fields and textViewDidEndEditing reads them back, so
// they describe one text at a time.
constexpr const char* kTextFont = "Helvetica";
constexpr CGFloat kTextSize = 40;
constexpr CGFloat kEditingTop = 100;

CGFloat screenWidth() { return UIScreen::mainScreen()->bounds().size.width; }

} // namespace

void PhotoEditorViewController::textButtonTapped()
{
    CGFloat y = tempImageView->center().y;
    auto text = make<UITextView>(CGRectMake(0, y, screenWidth(), 30));
    text->setTextAlignment(NSTextAlignment::center);
    text->setFont(UIFont::fontWithName(kTextFont, kTextSize));
    text->setTextColor(textColor);
    text->layer()->setShadowColor(CGColorGetConstantBlack());
    text->layer()->setShadowOffset({ 1, 0 });
    text->layer()->setShadowOpacity(0.2f);
    text->layer()->setShadowRadius(1);
    text->layer()->setBackgroundColor(CGColor {});
    text->setAutocorrectionType(UITextAutocorrectionType::no);
    text->setScrollEnabled(false);
    text->setDelegate(self());
    tempImageView->addSubview(text);
    attachGestures(text);
    // Comes last, because the delegate must be set and the view placed before editing begins.
    text->becomeFirstResponder();
}

void PhotoEditorViewController::textViewDidBeginEditing(UITextView* text)
{
    // Saved before the steps below overwrite them. A text pinched to 60 points is edited at 40 and
    // gets its 60 back afterwards.
    lastTextViewTransform = text->transform();
    lastTextViewTransCenter = text->center();
    lastTextViewFont = text->font();
    activeTextView = cast<UITextView>(ref(text));
    if (auto parent = text->superview())
        parent->bringSubviewToFront(ref(text));
    text->setFont(UIFont::fontWithName(kTextFont, kTextSize));
    UIView::animateWithDuration(0.3, [&] {
        text->setTransform(CGAffineTransformIdentity);
        text->setCenter({ screenWidth() * 0.5, kEditingTop });
    });
}

void PhotoEditorViewController::textViewDidChange(UITextView* text)
{
    CGAffineTransform t = text->transform();
    // A frame is unreliable under rotation, so the height follows the text only at angle 0, which
    // the identity transform gives during editing.
    if (std::atan2(t.b, t.a) != 0)
        return;
    CGRect frame = text->frame();
    frame.size.height = text->sizeThatFits({ frame.size.width, std::numeric_limits<CGFloat>::max() }).height;
    text->setFrame(frame);
}

void PhotoEditorViewController::textViewDidEndEditing(UITextView* text)
{
    if (!lastTextViewTransform || !lastTextViewTransCenter)
        return;
    if (!lastTextViewFont)
        return;
    // With no active text, the slider stops recolouring this one.
    activeTextView.reset();
    text->setFont(lastTextViewFont);
    CGAffineTransform transform = *lastTextViewTransform;
    CGPoint centre = *lastTextViewTransCenter;
    UIView::animateWithDuration(0.3, [&] {
        text->setTransform(transform);
        text->setCenter(centre);
    });
}
