#pragma once
// The round colour swatch the framework's colour rows show: a 26-point circle filled with the
// colour inside a hairline grey rim, drawn at the screen's scale.
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>

#include <optional>
#include <string_view>

namespace QVSwatch {

inline constexpr CGFloat side = 26;

Ref<UIImage> image(const UIColor& colour);
// "RRGGBB" (either case) as an opaque colour; nothing for any other text.
std::optional<UIColor> colourFromHex(std::string_view hex);

} // namespace QVSwatch
