/*
 * Turns one call into a visible indicator: each overload builds a fresh view and passes it to a
 * shared helper, which sets the side and starts the presentation. The caller keeps no reference,
 * as the presentation itself holds the view until it has left the screen.
 */
#include <Tavik/indicator/HUDIndicator.h>

#include <Tavik/indicator/HUDIndicatorConfiguration.h>

namespace HUDIndicator {

namespace {

void show(const Ref<HUDIndicatorView>& indicator, HUDIndicatorPresentSide side, HUDIndicatorHaptic haptic, HUDIndicatorView::Completion completion)
{
    // The side must be set before present(), which computes the starting position from it straight
    // away.
    indicator->presentSide = side;
    indicator->present(HUDIndicatorConfiguration::duration(), haptic, std::move(completion));
}

} // namespace

void present(const std::string& title, std::optional<std::string> message, const HUDIndicatorIconPreset& preset,
    HUDIndicatorHaptic haptic, HUDIndicatorPresentSide from, HUDIndicatorView::Completion completion)
{
    show(make<HUDIndicatorView>(title, std::move(message), preset), from, haptic, std::move(completion));
}

void present(const std::string& title, std::optional<std::string> message, const HUDIndicatorIconPreset& preset,
    HUDIndicatorPresentSide from, HUDIndicatorView::Completion completion)
{
    show(make<HUDIndicatorView>(title, std::move(message), preset), from, preset.getHaptic(), std::move(completion));
}

void present(const std::string& title, std::optional<std::string> message, HUDIndicatorHaptic haptic,
    HUDIndicatorPresentSide from, HUDIndicatorView::Completion completion)
{
    // No preset means no icon view, so the haptic has to come from the caller.
    show(make<HUDIndicatorView>(title, std::move(message)), from, haptic, std::move(completion));
}

} // namespace HUDIndicator
