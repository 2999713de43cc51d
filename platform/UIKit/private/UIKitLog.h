#pragma once
// UIKit's own lines: what the device's UIKit prints (warnings about presentations, layout
// conflicts) goes to the process's log sink; device events (opened URLs, background tasks) go
// to the device event log.
#include <string>

namespace UIKitPrivate {

void log(const std::string& line);
void deviceEvent(const std::string& kind, const std::string& detail);

} // namespace UIKitPrivate
