// HUDIndicatorView: construction, the labels, presenting, dismissing and dragging. The size,
// the arrangements and the positions are in HUDIndicatorViewLayout.cpp.
#include <Tavik/indicator/HUDIndicatorView.h>

#include <Tavik/indicator/HUDIndicatorIconAnimatable.h>

#include <Dispatch/DispatchQueue.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIBlurEffect.h>
#include <UIKit/UIFontDescriptor.h>

#include <cmath>
#include <utility>

namespace {

// Both sets begin from the current state, so a dismissal that interrupts the entrance carries on
// from where the indicator is instead of jumping.
constexpr UIViewAnimationOptions enterOptions = UIViewAnimationOptionBeginFromCurrentState | UIViewAnimationOptionCurveEaseOut; // 0x20004
constexpr UIViewAnimationOptions leaveOptions = UIViewAnimationOptionBeginFromCurrentState | UIViewAnimationOptionCurveEaseIn;  // 0x10004

// Semibold system font at the footnote style's size, scaled by the footnote style's metrics.
Ref<UIFont> footnoteFont()
{
    auto descriptor = UIFontDescriptor::preferredFontDescriptorWithTextStyle(UIFontTextStyleFootnote);
    auto font = UIFont::systemFontOfSize(descriptor->pointSize(), UIFontWeightSemibold);
    return UIFontMetrics::metricsForTextStyle(UIFontTextStyleFootnote)->scaledFontForFont(font);
}

Ref<UILabel> makeLabel(const std::string& text, double lineSpacing, double alpha)
{
    auto label = make<UILabel>();
    label->setFont(footnoteFont());
    label->setNumberOfLines(1);
    auto style = make<NSMutableParagraphStyle>();
    style->setLineBreakMode(NSLineBreakMode::byTruncatingTail);
    style->setLineSpacing(lineSpacing);
    label->setAttributedText(make<NSAttributedString>(text, NSAttributes { { NSParagraphStyleAttributeName, Ref<NSParagraphStyle>(style) } }));
    // Alignment and colour come after the attributed text because assigning that text resets the
    // label's style properties from its attributes.
    label->setTextAlignment(NSTextAlignment::center);
    label->setTextColor(UIColor::labelColor().colorWithAlphaComponent(alpha));
    return label;
}

} // namespace

// The drag recogniser's target. The recogniser needs an owned object as its (weak) target and
// the indicator is not owned yet while it is being built, so the indicator owns this small
// forwarder instead; it dies with the indicator, after which the recogniser skips it.
class HUDIndicatorPanTarget : public NSObject {
public:
    OBJC_CLASS_WITH_METHODS(HUDIndicatorPanTarget, NSObject)
    HUDIndicatorPanTarget() = default;
    explicit HUDIndicatorPanTarget(HUDIndicatorView* indicator) : indicator(indicator) { }
    // A raw pointer, since an owning one would form a cycle with the view that owns this target.
    // The view's destructor sets it to null.
    HUDIndicatorView* indicator = nullptr;
};

void HUDIndicatorPanTarget::objcRegisterMethods(Class cls)
{
    // The selector must match the one setGester gives the recogniser. The handler ignores calls
    // that come after the indicator is gone or from another kind of recogniser.
    objc::addMethod(cls, "handlePan:", +[](id self, SEL, Ref<UIGestureRecognizer> recognizer) {
        auto* target = static_cast<HUDIndicatorPanTarget*>(self);
        auto* pan = dynamic_cast<UIPanGestureRecognizer*>(recognizer.get());
        if (target->indicator && pan)
            target->indicator->handlePan(*pan);
    });
}

HUDIndicatorView::HUDIndicatorView(const std::string& title, std::optional<std::string> message, const HUDIndicatorIconPreset& preset)
    : UIView(CGRectZero)
{
    commonInit();
    setShadow();
    setGester();
    layout = make<HUDIndicatorLayout>(preset);
    setTitle(title);
    if (message)
        setMessage(*message);
    setIcon(preset);
}

// The form without an icon: setIcon is not called, so present() finds nothing to animate, and the
// two sizing values are replaced with ones for text alone.
HUDIndicatorView::HUDIndicatorView(const std::string& title, std::optional<std::string> message)
    : UIView(CGRectZero)
{
    commonInit();
    setShadow();
    setGester();
    titleAreaFactor = 1.8;
    minimumAreaWidth = 100;
    layout = HUDIndicatorLayout::message();
    setTitle(title);
    if (message)
        setMessage(*message);
}

HUDIndicatorView::~HUDIndicatorView()
{
    if (m_panTarget)
        m_panTarget->indicator = nullptr;
}

void HUDIndicatorView::commonInit()
{
    // Keeps the superview's margins and the safe area from enlarging this view's own margins,
    // which are meant to come from the layout object.
    setPreservesSuperviewLayoutMargins(false);
    setInsetsLayoutMarginsFromSafeArea(false);
    setBackgroundColor(UIColor::clearColor());
    insertSubview(backgroundView(), 0);
}

const Ref<UIVisualEffectView>& HUDIndicatorView::backgroundView()
{
    // Created on first use, which is commonInit during construction; later calls return the same
    // view.
    if (!m_backgroundView) {
        m_backgroundView = make<UIVisualEffectView>(UIBlurEffect::effectWithStyle(UIBlurEffectStyle::dark));
        m_backgroundView->setUserInteractionEnabled(false);
        m_backgroundView->setAlpha(0.8);
        // Clipping is set on the background's layer rather than the indicator's own, where it
        // would cut off the shadow set in setShadow.
        m_backgroundView->layer()->setMasksToBounds(true);
    }
    return m_backgroundView;
}

void HUDIndicatorView::setShadow()
{
    layer()->setShadowColor(UIColor::blackColor().CGColor());
    layer()->setShadowOpacity(0.22f);
    layer()->setShadowOffset(CGSizeMake(0, 7));
    layer()->setShadowRadius(40);
}

void HUDIndicatorView::setGester()
{
    if (!dismissByDrag) {
        gestureRecognizer = nullptr;
        return;
    }
    m_panTarget = make<HUDIndicatorPanTarget>(this);
    gestureRecognizer = make<UIPanGestureRecognizer>(m_panTarget, sel_registerName("handlePan:"));
    addGestureRecognizer(gestureRecognizer);
}

void HUDIndicatorView::setTitle(const std::string& title)
{
    titleLabel = makeLabel(title, 3, 0.6);
    addSubview(titleLabel);
}

void HUDIndicatorView::setMessage(const std::string& message)
{
    subtitleLabel = makeLabel(message, 2, 0.3);
    addSubview(subtitleLabel);
}

void HUDIndicatorView::setIcon(const HUDIndicatorIconPreset& preset)
{
    iconView = preset.createView();
    addSubview(iconView);
}

// Places the indicator off its final position, animates it in, and starts the dismissal timer when
// the entrance ends. With no window to show it in, it returns before changing anything, so neither
// the haptic nor the completion runs.
void HUDIndicatorView::present(double duration, HUDIndicatorHaptic haptic, Completion completion)
{
    // The chosen window is held weakly; if it was not set or is gone, the key window is used.
    Ref<UIWindow> window = presentWindow.lock();
    if (!window)
        window = UIApplication::sharedApplication()->keyWindow();
    Ref<HUDIndicatorView> self = ref(this);
    if (!window || !self)
        return;

    window->addSubview(self);
    // Clears a request left from an earlier presentation, which would otherwise make the first
    // drag of this one hide the indicator however short it was.
    whenGesterEndShoudHide = false;
    this->completion = std::move(completion);
    // Delayed blocks compare this number to tell whether they are out of date. If presentation 1
    // is being dismissed when the view is presented again, the counter becomes 2, and the old
    // blocks, still holding 1, do nothing.
    unsigned presentation = ++m_presentation;
    m_dismissed = false;

    setHidden(true);
    sizeToFit();
    setNeedsLayout();
    layoutIfNeeded();
    // The untransformed frame's top is the window's top, whatever sizeToFit kept.
    setCenter(CGPointMake(window->bounds().size.width / 2, bounds().size.height / 2));

    // Set outside the animation block so that the entrance has a starting state to move from.
    setTransform(toPresentPosition(Position::hidden));
    setAlpha(presentWithOpacity() ? 0 : 1);
    setHidden(false);

    playFeedback(haptic);

    // A damping ratio of 1 lets the spring settle without overshooting.
    UIView::animateWithDuration(presentAndDismissDuration, 0, 1, 0, enterOptions,
        [this] {
            setTransform(toPresentPosition(Position::visible));
            if (presentWithOpacity())
                setAlpha(1);
        },
        [self, duration, presentation](bool) {
            // The time counts from the end of the entrance, so a duration of 1.5 gives 1.5 seconds
            // at rest. The captured reference keeps the view alive until the timer fires.
            DispatchQueue::main()->asyncAfter(duration, [self, presentation] { self->timedDismissal(presentation); });
        });

    if (dynamic_cast<HUDIndicatorIconAnimatable*>(iconView.get())) {
        Ref<UIView> icon = iconView;
        // The stroke starts a third of the way into the entrance. Layout has already run by then,
        // which matters because the animated icons read their width inside animate().
        DispatchQueue::main()->asyncAfter(presentAndDismissDuration / 3, [self, icon] {
            if (auto* animatable = dynamic_cast<HUDIndicatorIconAnimatable*>(icon.get()))
                animatable->animate();
        });
    }
}

void HUDIndicatorView::timedDismissal(unsigned presentation)
{
    // Already dismissed by a drag or a client, or presented again since: nothing left to do.
    if (presentation != m_presentation || m_dismissed)
        return;
    // An indicator under the finger is not pulled away; the request is recorded and endDrag
    // carries it out on release.
    if (gesterIsDragging)
        whenGesterEndShoudHide = true;
    else
        dismiss();
}

void HUDIndicatorView::dismiss()
{
    Ref<HUDIndicatorView> self = ref(this);
    if (!self)
        return;
    // Set at once rather than when the animation ends, so a timer firing in the meantime does not
    // start a second dismissal.
    m_dismissed = true;
    unsigned presentation = m_presentation;
    UIView::animateWithDuration(presentAndDismissDuration, 0, 1, 0, leaveOptions,
        [this] {
            setTransform(toPresentPosition(Position::hidden));
            if (presentWithOpacity())
                setAlpha(0);
        },
        [self, presentation](bool) {
            // A dismissal overtaken by a new presentation leaves that one alone.
            if (presentation != self->m_presentation)
                return;
            self->removeFromSuperview();
            // The callback is taken out of the member before it is called, so overlapping
            // dismissals run it only once and it may itself present the indicator again with a new
            // completion.
            if (auto done = std::exchange(self->completion, nullptr))
                done();
        });
}

// Turns finger travel into indicator travel. Movement towards the indicator's own edge is followed
// one to one, while movement away from it is reduced to its square root and capped. At the top,
// -40 stays -40 but 100 becomes at most 10; at the bottom the signs are reversed. At the centre
// the square root applies both ways.
CGFloat HUDIndicatorView::resistedOffset(CGFloat y) const
{
    switch (presentSide) {
    case HUDIndicatorPresentSide::top:
        return y <= 0 ? y : std::min<CGFloat>(std::sqrt(y), maxmiumYTranslationByGester);
    case HUDIndicatorPresentSide::center:
        return std::min<CGFloat>(std::copysign(std::sqrt(std::fabs(y)), y), maxmiumYTranslationByGester);
    case HUDIndicatorPresentSide::bottom:
    default:
        return y >= 0 ? y : -std::min<CGFloat>(std::sqrt(std::fabs(y)), maxmiumYTranslationByGester);
    }
}

void HUDIndicatorView::handlePan(UIPanGestureRecognizer& recognizer)
{
    CGFloat y = recognizer.translationInView(this).y;
    switch (recognizer.state()) {
    case UIGestureRecognizerState::began:
    case UIGestureRecognizerState::changed:
        gesterIsDragging = true;
        // The translation is the total since the drag began, so each update starts again from the
        // visible position rather than adding to the last transform.
        setTransform(CGAffineTransformTranslate(toPresentPosition(Position::visible), 0, resistedOffset(y)));
        break;
    case UIGestureRecognizerState::ended:
    // A drag taken away from the finger ends like one that was released, instead of leaving
    // the indicator stuck mid-drag and marked as dragging.
    case UIGestureRecognizerState::cancelled:
    case UIGestureRecognizerState::failed:
        endDrag(y);
        break;
    default:
        break;
    }
}

void HUDIndicatorView::endDrag(CGFloat translation)
{
    gesterIsDragging = false;
    // A timer that fired during the drag will not fire again, so its flag is enough to hide the
    // indicator. Otherwise the raw finger translation decides, not the resisted offset.
    bool hide = whenGesterEndShoudHide || translation < minimumYTranslationForHideByGester;
    // Marked hidden: the timed dismissal, if it is still to come, has nothing left to do.
    if (hide)
        m_dismissed = true;
    Ref<HUDIndicatorView> self = ref(this);
    // Moves the indicator out or back to rest. When hiding, removal from the window and the
    // completion callback are left to dismiss(), called once this animation ends.
    UIView::animateWithDuration(presentAndDismissDuration, 0, 1, 0, leaveOptions,
        [this, hide] { setTransform(toPresentPosition(hide ? Position::hidden : Position::visible)); },
        [self, hide](bool) {
            if (hide && self)
                self->dismiss();
        });
}
