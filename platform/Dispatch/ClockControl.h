#pragma once
// Private to Dispatch: the main loop moves the manual clock while it steps through deadlines.
namespace Clock::detail {

// Manual clock only, main thread only. Never moves time backwards.
void setManualNow(double seconds);

} // namespace Clock::detail
