#pragma once
// Haptic feedback generators. The phone's taptic engine is the device log here: each feedback
// records one event of kind "haptic" ("impact heavy", "notification success", "selection"),
// which tests, scenarios and the window read. prepare() only readies the engine and records
// nothing.
//
// Main thread only.
#include <ObjC/NSObject.h>

enum class UIImpactFeedbackStyle : long { light = 0, medium = 1, heavy = 2, soft = 3, rigid = 4 };
enum class UINotificationFeedbackType : long { success = 0, warning = 1, error = 2 };

class UIFeedbackGenerator : public NSObject {
public:
    OBJC_CLASS(UIFeedbackGenerator, NSObject)

    void prepare() { m_prepared = true; }
    bool isPrepared() const { return m_prepared; }

protected:
    void record(const std::string& detail);

private:
    bool m_prepared = false;
};

class UIImpactFeedbackGenerator : public UIFeedbackGenerator {
public:
    OBJC_CLASS(UIImpactFeedbackGenerator, UIFeedbackGenerator)

    explicit UIImpactFeedbackGenerator(UIImpactFeedbackStyle style = UIImpactFeedbackStyle::medium)
        : m_style(style)
    {
    }

    UIImpactFeedbackStyle style() const { return m_style; }
    // "impact <style>".
    void impactOccurred();
    // "impact <style> <intensity>", intensity clamped to 0...1 with two decimals.
    void impactOccurredWithIntensity(double intensity);

private:
    UIImpactFeedbackStyle m_style;
};

class UINotificationFeedbackGenerator : public UIFeedbackGenerator {
public:
    OBJC_CLASS(UINotificationFeedbackGenerator, UIFeedbackGenerator)

    // "notification <type>"; a type outside 0...2 records nothing.
    void notificationOccurred(UINotificationFeedbackType type);
};

class UISelectionFeedbackGenerator : public UIFeedbackGenerator {
public:
    OBJC_CLASS(UISelectionFeedbackGenerator, UIFeedbackGenerator)

    // "selection".
    void selectionChanged();
};

const char* nameOf(UIImpactFeedbackStyle style);
const char* nameOf(UINotificationFeedbackType type);
