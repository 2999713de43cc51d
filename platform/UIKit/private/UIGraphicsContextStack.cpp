// Weak defaults: UIGraphics keeps the real stack (with its image contexts) and its definitions
// replace these at link time.
#include <UIKit/private/UIGraphicsContextStack.h>

#include <vector>

namespace {

std::vector<CGContextRef>& stack()
{
    static std::vector<CGContextRef> contexts;
    return contexts;
}

} // namespace

namespace UIKitPrivate {

__attribute__((weak)) void pushGraphicsContext(const CGContextRef& context)
{
    stack().push_back(context);
}

__attribute__((weak)) void popGraphicsContext()
{
    if (!stack().empty())
        stack().pop_back();
}

__attribute__((weak)) CGContextRef currentGraphicsContext()
{
    return stack().empty() ? nullptr : stack().back();
}

} // namespace UIKitPrivate
