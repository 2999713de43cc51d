#pragma once
// QVTutorialData: one step of a tutorial page: its text and the system symbol shown beside it.
#include <ObjC/NSObject.h>

#include <string>

class QVTutorialData : public NSObject {
public:
    OBJC_CLASS(QVTutorialData, NSObject)

    QVTutorialData() = default;
    QVTutorialData(std::string description, std::string icon) // initWithDescription:icon:
        : m_description(std::move(description))
        , m_icon(std::move(icon))
    {
    }

    const std::string& stepDescription() const { return m_description; }
    const std::string& icon() const { return m_icon; }

private:
    std::string m_description;
    std::string m_icon;
};
