// Placed emoji and stickers, and what every placed object shares: its four gestures, the
// transparency hit test, dragging with the delete zone, pinching, rotating and the tap pulse.
#include <Tavik/editor/PhotoEditorViewController.h>

#include <Tavik/pickers/PickerCatalogue.h>
#include <Tavik/pickers/TKEmojiViewController.h>
#include <Tavik/pickers/TKStickerViewController.h>

#include <CoreGraphics/CGColor.h>
#include <CoreGraphics/CGContext.h>
#include <UIKit/UIFeedbackGenerator.h>
#include <UIKit/UIPanGestureRecognizer.h>
#include <UIKit/UIPinchGestureRecognizer.h>
#include <UIKit/UIRotationGestureRecognizer.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITapGestureRecognizer.h>
#include <UIKit/UITextView.h>

#include <array>
#include <cstdint>
#include <limits>

namespace {

// Puts the pickers' emoji and stickers on tempImageView as image views and handles the touches of
// placed objects, text views included. Both picker callbacks meet in addImageObject, which ends in
// attachGestures; from then on the recognisers call the four gesture methods. A drag or tap
// arriving on an image view first goes through touchedImageView, since that view may be
// transparent at the touched point, while pinch and rotation act on the recogniser's own view. A
// drag keeps its state in imageViewToPan and lastPanPoint until it ends, is cancelled or fails,
// and both are then emptied.
constexpr CGFloat kObjectSide = 150;
constexpr double kZoneAnimation = 0.3;

void heavyImpact()
{
    make<UIImpactFeedbackGenerator>(UIImpactFeedbackStyle::heavy)->impactOccurred();
}

} // namespace

Ref<PhotoEditorViewController> PhotoEditorViewController::self()
{
    return std::static_pointer_cast<PhotoEditorViewController>(ref(this));
}

void PhotoEditorViewController::emojiButtonTapped()
{
    auto picker = make<TKEmojiViewController>();
    picker->delegate = self();
    presentViewController(picker, true);
}

void PhotoEditorViewController::stickerButtonTapped()
{
    auto picker = make<TKStickerViewController>();
    picker->delegate = self();
    presentViewController(picker, true);
}

// The image is already in the view, so no loader is passed.
void PhotoEditorViewController::didSelectEmoji(const Ref<UIImage>& image)
{
    addImageObject(make<UIImageView>(image), nullptr);
}

// The loader captures name by reference, which holds because addImageObject runs it before
// returning.
void PhotoEditorViewController::didSelectSticker(const std::string& name)
{
    // The same file the picker showed; a name that could leave the stickers folder has none,
    // so the object stays image-less, like one whose file is missing.
    addImageObject(make<UIImageView>(), [&](UIImageView& object) { object.setImage(PickerCatalogue::stickerImage(name)); });
}

void PhotoEditorViewController::addImageObject(const Ref<UIImageView>& object, const std::function<void(UIImageView&)>& loadImage)
{
    // A view that takes no touches also keeps them from its subviews, so the canvas must accept
    // them before an object on it can be dragged.
    tempImageView->setUserInteractionEnabled(true);
    object->setContentMode(UIViewContentMode::scaleAspectFit);
    CGRect frame = object->frame();
    // An image view made from an image starts at that image's size; this gives emoji and stickers
    // the same box.
    frame.size = { kObjectSide, kObjectSide };
    object->setFrame(frame);
    object->setUserInteractionEnabled(true);
    // Centred after the resize, because setting the frame keeps the origin and would shift the
    // middle. With a middle of (195, 422), the 150-point box starts at (120, 347).
    object->setCenter(tempImageView->center());
    if (loadImage)
        loadImage(*object);
    tempImageView->addSubview(object);
    attachGestures(object);
}

// The selectors must match the names given in objcRegisterMethods, colon included, as the compiler
// does not compare them. Pan, pinch and rotation take the editor as delegate, whose answer lets
// them run together, so two fingers can scale and turn an object in one movement.
void PhotoEditorViewController::attachGestures(const Ref<UIView>& object)
{
    object->setUserInteractionEnabled(true);
    auto pan = make<UIPanGestureRecognizer>(self(), sel_registerName("panGesture:"));
    pan->setMinimumNumberOfTouches(1);
    pan->setMaximumNumberOfTouches(1);
    pan->setDelegate(self());
    object->addGestureRecognizer(pan);
    auto pinch = make<UIPinchGestureRecognizer>(self(), sel_registerName("pinchGesture:"));
    pinch->setDelegate(self());
    object->addGestureRecognizer(pinch);
    auto rotation = make<UIRotationGestureRecognizer>(self(), sel_registerName("rotationGesture:"));
    rotation->setDelegate(self());
    object->addGestureRecognizer(rotation);
    object->addGestureRecognizer(make<UITapGestureRecognizer>(self(), sel_registerName("tapGesture:")));
}

std::vector<Ref<UIImageView>> PhotoEditorViewController::subImageViewsWithView(const Ref<UIView>& view)
{
    std::vector<Ref<UIImageView>> images;
    for (const auto& subview : view->subviews())
        if (auto image = std::dynamic_pointer_cast<UIImageView>(subview))
            images.push_back(image);
    return images;
}

// Draws a candidate into a one-pixel bitmap, shifted so that the touched point lands on that
// pixel, then reads its alpha. For a touch at (40, 70) in the candidate, the context moves by
// (-40, -70). Margins left empty by the aspect fit stay at 0, and the search goes on to the object
// behind.
Ref<UIImageView> PhotoEditorViewController::touchedImageView(UIGestureRecognizer& recognizer)
{
    auto candidates = subImageViewsWithView(tempImageView);
    // From the front: where painted parts overlap, the object on top is the one touched.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const Ref<UIImageView>& candidate = *it;
        // Measured in the candidate's own coordinates, where its scale and rotation are already
        // undone; this matches renderInContext, which draws the layer without its transform.
        CGPoint point = recognizer.locationInView(candidate.get());
        std::array<std::uint8_t, 4> pixel {};
        auto context = CGBitmapContextCreate(pixel.data(), 1, 1, 8, 4, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaPremultipliedLast);
        if (!context)
            continue;
        context->translateCTM(-point.x, -point.y);
        candidate->layer()->renderInContext(context);
        // Alpha is the fourth byte of the pixel, and even faint paint counts.
        if (pixel[3] != 0)
            return candidate;
    }
    return nullptr;
}

void PhotoEditorViewController::panGesture(Ref<UIGestureRecognizer> sender)
{
    auto recognizer = cast<UIPanGestureRecognizer>(sender);
    auto object = recognizer ? recognizer->view() : nullptr;
    if (!object)
        return;
    if (std::dynamic_pointer_cast<UIImageView>(object)) {
        // The object is chosen at the first event only, so the drag stays with it when the finger
        // crosses others. If nothing painted lay under that point, imageViewToPan stays null and
        // the rest of the drag moves nothing.
        if (recognizer->state() == UIGestureRecognizerState::began) {
            if (auto touched = touchedImageView(*recognizer))
                imageViewToPan = touched;
        }
        if (imageViewToPan)
            dragOverlay(imageViewToPan, *recognizer);
        return;
    }
    dragOverlay(object, *recognizer);
}

void PhotoEditorViewController::dragOverlay(const Ref<UIView>& object, UIPanGestureRecognizer& recognizer)
{
    topToolbar->setHidden(true);
    bottomToolbar->setHidden(true);
    sidebarView->setHidden(true);
    deleteView->setHidden(false);
    if (auto parent = object->superview())
        parent->bringSubviewToFront(object);

    // The finger is taken in the root view for the comparison with the zone, the movement in
    // tempImageView, whose coordinates the object's centre uses.
    CGPoint finger = recognizer.locationInView(view().get());
    CGPoint moved = recognizer.translationInView(tempImageView.get());
    CGPoint centre = object->center();
    object->setCenter({ centre.x + moved.x, centre.y + moved.y });
    // Zeroed so that the next event reports only the movement since this one; otherwise the
    // distance so far would be added again.
    recognizer.setTranslation(CGPointZero, tempImageView.get());

    CGRect zone = deleteView->frame();
    // A crossing needs a previous point, so the first event of a drag only records one.
    if (lastPanPoint) {
        bool inside = CGRectContainsPoint(zone, finger);
        bool wasInside = CGRectContainsPoint(zone, *lastPanPoint);
        CGPoint onCanvas = recognizer.locationInView(tempImageView.get());
        if (inside && !wasInside) {
            heavyImpact();
            UIView::animateWithDuration(kZoneAnimation, [&] {
                // A quarter of the current size, undone by the factor 4 on leaving: 150 points
                // become 37.5, then 150 again. Scaling works about the centre, so the centre also
                // moves to the finger to keep the small object under it.
                object->setTransform(CGAffineTransformScale(object->transform(), 0.25, 0.25));
                object->setCenter(onCanvas);
            });
            deleteView->showArmedLook();
        } else if (wasInside && !inside) {
            UIView::animateWithDuration(kZoneAnimation, [&] {
                object->setTransform(CGAffineTransformScale(object->transform(), 4, 4));
                object->setCenter(onCanvas);
            });
            deleteView->showIdleLook();
        }
    }
    lastPanPoint = finger;

    auto state = recognizer.state();
    bool ended = state == UIGestureRecognizerState::ended;
    // A cancelled drag closes like an ended one but never deletes.
    if (!ended && state != UIGestureRecognizerState::cancelled && state != UIGestureRecognizerState::failed)
        return;
    imageViewToPan.reset();
    // Emptied so that the next drag is not compared with the place where this one stopped.
    lastPanPoint.reset();
    topToolbar->setHidden(false);
    bottomToolbar->setHidden(false);
    sidebarView->setHidden(false);
    deleteView->setHidden(true);
    if (ended && CGRectContainsPoint(zone, recognizer.locationInView(view().get()))) {
        object->removeFromSuperview();
        make<UINotificationFeedbackGenerator>()->notificationOccurred(UINotificationFeedbackType::success);
    } else if (!CGRectContainsPoint(tempImageView->bounds(), object->center())) {
        // An object whose centre was dropped off the canvas could be out of reach, so it glides
        // back to the middle.
        CGPoint middle = tempImageView->center();
        UIView::animateWithDuration(kZoneAnimation, [&] { object->setCenter(middle); });
    }
    deleteView->showIdleLook();
}

void PhotoEditorViewController::pinchGesture(Ref<UIGestureRecognizer> sender)
{
    auto recognizer = cast<UIPinchGestureRecognizer>(sender);
    auto object = recognizer ? recognizer->view() : nullptr;
    if (!object)
        return;
    if (auto text = std::dynamic_pointer_cast<UITextView>(object)) {
        // Text grows by its font, and its box follows the text.
        text->setFont(text->font()->fontWithSize(text->font()->pointSize() * recognizer->scale()));
        CGFloat width = UIScreen::mainScreen()->bounds().size.width;
        // The bounds are resized, not the frame, because a frame is not meaningful on a rotated
        // view; the centre stays where it is.
        CGRect bounds = text->bounds();
        bounds.size = { text->intrinsicContentSize().width, text->sizeThatFits({ width, std::numeric_limits<CGFloat>::max() }).height };
        text->setBounds(bounds);
        text->setNeedsDisplay();
    } else {
        object->setTransform(CGAffineTransformScale(object->transform(), recognizer->scale(), recognizer->scale()));
    }
    // The scale counts from the start of the gesture, so it goes back to 1 once applied. Fingers
    // spreading to 1.1 and then 1.21 overall give two steps of 1.1, taking 150 points to 165 and
    // 181.5.
    recognizer->setScale(1);
}

void PhotoEditorViewController::rotationGesture(Ref<UIGestureRecognizer> sender)
{
    auto recognizer = cast<UIRotationGestureRecognizer>(sender);
    auto object = recognizer ? recognizer->view() : nullptr;
    if (!object)
        return;
    object->setTransform(CGAffineTransformRotate(object->transform(), recognizer->rotation()));
    // The angle also counts from the start of the gesture; clearing it leaves just the next step
    // to add.
    recognizer->setRotation(0);
}

void PhotoEditorViewController::tapGesture(Ref<UIGestureRecognizer> sender)
{
    auto object = sender ? sender->view() : nullptr;
    if (!object)
        return;
    if (std::dynamic_pointer_cast<UIImageView>(object)) {
        if (auto touched = touchedImageView(*sender))
            scaleEffectWithView(touched);
        return;
    }
    scaleEffectWithView(object);
}

void PhotoEditorViewController::scaleEffectWithView(const Ref<UIView>& object)
{
    if (auto parent = object->superview())
        parent->bringSubviewToFront(object);
    heavyImpact();
    // The completion copies this transform and holds the object, since it runs after the method
    // has returned. Setting the saved value back, rather than dividing by 1.2, leaves no rounding
    // drift.
    CGAffineTransform resting = object->transform();
    UIView::animateWithDuration(0.2, [&] { object->setTransform(CGAffineTransformScale(resting, 1.2, 1.2)); },
        [object, resting](bool) { UIView::animateWithDuration(0.2, [&] { object->setTransform(resting); }); });
}
