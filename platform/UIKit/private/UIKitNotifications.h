#pragma once
// Posting UIKit's notifications on the default notification centre.
#include <ObjC/NSObject.h>

namespace UIKitPrivate {

void postNotification(const char* name, NSObject* object);

} // namespace UIKitPrivate
