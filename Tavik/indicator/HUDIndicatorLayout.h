#pragma once
// The icon size and margins of an indicator, in points. A shared, mutable object: the
// indicator holds one and clients may change it between construction and presentation
// (the status toast sets a 24 × 24 icon and a top margin of 12). The margins become the
// indicator's layout margins.
//
// Defaults: icon 28 × 28, margins top 8, left 15, bottom 8, right 15. For a preset: done has a
// 24 × 24 icon; error a 14 × 14 icon with left and right margins 19; custom the defaults.
#include <Tavik/indicator/HUDIndicatorIconPreset.h>

#include <CoreGraphics/CGGeometry.h>
#include <ObjC/NSObject.h>
#include <UIKit/UIGeometry.h>

class HUDIndicatorLayout : public NSObject {
public:
    OBJC_CLASS(HUDIndicatorLayout, NSObject)

    HUDIndicatorLayout() = default;
    HUDIndicatorLayout(CGSize iconSize, UIEdgeInsets margins)
        : iconSize(iconSize)
        , margins(margins)
    {
    }
    // HUDIndicatorLayout(for:)
    explicit HUDIndicatorLayout(const HUDIndicatorIconPreset& preset);

    // For indicators without an icon: the defaults.
    static Ref<HUDIndicatorLayout> message() { return make<HUDIndicatorLayout>(); }

    CGSize iconSize { 28, 28 };
    UIEdgeInsets margins { 8, 15, 8, 15 };
};
