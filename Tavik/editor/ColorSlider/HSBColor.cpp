/*
 * Converts to and from the platform colour; alpha is ignored on the way in.
 */
#include <Tavik/editor/ColorSlider/HSBColor.h>

UIColor HSBColor::toUIColor() const
{
    return UIColor::colorWithHue(hue, saturation, brightness, 1);
}

HSBColor HSBColor::fromUIColor(const UIColor& color)
{
    HSBColor result;
    if (!color.getHue(&result.hue, &result.saturation, &result.brightness, nullptr))
        return { 0, 1, 1 };
    return result;
}
