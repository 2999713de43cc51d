/*
 * Takes a strong reference to a raw sender pointer before building the notification, so the sender
 * lives at least as long as the notification.
 */
#include <Foundation/NSNotification.h>

#include <cstdio>
#include <cstdlib>

NSNotification::NSNotification(NSNotificationName name, Ref<NSObject> object, PlistDictionary userInfo)
    : m_name(std::move(name))
    , m_object(std::move(object))
    , m_userInfo(std::move(userInfo))
{
}

Ref<NSNotification> NSNotification::notificationWithName(NSNotificationName name, id object, PlistDictionary userInfo)
{
    Ref<NSObject> owned = ref(object);
    // A null sender passes; a non-null one that yields no Ref stops the process.
    if (object && !owned) {
        std::fprintf(stderr, "Foundation: a notification's object must be owned by a Ref (posting \"%s\")\n", name.c_str());
        std::abort();
    }
    return make<NSNotification>(std::move(name), std::move(owned), std::move(userInfo));
}
