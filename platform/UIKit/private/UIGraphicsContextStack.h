#pragma once
// The stack of current graphics contexts behind UIGraphicsGetCurrentContext: drawRect:,
// image contexts and image renderers push a context while they draw and pop it after.
// Main thread only.
#include <CoreGraphics/CGContext.h>

namespace UIKitPrivate {

void pushGraphicsContext(const CGContextRef& context);
void popGraphicsContext();
// The top of the stack, or null when nothing draws.
CGContextRef currentGraphicsContext();

} // namespace UIKitPrivate
