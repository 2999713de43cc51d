#pragma once
// Where the simulator finds the rest of the build, from its own location (nothing absolute is
// compiled in): tavik-sim lives in <hosts>/sim/, the host apps in <hosts>/bin/, the staged
// device image in <hosts>/device/ and the staged scenarios in <hosts>/scenarios/.
#include <filesystem>

namespace SimPaths {

std::filesystem::path executableFolder();
std::filesystem::path hostBinaries();
std::filesystem::path deviceImage();
std::filesystem::path scenarios();

} // namespace SimPaths
