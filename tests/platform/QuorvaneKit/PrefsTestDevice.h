#pragma once
// A fresh, empty device root per test, and raw access to the files on it (as another process
// would see them).
#include <Foundation/Device.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class PrefsTestDevice : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvprefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        ASSERT_TRUE(Device::setRoot(m_root.string()));
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    std::filesystem::path host(const std::string& devicePath) const { return m_root / std::filesystem::path(devicePath).relative_path(); }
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

    std::filesystem::path m_root;
};
