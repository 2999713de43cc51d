#pragma once
// A fresh, empty device root per test (TemporaryDevice), and raw access to the files on it (as
// another process would see them).
#include <support/TemporaryDevice.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class PrefsTestDevice : public TemporaryDevice {
protected:
    std::filesystem::path domainFile(const std::string& domain) const
    {
        return host("/var/mobile/Library/Preferences/" + domain + ".plist");
    }
    void writeRaw(const std::filesystem::path& path, const std::string& bytes) const
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string readRaw(const std::filesystem::path& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), {} };
    }
};
