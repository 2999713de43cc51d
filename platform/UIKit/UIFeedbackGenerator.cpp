/*
 * Turns feedback calls into lines of the device log: a call picks a word for its style or type,
 * builds the text and passes it to record, the one place here that reaches the log. Whether
 * prepare was called makes no difference to what is recorded.
 */
#include <UIKit/UIFeedbackGenerator.h>

#include <UIKit/private/UIKitLog.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

const char* nameOf(UIImpactFeedbackStyle style)
{
    switch (style) {
    case UIImpactFeedbackStyle::light: return "light";
    case UIImpactFeedbackStyle::medium: return "medium";
    case UIImpactFeedbackStyle::heavy: return "heavy";
    case UIImpactFeedbackStyle::soft: return "soft";
    case UIImpactFeedbackStyle::rigid: return "rigid";
    }
    // Reached by a value outside the enumerators, such as one cast from a raw integer; impacts
    // then fall back to "medium".
    return nullptr;
}

const char* nameOf(UINotificationFeedbackType type)
{
    switch (type) {
    case UINotificationFeedbackType::success: return "success";
    case UINotificationFeedbackType::warning: return "warning";
    case UINotificationFeedbackType::error: return "error";
    }
    return nullptr;
}

void UIFeedbackGenerator::record(const std::string& detail)
{
    UIKitPrivate::deviceEvent("haptic", detail);
}

void UIImpactFeedbackGenerator::impactOccurred()
{
    const char* name = nameOf(m_style);
    record(std::string("impact ") + (name ? name : "medium"));
}

void UIImpactFeedbackGenerator::impactOccurredWithIntensity(double intensity)
{
    const char* name = nameOf(m_style);
    char value[16];
    // A NaN or infinite intensity counts as full strength, 1.00; 1.7 also gives "1.00" and -2
    // gives "0.00", so the text always fits the buffer.
    std::snprintf(value, sizeof value, "%.2f", std::isfinite(intensity) ? std::clamp(intensity, 0.0, 1.0) : 1.0);
    record(std::string("impact ") + (name ? name : "medium") + " " + value);
}

void UINotificationFeedbackGenerator::notificationOccurred(UINotificationFeedbackType type)
{
    if (const char* name = nameOf(type))
        record(std::string("notification ") + name);
}

void UISelectionFeedbackGenerator::selectionChanged()
{
    record("selection");
}
