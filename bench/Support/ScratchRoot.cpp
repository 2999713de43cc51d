/*
 * Makes a uniquely named temporary folder, optionally fills it from an image folder, then installs
 * it as the device root. A failed mkdtemp or setRoot aborts the process, so a constructed
 * ScratchDevice has its root set.
 */
#include "ScratchRoot.h"

#include <Foundation/Device.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/PropertyListFiles.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace bench {

std::string makeScratchFolder(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp overwrites the six X's in place, so pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data())) {
        std::perror("cannot make a scratch folder");
        std::abort();
    }
    return pattern;
}

ScratchDevice::ScratchDevice(const std::string& prefix, const std::string& image)
    : m_root(makeScratchFolder(prefix))
{
    // Copied before setRoot, so the root is already populated when it takes effect.
    if (!image.empty())
        std::filesystem::copy(image, m_root, std::filesystem::copy_options::recursive);
    if (!Device::setRoot(m_root)) {
        std::fprintf(stderr, "cannot use %s as the device root\n", m_root.c_str());
        std::abort();
    }
}

void ScratchDevice::installApp(const std::string& bundlePath, const std::string& identifier) const
{
    NSFileManager::defaultManager()->createDirectoryAtPath(bundlePath, true, nullptr, nullptr);
    // The plist is written before the folder becomes the main bundle.
    PlistFile::write(PlistDictionary { { "CFBundleIdentifier", PlistValue(identifier) } }, bundlePath + "/Info.plist", true, nullptr);
    NSBundle::setMainBundlePath(bundlePath);
}

ScratchDevice::~ScratchDevice()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

} // namespace bench
