/*
 * Draws the round swatch image and turns six-digit hex text into a colour; the two functions share
 * no state.
 */
#include <QuorvaneKit/QVSwatch.h>

#include <QuorvaneKit/QVPreferenceRows.h>
#include <UIKit/UIGraphicsImageRenderer.h>

#include <string>

namespace QVSwatch {

Ref<UIImage> image(const UIColor& colour)
{
    UIGraphicsImageRenderer renderer(CGSizeMake(side, side));
    return renderer.imageWithActions([&](UIGraphicsImageRendererContext& context) {
        const auto& cg = context.CGContext();
        // A stroke straddles its path by half its width. With side 26 the circle runs from 1 to
        // 25, so the rim reaches 0.5 and 25.5 and is not clipped.
        CGRect circle = CGRectMake(1, 1, side - 2, side - 2);
        CGContextSetFillColorWithColor(cg, colour.CGColor());
        CGContextFillEllipseInRect(cg, circle);
        CGContextSetStrokeColorWithColor(cg, UIColor::systemGray3Color().CGColor());
        CGContextSetLineWidth(cg, 1);
        CGContextStrokeEllipseInRect(cg, circle);
    });
}

std::optional<UIColor> colourFromHex(std::string_view hex)
{
    if (!QVPreferenceRows::isHexColour(hex))
        return std::nullopt;
    // Relies on the check above for the digits: "FF8000" gives 1.0, about 0.502 and 0.
    auto channel = [&](size_t at) { return std::stoi(std::string(hex.substr(at, 2)), nullptr, 16) / 255.0; };
    return UIColor::colorWithRed(channel(0), channel(2), channel(4), 1);
}

} // namespace QVSwatch
