#pragma once
// Private to Dispatch: how the queues and the loop stop on a programming error, and how they
// run a user block (a block that throws is a programming error too).
#include <functional>
#include <string>

namespace Dispatch::detail {

// Writes "Dispatch: <message>" to standard error and aborts.
[[noreturn]] void fatal(const std::string& message);

// Runs `block` (an empty block does nothing). An exception escaping it stops the process with a
// message naming `where` (the queue label or "main loop timer").
void runBlock(const std::function<void()>& block, const std::string& where);

} // namespace Dispatch::detail
