/*
 * Keeps the process-wide list of windows and the key window, answers which addresses can be
 * opened, and hands out background task identifiers. Windows report themselves here when shown,
 * made key or destroyed, and the list holds raw pointers, so a window must report its destruction
 * before its memory goes. Opened addresses and background tasks are recorded as device events.
 */
#include <UIKit/UIApplication.h>

#include <Dispatch/MainLoop.h>
#include <Foundation/NSURL.h>
#include <UIKit/UIWindow.h>
#include <UIKit/private/UIKitLog.h>

#include <algorithm>

Ref<UIApplication> UIApplication::sharedApplication()
{
    static Ref<UIApplication> application = make<UIApplication>();
    return application;
}

Ref<UIWindow> UIApplication::keyWindow() const
{
    return ref(m_keyWindow);
}

std::vector<Ref<UIWindow>> UIApplication::windows() const
{
    std::vector<Ref<UIWindow>> result;
    for (auto* window : m_windows) {
        // A window for which no strong reference can be had is left out, so callers get no null
        // entries.
        if (auto strong = ref(window))
            result.push_back(strong);
    }
    return result;
}

void UIApplication::windowBecameVisible(UIWindow* window)
{
    // A window shown twice keeps its first place in the list.
    if (std::find(m_windows.begin(), m_windows.end(), window) == m_windows.end())
        m_windows.push_back(window);
}

void UIApplication::windowBecameKey(UIWindow* window)
{
    windowBecameVisible(window);
    m_keyWindow = window;
}

void UIApplication::windowWillBeDestroyed(UIWindow* window)
{
    m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), window), m_windows.end());
    // When the key window goes, the last remaining window in the list takes over, or null if none
    // is left.
    if (m_keyWindow == window)
        m_keyWindow = m_windows.empty() ? nullptr : m_windows.back();
}

bool UIApplication::canOpenURL(const Ref<NSURL>& url) const
{
    if (!url)
        return false;
    static const char* const schemes[] = { "app-settings", "prefs", "http", "https", "tel", "mailto" };
    for (const char* scheme : schemes) {
        if (url->scheme() == scheme)
            return true;
    }
    return false;
}

void UIApplication::openURL(const Ref<NSURL>& url, const std::map<std::string, std::string>&, OpenCompletion completionHandler)
{
    bool success = canOpenURL(url);
    if (url)
        UIKitPrivate::deviceEvent("open-url", url->absoluteString());
    // Posted to the main loop, so the completion runs after this call has returned. A null address
    // records no event but still completes with false.
    if (completionHandler)
        MainLoop::shared().post([completionHandler = std::move(completionHandler), success] { completionHandler(success); });
}

UIBackgroundTaskIdentifier UIApplication::beginBackgroundTaskWithExpirationHandler(std::function<void()> handler)
{
    UIBackgroundTaskIdentifier identifier = m_nextTask++;
    m_tasks[identifier] = std::move(handler);
    UIKitPrivate::deviceEvent("background-task", "begin " + std::to_string(identifier));
    return identifier;
}

void UIApplication::endBackgroundTask(UIBackgroundTaskIdentifier identifier)
{
    auto it = m_tasks.find(identifier);
    if (it == m_tasks.end())
        return;
    m_tasks.erase(it);
    UIKitPrivate::deviceEvent("background-task", "end " + std::to_string(identifier));
}
