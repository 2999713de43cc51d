/*
 * Builds two stacked circles and a status word, and keeps them in step with a stored switch. A tap
 * travels from a recogniser to the forwarder and on to the view's action, which writes the new
 * value and then has updatingValue() read it back and animate to it. The store therefore decides
 * what is shown, and the write must come before the update. The view's own steps are sent by
 * selector, so they need the registrations made here.
 */
#include "TVKToggleView.h"

#include <QuorvaneKit/QVColours.h>
#include <QuorvaneKit/QVPrefsManager.h>
#include <QuorvaneKit/QVViewLayout.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UITapGestureRecognizer.h>

namespace {

constexpr const char* switchKey = "toggleTavik";
constexpr const char* domain = "com.quorvane.TavikPrefs";
constexpr UIViewAnimationOptions easeOut = 0x20000;

// The tap recognisers' target: the toggle view is still being built when they are made, so a
// small owned object takes the actions and sends them on to the view through the runtime.
class TVKToggleTapForwarder : public NSObject {
public:
    OBJC_CLASS_WITH_METHODS(TVKToggleTapForwarder, NSObject)
    TVKToggleTapForwarder() = default;
    // The pointer does not own the view; the view owns the forwarder, so a strong reference here
    // would make a cycle.
    explicit TVKToggleTapForwarder(TVKToggleView* owner) : m_owner(owner) { }
    void disableAction() { objc::msgSend<void>(m_owner, "disableAction"); }
    void enableAction() { objc::msgSend<void>(m_owner, "enableAction"); }

private:
    TVKToggleView* m_owner = nullptr;
};

void TVKToggleTapForwarder::objcRegisterMethods(Class cls)
{
    objc::addMember<&TVKToggleTapForwarder::disableAction>(cls, "disableAction");
    objc::addMember<&TVKToggleTapForwarder::enableAction>(cls, "enableAction");
}

} // namespace

// These strings must match the selectors sent by the forwarder and by the view itself. Only
// "animateTouchEvent:" ends in a colon, because it takes an argument.
void TVKToggleView::objcRegisterMethods(Class cls)
{
    objc::addMember<&TVKToggleView::disableAction>(cls, "disableAction");
    objc::addMember<&TVKToggleView::enableAction>(cls, "enableAction");
    objc::addMember<&TVKToggleView::updatingValue>(cls, "updatingValue");
    objc::addMember<&TVKToggleView::invokeHapticFeedback>(cls, "invokeHapticFeedback");
    objc::addMember<&TVKToggleView::animateTouchEvent>(cls, "animateTouchEvent:");
}

bool TVKToggleView::readSwitch()
{
    // The fallback is false, so a switch that was never written shows as "Disabled".
    return QVPrefsManager::sharedInstance()->boolForKey(switchKey, false, domain);
}

TVKToggleView::TVKToggleView(CGRect frame)
    : UIView(frame)
{
    m_isEnabled = readSwitch();

    m_enabledView = makeCircle(true);
    m_enabledIcon = makeIcon(*m_enabledView);
    m_disabledView = makeCircle(false);
    m_disabledIcon = makeIcon(*m_disabledView);

    m_statusLabel = make<UILabel>();
    m_statusLabel->setTextAlignment(NSTextAlignment::center);
    m_statusLabel->setTextColor(UIColor::tertiaryLabelColor());
    m_statusLabel->setFont(UIFont::systemFontOfSize(14, UIFontWeightBold));
    addSubview(m_statusLabel);
    QVViewLayout::x(*m_statusLabel, centerXAnchor());
    QVViewLayout::bottom(*m_statusLabel, bottomAnchor(), 0);

    // The "off" circle is added last and lies on top. UIKit's hit testing skips views with an
    // alpha near 0, so a tap still reaches whichever circle is visible.
    m_enabledView->setAlpha(m_isEnabled ? 1 : 0);
    m_disabledView->setAlpha(m_isEnabled ? 0 : 1);
    m_statusLabel->setText(m_isEnabled ? "Enabled" : "Disabled");

    // A gesture recogniser does not retain its target, so this member is what keeps the forwarder
    // alive.
    m_tapForwarder = make<TVKToggleTapForwarder>(this);
    m_disabledView->addGestureRecognizer(make<UITapGestureRecognizer>(m_tapForwarder, sel_registerName("disableAction")));
    m_enabledView->addGestureRecognizer(make<UITapGestureRecognizer>(m_tapForwarder, sel_registerName("enableAction")));
}

Ref<UIView> TVKToggleView::makeCircle(bool on)
{
    auto circle = make<UIView>();
    const auto& layer = circle->layer();
    // Half of 90 is 45, which turns the square into a circle.
    layer->setCornerRadius(circleSide / 2);
    layer->setShadowOpacity(1.0f);
    layer->setShadowOffset(CGSizeMake(0, 0));
    layer->setShadowRadius(8);
    // Masking would cut off the shadow, which is drawn outside the bounds.
    layer->setMasksToBounds(false);
    layer->setBorderWidth(3);
    addSubview(circle);
    QVViewLayout::size(*circle, CGSizeMake(circleSide, circleSide));
    QVViewLayout::top(*circle, topAnchor(), 0);
    QVViewLayout::x(*circle, centerXAnchor());
    (on ? m_enabledView : m_disabledView) = circle;
    // applyColours() works on the members, so the new circle is stored in its member first. During
    // the first call the other circle is still null and gets skipped.
    applyColours();
    return circle;
}

Ref<UIImageView> TVKToggleView::makeIcon(UIView& circle)
{
    auto icon = make<UIImageView>(UIImage::systemImageNamed("power"));
    icon->setContentMode(UIViewContentMode::scaleAspectFit);
    icon->setTintColor(UIColor::whiteColor());
    circle.addSubview(icon);
    QVViewLayout::size(*icon, CGSizeMake(iconSide, iconSide));
    QVViewLayout::x(*icon, circle.centerXAnchor(), circle.centerYAnchor());
    return icon;
}

void TVKToggleView::applyColours()
{
    // Layer colours are fixed CGColors that do not follow the appearance, so shadow and border are
    // resolved for the current style each time this runs.
    auto style = traitCollection()->resolvedStyle();
    auto paint = [style](const Ref<UIView>& circle, const UIColor& fill, const UIColor& shadow, const UIColor& border) {
        if (!circle)
            return;
        circle->setBackgroundColor(fill);
        circle->layer()->setShadowColor(shadow.resolvedCGColor(style));
        circle->layer()->setBorderColor(border.resolvedCGColor(style));
    };
    paint(m_enabledView, QVColours::enabledColour(), QVColours::enabledShadowColour(), QVColours::enabledBorderColour());
    paint(m_disabledView, QVColours::disabledColour(), QVColours::disabledShadowColour(), QVColours::disabledBorderColour());
}

void TVKToggleView::invokeHapticFeedback()
{
    // Held in a member so that the generator outlives this call; each tap replaces the previous
    // one.
    m_haptic = make<UIImpactFeedbackGenerator>(static_cast<UIImpactFeedbackStyle>(0));
    m_haptic->impactOccurred();
}

// Named after the circle that was tapped, not the result: a tap on the "off" circle stores true.
void TVKToggleView::disableAction()
{
    objc::msgSend<void>(this, "invokeHapticFeedback");
    QVPrefsManager::sharedInstance()->setBool(true, switchKey, domain);
    objc::msgSend<void>(this, "updatingValue");
}

void TVKToggleView::enableAction()
{
    objc::msgSend<void>(this, "invokeHapticFeedback");
    QVPrefsManager::sharedInstance()->setBool(false, switchKey, domain);
    // The circle jumps from 90 to 81 points at once, and updatingValue() then lets it grow back
    // while it fades out.
    m_enabledView->setTransform(CGAffineTransformMakeScale(switchOffScale, switchOffScale));
    objc::msgSend<void>(this, "updatingValue");
}

void TVKToggleView::updatingValue()
{
    m_isEnabled = readSwitch();
    bool on = m_isEnabled;
    UIView::animateWithDuration(fadeDuration, 0, easeOut, [this, on] {
        m_enabledView->setAlpha(on ? 1 : 0);
        m_disabledView->setAlpha(on ? 0 : 1);
    }, nullptr);
    // The word changes immediately. The fade and the growth start together, so the scale settles
    // 0.2 seconds after the alpha.
    m_statusLabel->setText(on ? "Enabled" : "Disabled");
    UIView::animateWithDuration(growDuration, 0, easeOut, [this] {
        m_enabledView->setTransform(CGAffineTransformIdentity);
        m_disabledView->setTransform(CGAffineTransformIdentity);
    }, nullptr);
}

void TVKToggleView::animateTouchEvent(bool)
{
}

void TVKToggleView::traitCollectionDidChange(UITraitCollection* previous)
{
    UIView::traitCollectionDidChange(previous);
    // The layer colours were resolved for the old appearance and have to be set again.
    applyColours();
}

void TVKToggleView::touchesBegan(const UITouchSet& touches, const Ref<UIEvent>& event)
{
    // The base call keeps the touch moving up the responder chain.
    UIView::touchesBegan(touches, event);
    objc::msgSend<void, bool>(this, "animateTouchEvent:", true);
}

void TVKToggleView::touchesEnded(const UITouchSet& touches, const Ref<UIEvent>& event)
{
    UIView::touchesEnded(touches, event);
    objc::msgSend<void, bool>(this, "animateTouchEvent:", false);
}

void TVKToggleView::touchesCancelled(const UITouchSet& touches, const Ref<UIEvent>& event)
{
    UIView::touchesCancelled(touches, event);
    objc::msgSend<void, bool>(this, "animateTouchEvent:", false);
}
