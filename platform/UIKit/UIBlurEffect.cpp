/*
 * Maps each blur style to a blur radius and a pair of tints, one for light and one for dark
 * appearance. The effect object stores only its style; the radius and tint are looked up afresh on
 * each request, so the table in lookFor is the one place to change a look.
 */
#include <UIKit/UIBlurEffect.h>

namespace {

// Fixed styles carry the same tint twice, and tintColor relies on that equality to tell them from
// adaptive ones.
struct StyleLook {
    double radius;
    UIColor light; // tint in light appearance
    UIColor dark;  // tint in dark appearance (the same for fixed styles)
};

UIColor white(double w, double a) { return UIColor::colorWithWhite(w, a); }

// Thinner materials blur less and let more of the backdrop's colour through.
StyleLook lookFor(UIBlurEffectStyle style)
{
    const StyleLook ultraThinLight { 12, white(0.96, 0.30), white(0.96, 0.30) };
    const StyleLook thinLight { 16, white(0.96, 0.50), white(0.96, 0.50) };
    const StyleLook materialLight { 20, white(0.96, 0.70), white(0.96, 0.70) };
    const StyleLook thickLight { 24, white(0.96, 0.85), white(0.96, 0.85) };
    const StyleLook chromeLight { 20, white(0.98, 0.75), white(0.98, 0.75) };
    const StyleLook ultraThinDark { 12, white(0.10, 0.35), white(0.10, 0.35) };
    const StyleLook thinDark { 16, white(0.11, 0.55), white(0.11, 0.55) };
    const StyleLook materialDark { 20, white(0.12, 0.72), white(0.12, 0.72) };
    const StyleLook thickDark { 24, white(0.10, 0.88), white(0.10, 0.88) };
    const StyleLook chromeDark { 20, white(0.13, 0.78), white(0.13, 0.78) };
    // The radius comes from the light look alone, so both looks of a pair must share it. The thin
    // pair, for example, has radius 16 in both and yields white 0.96 at alpha 0.50 in light and
    // white 0.11 at alpha 0.55 in dark.
    auto adaptive = [](const StyleLook& light, const StyleLook& dark) { return StyleLook { light.radius, light.light, dark.dark }; };

    switch (style) {
    case UIBlurEffectStyle::extraLight: return { 20, white(0.97, 0.82), white(0.97, 0.82) };
    case UIBlurEffectStyle::light: return { 20, white(0.97, 0.30), white(0.97, 0.30) };
    case UIBlurEffectStyle::dark: return { 20, white(0.11, 0.73), white(0.11, 0.73) };
    case UIBlurEffectStyle::extraDark: return { 20, white(0.08, 0.85), white(0.08, 0.85) };
    case UIBlurEffectStyle::regular: return { 20, white(0.97, 0.55), white(0.11, 0.70) };
    case UIBlurEffectStyle::prominent: return { 20, white(0.97, 0.80), white(0.11, 0.85) };
    case UIBlurEffectStyle::systemUltraThinMaterial: return adaptive(ultraThinLight, ultraThinDark);
    case UIBlurEffectStyle::systemThinMaterial: return adaptive(thinLight, thinDark);
    case UIBlurEffectStyle::systemMaterial: return adaptive(materialLight, materialDark);
    case UIBlurEffectStyle::systemThickMaterial: return adaptive(thickLight, thickDark);
    case UIBlurEffectStyle::systemChromeMaterial: return adaptive(chromeLight, chromeDark);
    case UIBlurEffectStyle::systemUltraThinMaterialLight: return ultraThinLight;
    case UIBlurEffectStyle::systemThinMaterialLight: return thinLight;
    case UIBlurEffectStyle::systemMaterialLight: return materialLight;
    case UIBlurEffectStyle::systemThickMaterialLight: return thickLight;
    case UIBlurEffectStyle::systemChromeMaterialLight: return chromeLight;
    case UIBlurEffectStyle::systemUltraThinMaterialDark: return ultraThinDark;
    case UIBlurEffectStyle::systemThinMaterialDark: return thinDark;
    case UIBlurEffectStyle::systemMaterialDark: return materialDark;
    case UIBlurEffectStyle::systemThickMaterialDark: return thickDark;
    case UIBlurEffectStyle::systemChromeMaterialDark: return chromeDark;
    }
    // Reached only by a value outside the enumeration, which the public constructor does not
    // filter. The look is the same as for regular.
    return { 20, white(0.97, 0.55), white(0.11, 0.70) };
}

} // namespace

Ref<UIBlurEffect> UIBlurEffect::effectWithStyle(UIBlurEffectStyle style)
{
    // The range test works because the styles are numbered without gaps from 0 to 20, so a new
    // style has to extend the range and this upper bound together. A stored value of 21 or -1
    // becomes regular.
    long value = static_cast<long>(style);
    if (value < 0 || value > static_cast<long>(UIBlurEffectStyle::systemChromeMaterialDark))
        style = UIBlurEffectStyle::regular;
    return make<UIBlurEffect>(style);
}

double UIBlurEffect::blurRadius() const
{
    return lookFor(m_style).radius;
}

UIColor UIBlurEffect::tintColor() const
{
    StyleLook look = lookFor(m_style);
    // A fixed style returns a plain colour; only differing tints need a dynamic colour that
    // resolves by appearance.
    return look.light == look.dark ? look.light : UIColor::dynamic(look.light, look.dark);
}
