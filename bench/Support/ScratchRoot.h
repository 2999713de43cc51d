#pragma once
// Fresh folders under the system's temporary folder for a benchmark's device root; the program
// stops when it cannot make one (nothing could be measured).
#include <string>

namespace bench {

std::string makeScratchFolder(const std::string& prefix = "tavik-bench");

// A scratch folder made the device's root for as long as it lives (a copy of `image`, a device
// image folder, when one is given); removed with everything in it at the end. As a fixture's
// first member, it is set before the rest is made and removed after the rest is gone.
class ScratchDevice {
public:
    explicit ScratchDevice(const std::string& prefix = "tavik-bench", const std::string& image = "");
    ~ScratchDevice();
    ScratchDevice(const ScratchDevice&) = delete;
    ScratchDevice& operator=(const ScratchDevice&) = delete;

    const std::string& root() const { return m_root; }
    // An app's bundle folder with the Info.plist of `identifier`, made the main bundle: the
    // process is that app.
    void installApp(const std::string& bundlePath, const std::string& identifier) const;

private:
    std::string m_root;
};

} // namespace bench
