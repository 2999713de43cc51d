#pragma once
// UIApplication: the one application object of the process, the end of the responder chain.
//
//  - keyWindow is the window made key last (null before any); windows lists the windows in
//    the order they were first shown or made key (a window leaves the list when destroyed).
//  - openURL:options:completionHandler: records the event "open-url" with the absolute string
//    in the device log (Foundation/DeviceLog.h); the completion runs on the main loop with true when canOpenURL: accepts the
//    address ("app-settings:", "prefs:", http(s), tel, mailto), false otherwise.
//  - Background tasks: identifiers count from 1; begin and end record the event
//    "background-task" with "begin <id>" / "end <id>" in the device log. UIBackgroundTaskInvalid is 0 and
//    ending it (or an unknown id) records nothing.
//
// Main thread only.
#include <UIKit/UIResponder.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

class NSURL;
class UIWindow;

enum class UIApplicationState : long { active = 0, inactive = 1, background = 2 };

enum class UIInterfaceOrientation : long {
    unknown = 0,
    portrait = 1,
    portraitUpsideDown = 2,
    landscapeLeft = 4,
    landscapeRight = 3,
};

using UIBackgroundTaskIdentifier = unsigned long;
inline constexpr UIBackgroundTaskIdentifier UIBackgroundTaskInvalid = 0;

// The settings address of the app ("app-settings:").
inline constexpr const char* UIApplicationOpenSettingsURLString = "app-settings:";

class UIApplication : public UIResponder {
public:
    OBJC_CLASS(UIApplication, UIResponder)

    static Ref<UIApplication> sharedApplication();

    Ref<UIWindow> keyWindow() const;
    std::vector<Ref<UIWindow>> windows() const;
    UIInterfaceOrientation statusBarOrientation() const { return UIInterfaceOrientation::portrait; }
    UIApplicationState applicationState() const { return m_state; }
    void setApplicationState(UIApplicationState state) { m_state = state; }

    bool canOpenURL(const Ref<NSURL>& url) const;
    using OpenCompletion = std::function<void(bool success)>;
    void openURL(const Ref<NSURL>& url, const std::map<std::string, std::string>& options = {},
        OpenCompletion completionHandler = nullptr);

    UIBackgroundTaskIdentifier beginBackgroundTaskWithExpirationHandler(std::function<void()> handler);
    void endBackgroundTask(UIBackgroundTaskIdentifier identifier);

    // Framework internals, called by UIWindow.
    void windowBecameKey(UIWindow* window);
    void windowBecameVisible(UIWindow* window);
    void windowWillBeDestroyed(UIWindow* window);
    // Every window still alive, in list order (raw borrows for the framework).
    const std::vector<UIWindow*>& windowPointers() const { return m_windows; }
    UIWindow* keyWindowPointer() const { return m_keyWindow; }

private:
    std::vector<UIWindow*> m_windows;
    UIWindow* m_keyWindow = nullptr;
    UIApplicationState m_state = UIApplicationState::active;
    UIBackgroundTaskIdentifier m_nextTask = 1;
    std::map<UIBackgroundTaskIdentifier, std::function<void()>> m_tasks;
};
