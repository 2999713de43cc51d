#pragma once
// A fresh device for each test: an empty root, no faults, and helpers to place files on it
// and look into its photo library.
#include "MovieFixture.h"

#include <Foundation/PrivacyStore.h>

#include <Dispatch/Testing.h>
#include <Foundation/Device.h>
#include <Foundation/Faults.h>
#include <Foundation/NSURL.h>

#include <support/Outcome.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace fixtures {

class DeviceTest : public testing::Test {
public:
    void SetUp() override { freshDevice(); }
    // Starts over on an empty device root with no faults.
    void freshDevice()
    {
        Dispatch::runUntilIdle();
        m_root = std::make_unique<TemporaryFolder>();
        ASSERT_TRUE(Device::setRoot(m_root->path().string()));
        Faults::clearAll();
    }
    void TearDown() override
    {
        // Let callbacks of this test finish before its device goes away.
        Dispatch::runUntilIdle();
        Faults::clearAll();
    }

    std::filesystem::path host(const std::string& devicePath) const
    {
        return m_root->path() / std::filesystem::path(devicePath).relative_path();
    }

    // Writes `bytes` at a device path and hands back its file URL.
    Ref<NSURL> place(const std::string& devicePath, const Bytes& bytes)
    {
        writeFile(host(devicePath), bytes);
        return NSURL::fileURLWithPath(devicePath);
    }

    void allowPhotos(PrivacyStore::Status status = PrivacyStore::Status::authorized)
    {
        ASSERT_TRUE(PrivacyStore::setStatus("photos", status));
    }

    // The names in the library's media folder, temporary files included.
    std::vector<std::string> mediaFolder() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(host("/var/mobile/Media/DCIM/100APPLE"), ec))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::unique_ptr<TemporaryFolder> m_root;
};

using ::Outcome;

} // namespace fixtures
