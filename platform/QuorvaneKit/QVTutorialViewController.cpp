/*
 * Builds a scrolling page of title, subtitle and illustrated steps, and places it by hand with
 * frames. viewDidLoad creates the views once from the stored texts; viewDidLayoutSubviews then
 * stacks them downwards with a running y and sets the scroll height from where it ends. The icon
 * and label vectors are filled in pairs, so one index reaches both views of a step.
 */
#include <QuorvaneKit/QVTutorialViewController.h>

#include <UIKit/UIButton.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScrollView.h>

#include <algorithm>

namespace {

constexpr CGFloat side = 24;
constexpr CGFloat top = 56;
constexpr CGFloat iconSide = 30;
constexpr CGFloat iconGap = 16;
constexpr CGFloat stepGap = 22;

Ref<UILabel> makeLabel(double size, UIFontWeight weight, UIColor colour)
{
    auto label = make<UILabel>();
    label->setFont(UIFont::systemFontOfSize(size, weight));
    label->setTextColor(colour);
    // Zero lifts the line limit, so long text wraps and sizeThatFits reports the height of all its
    // lines.
    label->setNumberOfLines(0);
    return label;
}

} // namespace

void QVTutorialViewController::objcRegisterMethods(Class cls)
{
    objc::addMember<&QVTutorialViewController::closeTapped>(cls, "closeTapped");
}

QVTutorialViewController::QVTutorialViewController(std::string tweakName, std::string subtitle, std::vector<Ref<QVTutorialData>> tutorialArray)
    : m_tweakName(std::move(tweakName))
    , m_subtitle(std::move(subtitle))
    , m_steps(std::move(tutorialArray))
{
}

void QVTutorialViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::systemBackgroundColor());
    m_scroll = make<UIScrollView>(view()->bounds());
    m_scroll->setAlwaysBounceVertical(true);
    view()->addSubview(m_scroll);

    m_titleLabel = makeLabel(34, UIFontWeightBold, UIColor::labelColor());
    m_titleLabel->setText(m_tweakName);
    m_scroll->addSubview(m_titleLabel);
    m_subtitleLabel = makeLabel(17, UIFontWeightRegular, UIColor::secondaryLabelColor());
    m_subtitleLabel->setText(m_subtitle);
    m_scroll->addSubview(m_subtitleLabel);

    for (const auto& step : m_steps) {
        // Skipped before either vector grows, which keeps icons and labels at equal length; both
        // can then be shorter than m_steps.
        if (!step)
            continue;
        auto icon = make<UIImageView>(UIImage::systemImageNamed(step->icon()));
        icon->setContentMode(UIViewContentMode::scaleAspectFit);
        icon->setTintColor(UIColor::systemBlueColor());
        m_scroll->addSubview(icon);
        m_stepIcons.push_back(icon);
        auto label = makeLabel(16, UIFontWeightRegular, UIColor::labelColor());
        label->setText(step->stepDescription());
        m_scroll->addSubview(label);
        m_stepLabels.push_back(label);
    }

    m_close = UIButton::buttonWithType(UIButtonType::system);
    m_close->setImage(UIImage::systemImageNamed("xmark.circle.fill"), UIControlStateNormal);
    m_close->setTintColor(UIColor::systemGray3Color());
    m_close->addTarget(ref(this), sel_registerName("closeTapped"), UIControlEventTouchUpInside);
    // Added to the page and not to the scroll view, and after it, so the button stays in place
    // above the moving content.
    view()->addSubview(m_close);
}

void QVTutorialViewController::viewDidLayoutSubviews()
{
    UIViewController::viewDidLayoutSubviews();
    CGRect b = view()->bounds();
    m_scroll->setFrame(b);
    m_close->setFrame(CGRectMake(b.size.width - 16 - 30, 16, 30, 30));
    // A view 390 points wide leaves 390 - 48 = 342 for the text. The clamp stops a view narrower
    // than its margins from giving a negative width.
    CGFloat width = std::max<CGFloat>(0, b.size.width - 2 * side);
    // The very tall limit leaves the width as the only real constraint, so the result is the full
    // wrapped height.
    auto height = [](const Ref<UILabel>& label, CGFloat w) { return label->sizeThatFits(CGSizeMake(w, 1e6)).height; };
    CGFloat y = top;
    CGFloat h = height(m_titleLabel, width);
    m_titleLabel->setFrame(CGRectMake(side, y, width, h));
    y += h + 6;
    h = height(m_subtitleLabel, width);
    m_subtitleLabel->setFrame(CGRectMake(side, y, width, h));
    y += h + 32;
    // Step text starts at 24 + 30 + 16 = 70; in a 390-point view it is 390 - 70 - 24 = 296 wide.
    CGFloat textX = side + iconSide + iconGap;
    CGFloat textWidth = std::max<CGFloat>(0, b.size.width - textX - side);
    for (size_t i = 0; i < m_stepLabels.size(); ++i) {
        // A step is at least as tall as its icon: a label 20 high still takes 30, and the next
        // step starts 52 further down.
        h = std::max(iconSide, height(m_stepLabels[i], textWidth));
        m_stepIcons[i]->setFrame(CGRectMake(side, y, iconSide, iconSide));
        m_stepLabels[i]->setFrame(CGRectMake(textX, y, textWidth, h));
        y += h + stepGap;
    }
    m_scroll->setContentSize(CGSizeMake(b.size.width, y + 24));
}

void QVTutorialViewController::closeTapped()
{
    dismissViewControllerAnimated(true);
}
