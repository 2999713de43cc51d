/*
 * Lets a sheet be dragged down and dismissed. install attaches one recogniser that serves as its
 * own target and delegate. The start of a touch decides whether the sheet may follow; panned then
 * shifts the sheet's transform with the finger, and on release either asks for the dismissal or
 * eases the sheet back.
 */
#include <UIKit/private/UISheetDismissal.h>

#include <UIKit/UIPanGestureRecognizer.h>
#include <UIKit/UIPresentationController.h>
#include <UIKit/UIScrollView.h>
#include <UIKit/UITouch.h>

namespace {

constexpr double kDismissFraction = 0.25;
constexpr double kDismissVelocity = 1000;

class SheetPanRecognizer : public UIPanGestureRecognizer, public UIGestureRecognizerDelegate {
public:
    OBJC_CLASS_WITH_METHODS(SheetPanRecognizer, UIPanGestureRecognizer)

    SheetPanRecognizer() = default;

    // Lets this pan run alongside a scroll view's own pan inside the sheet; m_follows then settles
    // whether the sheet moves.
    bool gestureRecognizerShouldRecognizeSimultaneouslyWith(UIGestureRecognizer*, UIGestureRecognizer*) override { return true; }

    void touchesBegan(const UITouchSet& touches, const Ref<UIEvent>& event) override
    {
        // Only the first touches decide; a finger added later leaves m_follows as it was.
        if (numberOfTouches() <= static_cast<long>(touches.size()) && !touches.empty()) {
            // Where the drag starts decides whether the sheet may follow it.
            m_follows = true;
            // Climbs from the touched view up to, but not including, the sheet. A scroll view more
            // than half a point past its top keeps the drag: with a minimum of -20, an offset of
            // -19.7 still lets the sheet follow, -19 does not.
            for (UIView* view = touches.front()->view().get(); view && view != viewPointer(); view = view->superviewPointer()) {
                if (auto* scroll = dynamic_cast<UIScrollView*>(view); scroll && scroll->contentOffset().y > scroll->minimumContentOffset().y + 0.5)
                    m_follows = false;
            }
        }
        UIPanGestureRecognizer::touchesBegan(touches, event);
    }

    void panned(const Ref<UIGestureRecognizer>&)
    {
        UIView* sheet = viewPointer();
        if (!sheet || !m_follows)
            return;
        // Upward movement is clamped to zero, so the sheet cannot rise above its resting place.
        double dy = std::max(0.0, translationInView(static_cast<const UIView*>(nullptr)).y);
        switch (state()) {
        case UIGestureRecognizerState::began:
        case UIGestureRecognizerState::changed:
            UIView::performWithoutAnimation([&] { sheet->setTransform(CGAffineTransformMakeTranslation(0, dy)); });
            break;
        case UIGestureRecognizerState::ended: {
            double speed = velocityInView(static_cast<const UIView*>(nullptr)).y;
            // An 800-point sheet needs more than 200 points of travel, or a speed above 1000. When
            // the dismissal call returns false, control falls through to the spring back.
            if ((dy > sheet->bounds().size.height * kDismissFraction || speed > kDismissVelocity) && UIKitSwipeDownTopSheet())
                break;
            springBack(*sheet);
            break;
        }
        case UIGestureRecognizerState::cancelled:
        case UIGestureRecognizerState::failed:
            springBack(*sheet);
            break;
        default:
            break;
        }
    }

private:
    static void springBack(UIView& sheet)
    {
        if (CGAffineTransformIsIdentity(sheet.transform()))
            return;
        UIView::animateWithDuration(0.3, 0, UIViewAnimationOptionCurveEaseOut, [&] { sheet.setTransform(CGAffineTransformIdentity); }, nullptr);
    }

    bool m_follows = true;
};

void SheetPanRecognizer::objcRegisterMethods(Class cls)
{
    objc::addMember<&SheetPanRecognizer::panned>(cls, "_sheetPanned:");
}

} // namespace

namespace UISheetDismissal {

void install(UIView& sheetView)
{
    // A second install on the same sheet adds nothing.
    for (auto& recognizer : sheetView.gestureRecognizers())
        if (dynamic_cast<SheetPanRecognizer*>(recognizer.get()))
            return;
    auto pan = make<SheetPanRecognizer>();
    pan->addTarget(pan, sel_registerName("_sheetPanned:"));
    pan->setDelegate(pan);
    pan->setCancelsTouchesInView(false);
    sheetView.addGestureRecognizer(pan);
}

} // namespace UISheetDismissal
