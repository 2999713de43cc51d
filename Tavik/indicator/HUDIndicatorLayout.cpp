/*
 * Picks the starting icon size and margins for a preset, overriding the member defaults only where
 * the kind needs it.
 */
#include <Tavik/indicator/HUDIndicatorLayout.h>

HUDIndicatorLayout::HUDIndicatorLayout(const HUDIndicatorIconPreset& preset)
{
    switch (preset.kind()) {
    case HUDIndicatorIconPreset::Kind::done:
        iconSize = { 24, 24 };
        break;
    case HUDIndicatorIconPreset::Kind::error:
        iconSize = { 14, 14 };
        // The wider margins offset the smaller icon: 19 + 14 + 19 = 52 points, close to the 15 +
        // 24 + 15 = 54 of the done icon.
        margins.left = 19;
        margins.right = 19;
        break;
    case HUDIndicatorIconPreset::Kind::custom:
        break;
    }
}
