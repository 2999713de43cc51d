#include <QuorvaneKit/QVColours.h>

namespace {

UIColor rgb(int red, int green, int blue, double alpha = 1)
{
    return UIColor::colorWithRed(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

} // namespace

namespace QVColours {

// "On": a saturated green fill with a soft green glow and a lighter rim.
UIColor enabledColour() { return UIColor::dynamic(rgb(52, 199, 89), rgb(48, 209, 88)); }
UIColor enabledShadowColour() { return UIColor::dynamic(rgb(52, 199, 89, 0.55), rgb(48, 209, 88, 0.7)); }
UIColor enabledBorderColour() { return UIColor::dynamic(rgb(168, 236, 184), rgb(26, 120, 52)); }

// "Off": a neutral grey that sits on the page, a faint shadow and a rim a step darker.
UIColor disabledColour() { return UIColor::dynamic(rgb(229, 229, 234), rgb(58, 58, 60)); }
UIColor disabledShadowColour() { return UIColor::dynamic(rgb(0, 0, 0, 0.18), rgb(0, 0, 0, 0.6)); }
UIColor disabledBorderColour() { return UIColor::dynamic(rgb(199, 199, 204), rgb(84, 84, 88)); }

} // namespace QVColours
