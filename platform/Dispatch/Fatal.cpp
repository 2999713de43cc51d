/*
 * Prints and aborts on a programming error; an exception escaping a block is turned into that same
 * stop.
 */
#include "Fatal.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace Dispatch::detail {

void fatal(const std::string& message)
{
    std::fprintf(stderr, "Dispatch: %s\n", message.c_str());
    // abort() need not flush open streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

void runBlock(const std::function<void()>& block, const std::string& where)
{
    if (!block)
        return;
    try {
        block();
    } catch (const std::exception& error) {
        fatal("a block on " + where + " threw: " + error.what());
    } catch (...) {
        fatal("a block on " + where + " threw a non-standard exception");
    }
}

} // namespace Dispatch::detail
