#pragma once
// A fresh device root in a temporary host folder for each test, with no faults on, no process
// arguments and no main bundle, removed afterwards. Also helpers to reach host files directly,
// for checks that must not go through the code under test.
#include <Foundation/Device.h>
#include <Foundation/Faults.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSProcessInfo.h>

#include <algorithm>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TemporaryDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavik-device-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        ASSERT_TRUE(Device::setRoot(m_root));
        Faults::clearAll();
        NSProcessInfo::processInfo()->setArguments({});
        NSBundle::setMainBundlePath("");
    }

    void TearDown() override
    {
        Faults::clearAll();
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    // The host path of a device path, spelled out without the mapping under test.
    std::string host(const std::string& devicePath) const { return m_root + devicePath; }

    void writeHost(const std::string& devicePath, const std::string& contents) const
    {
        std::filesystem::create_directories(std::filesystem::path(host(devicePath)).parent_path());
        std::ofstream(host(devicePath), std::ios::binary) << contents;
    }

    std::string readHost(const std::string& devicePath) const
    {
        std::ifstream in(host(devicePath), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Names in a host folder, for checking that no temporary file was left behind.
    std::vector<std::string> hostEntries(const std::string& deviceFolder) const
    {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(host(deviceFolder)))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string m_root;
};
