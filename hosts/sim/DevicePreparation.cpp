#include "DevicePreparation.h"

namespace fs = std::filesystem;

DevicePreparation prepareDevice(const fs::path& image, const fs::path& root)
{
    DevicePreparation result;
    std::error_code ec;
    if (!fs::is_directory(image, ec)) {
        result.error = "the staged device image '" + image.string() + "' is missing (build the project first)";
        return result;
    }
    fs::create_directories(root, ec);
    if (!fs::is_directory(root, ec)) {
        result.error = "cannot create the device root '" + root.string() + "'";
        return result;
    }
    result.wasEmpty = fs::is_empty(root, ec);

    for (auto it = fs::recursive_directory_iterator(image, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        fs::path relative = fs::relative(it->path(), image, ec);
        fs::path target = root / relative;
        if (it->is_directory(ec)) {
            fs::create_directories(target, ec);
            continue;
        }
        if (!it->is_regular_file(ec))
            continue;
        auto stagedTime = fs::last_write_time(it->path(), ec);
        std::error_code missing;
        auto deviceTime = fs::last_write_time(target, missing);
        if (!missing && deviceTime >= stagedTime)
            continue;
        fs::create_directories(target.parent_path(), ec);
        if (!fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec)) {
            result.error = "cannot copy '" + relative.string() + "' onto the device: " + ec.message();
            return result;
        }
        fs::last_write_time(target, stagedTime, ec);
        ++result.filesCopied;
    }
    if (ec) {
        result.error = "cannot read the device image: " + ec.message();
        return result;
    }
    result.ok = true;
    return result;
}

bool wipeDevice(const fs::path& root, std::string* error)
{
    std::error_code ec;
    if (!fs::exists(root, ec))
        return true;
    for (const auto& entry : fs::directory_iterator(root, ec)) {
        fs::remove_all(entry.path(), ec);
        if (ec) {
            if (error)
                *error = "cannot clear '" + entry.path().string() + "': " + ec.message();
            return false;
        }
    }
    return !ec;
}
