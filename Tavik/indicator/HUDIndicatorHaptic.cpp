/*
 * Maps the indicator's haptic kinds to UIKit's notification feedback and fires it.
 */
#include <Tavik/indicator/HUDIndicatorHaptic.h>

#include <UIKit/UIFeedbackGenerator.h>

void playFeedback(HUDIndicatorHaptic haptic)
{
    UINotificationFeedbackType type;
    switch (haptic) {
    case HUDIndicatorHaptic::success:
        type = UINotificationFeedbackType::success;
        break;
    case HUDIndicatorHaptic::warning:
        type = UINotificationFeedbackType::warning;
        break;
    case HUDIndicatorHaptic::error:
        type = UINotificationFeedbackType::error;
        break;
    case HUDIndicatorHaptic::none:
    // Returning here for none and for unknown values means type is assigned whenever the generator
    // below is reached.
    default:
        return;
    }
    make<UINotificationFeedbackGenerator>()->notificationOccurred(type);
}
