#pragma once
// UIVisualEffect and UIBlurEffect: what a visual-effect view does to what lies behind it.
//
// A blur effect has a style, in the device's numbering (castable from the stored long): the
// classic extraLight 0, light 1, dark 2, extraDark 3, regular 4, prominent 5, and the materials
// 6…20 (adaptive 6…10, always light 11…15, always dark 16…20). Each style is a blur radius in
// points and a tint laid over the blurred backdrop; the adaptive styles (regular, prominent and
// 6…10) pick their light or dark tint by the view's traits.
#include <ObjC/NSObject.h>
#include <UIKit/UIColor.h>

enum class UIBlurEffectStyle : long {
    extraLight = 0,
    light = 1,
    dark = 2,
    extraDark = 3,
    regular = 4,
    prominent = 5,
    systemUltraThinMaterial = 6,
    systemThinMaterial = 7,
    systemMaterial = 8,
    systemThickMaterial = 9,
    systemChromeMaterial = 10,
    systemUltraThinMaterialLight = 11,
    systemThinMaterialLight = 12,
    systemMaterialLight = 13,
    systemThickMaterialLight = 14,
    systemChromeMaterialLight = 15,
    systemUltraThinMaterialDark = 16,
    systemThinMaterialDark = 17,
    systemMaterialDark = 18,
    systemThickMaterialDark = 19,
    systemChromeMaterialDark = 20,
};

class UIVisualEffect : public NSObject {
public:
    OBJC_CLASS(UIVisualEffect, NSObject)
};

class UIBlurEffect : public UIVisualEffect {
public:
    OBJC_CLASS(UIBlurEffect, UIVisualEffect)

    explicit UIBlurEffect(UIBlurEffectStyle style = UIBlurEffectStyle::regular)
        : m_style(style)
    {
    }
    // A style outside 0…20 reads as regular.
    static Ref<UIBlurEffect> effectWithStyle(UIBlurEffectStyle style);

    UIBlurEffectStyle style() const { return m_style; }
    // Gaussian radius of the backdrop blur, points.
    double blurRadius() const;
    // The tint over the blurred backdrop; dynamic for the adaptive styles.
    UIColor tintColor() const;

private:
    UIBlurEffectStyle m_style;
};
