#pragma once
// A fresh folder under the system's temporary folder for a benchmark's device root; the program
// stops when it cannot make one (nothing could be measured).
#include <string>

namespace bench {

std::string makeScratchFolder(const std::string& prefix = "tavik-bench");

} // namespace bench
