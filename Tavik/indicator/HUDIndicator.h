#pragma once
// One-call presentation of a status indicator: build it, set the side, present it for
// HUDIndicatorConfiguration::duration() seconds (1.5 s by default) in the key window.
//
// Main thread only.
#include <Tavik/indicator/HUDIndicatorView.h>

#include <optional>
#include <string>

namespace HUDIndicator {

// With the preset's icon and the given haptic.
void present(const std::string& title, std::optional<std::string> message, const HUDIndicatorIconPreset& preset,
    HUDIndicatorHaptic haptic, HUDIndicatorPresentSide from = HUDIndicatorPresentSide::top,
    HUDIndicatorView::Completion completion = nullptr);
// With the preset's icon and the preset's haptic (getHaptic()).
void present(const std::string& title, std::optional<std::string> message, const HUDIndicatorIconPreset& preset,
    HUDIndicatorPresentSide from = HUDIndicatorPresentSide::top, HUDIndicatorView::Completion completion = nullptr);
// Texts only.
void present(const std::string& title, std::optional<std::string> message, HUDIndicatorHaptic haptic,
    HUDIndicatorPresentSide from = HUDIndicatorPresentSide::top, HUDIndicatorView::Completion completion = nullptr);

} // namespace HUDIndicator
