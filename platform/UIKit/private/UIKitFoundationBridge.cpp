/*
 * Forwards UIKit's log lines, device events and notifications to Foundation's log, device event
 * log and default notification centre, so that callers need not include those Foundation headers.
 */
#include <UIKit/private/UIKitLog.h>
#include <UIKit/private/UIKitNotifications.h>

#include <Foundation/DeviceLog.h>
#include <Foundation/Log.h>
#include <Foundation/NSNotificationCenter.h>

namespace UIKitPrivate {

void log(const std::string& line)
{
    Log::print(line);
}

void deviceEvent(const std::string& kind, const std::string& detail)
{
    DeviceLog::record(kind, detail);
}

void postNotification(const char* name, NSObject* object)
{
    NSNotificationCenter::defaultCenter()->postNotificationName(name, object);
}

} // namespace UIKitPrivate
