#include "SimPaths.h"

namespace SimPaths {

std::filesystem::path executableFolder()
{
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : self.parent_path();
}

std::filesystem::path hostBinaries()
{
    return executableFolder().parent_path() / "bin";
}

std::filesystem::path deviceImage()
{
    return executableFolder().parent_path() / "device";
}

std::filesystem::path scenarios()
{
    return executableFolder().parent_path() / "scenarios";
}

} // namespace SimPaths
