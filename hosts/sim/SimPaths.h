#pragma once
// Where the simulator finds the rest, from its own location (nothing absolute is compiled in).
//   In the build tree: tavik-sim lives in <hosts>/sim/, the host apps in <hosts>/bin/, the
//   staged device image in <hosts>/device/ and the staged scenarios in <hosts>/scenarios/.
//   Installed (cmake --install, the Debian package): tavik-sim in <prefix>/bin/, the host apps
//   in <prefix>/lib/tavik/bin/, the device image and the scenarios in <prefix>/share/tavik/.
// The installed layout is the one used when <prefix>/share/tavik/device exists.
#include <filesystem>

namespace SimPaths {

std::filesystem::path executableFolder();
std::filesystem::path hostBinaries();
// Installed: <prefix>/lib/tavik, the apps' library path (the device's frameworks, found by the
// libraries the substrate loads from the device root). Empty in the build tree.
std::filesystem::path frameworks();
std::filesystem::path deviceImage();
std::filesystem::path scenarios();

} // namespace SimPaths
