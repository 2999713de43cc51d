/*
 * Stores a title and a number behind plain accessors; the setters only assign, so nothing is
 * notified when either changes.
 */
#pragma once
// The title (and tag) a tab shows for its controller.
#include <ObjC/NSObject.h>

#include <string>

class UITabBarItem : public NSObject {
public:
    OBJC_CLASS(UITabBarItem, NSObject)

    UITabBarItem() = default;
    UITabBarItem(std::string title, long tag)
        : m_title(std::move(title))
        , m_tag(tag)
    {
    }

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    long tag() const { return m_tag; }
    void setTag(long tag) { m_tag = tag; }

private:
    std::string m_title;
    // An item built without a tag reads as 0.
    long m_tag = 0;
};
