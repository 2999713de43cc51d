#pragma once
// The framework's toggle colours (the device's UIColor category): the "on" and "off" looks of
// a big power switch - fill, glow (shadow) and rim (border). Each is dynamic, with a light and
// a dark appearance, so a view resolves it by its traits and again when they change.
#include <UIKit/UIColor.h>

namespace QVColours {

UIColor enabledColour();
UIColor enabledShadowColour();
UIColor enabledBorderColour();
UIColor disabledColour();
UIColor disabledShadowColour();
UIColor disabledBorderColour();

} // namespace QVColours
