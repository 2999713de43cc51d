#pragma once
// UIAlertAction: one button of an alert controller — a title, a style and a handler.
//
//  - Styles (the device's numbers): default 0, cancel 1 (bold, and placed where the device
//    puts cancel: the left of two side-by-side buttons, the bottom of a column, its own box in
//    an action sheet), destructive 2 (red).
//  - The handler is optional. It runs once, on the main thread, after the alert that showed
//    the action has been dismissed, and gets the action itself.
//  - enabled (true by default): a disabled action's button is greyed and ignores taps, and
//    choosing it by title does nothing. Changing it while shown updates the button.
//
// Main thread only.
#include <ObjC/NSObject.h>

#include <functional>
#include <string>

enum class UIAlertActionStyle : long {
    defaultStyle = 0,
    cancel = 1,
    destructive = 2,
};

class UIAlertAction : public NSObject {
public:
    OBJC_CLASS(UIAlertAction, NSObject)

    using Handler = std::function<void(const Ref<UIAlertAction>&)>;

    UIAlertAction(std::string title, UIAlertActionStyle style, Handler handler);
    // actionWithTitle:style:handler:
    static Ref<UIAlertAction> actionWithTitle(std::string title, UIAlertActionStyle style, Handler handler = nullptr);

    const std::string& title() const { return m_title; }
    UIAlertActionStyle style() const { return m_style; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // Framework: the handler (may be empty), and who shows the action's enabled state.
    const Handler& handler() const { return m_handler; }
    void setEnabledObserver(std::function<void(bool)> observer) { m_enabledObserver = std::move(observer); }

    std::string description() const override;

private:
    std::string m_title;
    UIAlertActionStyle m_style;
    Handler m_handler;
    bool m_enabled = true;
    std::function<void(bool)> m_enabledObserver;
};
