#pragma once
// A posted notification: a name, the object that posted it (held strongly for the
// notification's life, null when none), and user info as a property-list dictionary (numbers,
// strings, dates, data and nested collections; anything that must travel as an object goes
// in `object`). Immutable.
#include <Foundation/PlistValue.h>
#include <ObjC/NSObject.h>

#include <string>

using NSNotificationName = std::string;

class NSNotification : public NSObject {
public:
    OBJC_CLASS(NSNotification, NSObject)

    NSNotification(NSNotificationName name, Ref<NSObject> object, PlistDictionary userInfo = {});
    // `object` may be null; a non-null one must be owned by a Ref.
    static Ref<NSNotification> notificationWithName(NSNotificationName name, id object, PlistDictionary userInfo = {});

    const NSNotificationName& name() const { return m_name; }
    const Ref<NSObject>& object() const { return m_object; }
    const PlistDictionary& userInfo() const { return m_userInfo; }

private:
    NSNotificationName m_name;
    Ref<NSObject> m_object;
    PlistDictionary m_userInfo;
};
