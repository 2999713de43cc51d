/*
 * Builds a fresh indicator for each call, styles it while it is still off screen and presents it
 * last, because presentation is what lays the pill out.
 */
#include <Tavik/indicator/StatusToast.h>

#include <Tavik/indicator/HUDIndicatorView.h>

#include <Foundation/Log.h>
#include <UIKit/UIImage.h>

void showIndicator(const std::string& title, const std::string& message, const std::string& icon, const UIColor& tint)
{
    Ref<UIImage> image = UIImage::systemImageNamed(icon);
    if (!image)
        Log::print("showIndicator: no system image named " + icon);

    auto indicator = make<HUDIndicatorView>(title, message, HUDIndicatorIconPreset::custom(image));
    indicator->layout->iconSize = CGSizeMake(24, 24);
    indicator->layout->margins.top = 12;
    indicator->dismissByDrag = true;
    indicator->presentSide = HUDIndicatorPresentSide::top;
    if (indicator->titleLabel)
        indicator->titleLabel->setTextColor(UIColor::whiteColor());
    if (indicator->subtitleLabel)
        indicator->subtitleLabel->setTextColor(UIColor::whiteColor());
    if (indicator->iconView)
        indicator->iconView->setTintColor(tint);
    // The local reference ends with this function; once presented, the indicator is kept alive by
    // its window and by the scheduled dismissal.
    indicator->present(1.0, HUDIndicatorHaptic::none, nullptr);
}
