/*
 * Derives the simulator's folders from where its own executable lies. Each call looks again for
 * the installed layout through installedShare and falls back to the build tree's when that returns
 * an empty path.
 */
#include "SimPaths.h"

namespace SimPaths {

namespace {

// <prefix>/share/tavik when tavik-sim runs installed, else nothing.
std::filesystem::path installedShare()
{
    // With the executable at /usr/bin/tavik-sim, the parent of its folder is /usr and the result
    // /usr/share/tavik. A failed lookup counts as not installed, since the error code keeps
    // is_directory from throwing.
    auto share = executableFolder().parent_path() / "share" / "tavik";
    std::error_code ec;
    return std::filesystem::is_directory(share / "device", ec) ? share : std::filesystem::path();
}

} // namespace

std::filesystem::path executableFolder()
{
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : self.parent_path();
}

std::filesystem::path hostBinaries()
{
    if (!installedShare().empty())
        return executableFolder().parent_path() / "lib" / "tavik" / "bin";
    return executableFolder().parent_path() / "bin";
}

std::filesystem::path frameworks()
{
    if (!installedShare().empty())
        return executableFolder().parent_path() / "lib" / "tavik";
    return {};
}

std::filesystem::path deviceImage()
{
    if (auto share = installedShare(); !share.empty())
        return share / "device";
    return executableFolder().parent_path() / "device";
}

std::filesystem::path scenarios()
{
    if (auto share = installedShare(); !share.empty())
        return share / "scenarios";
    return executableFolder().parent_path() / "scenarios";
}

} // namespace SimPaths
