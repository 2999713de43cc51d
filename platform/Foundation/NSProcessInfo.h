#pragma once
// The running process as the device describes it. The host sets the arguments at process start
// (arguments[0] is the executable's device path, e.g.
// "/Applications/MobileSlideshow.app/MobileSlideshow"); until then they are empty.
// The environment is the host process's, captured at first use; the host may add entries.
// Thread-safe; each accessor returns a copy.
#include <ObjC/NSObject.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

class NSProcessInfo : public NSObject {
public:
    OBJC_CLASS(NSProcessInfo, NSObject)

    static Ref<NSProcessInfo> processInfo();

    std::vector<std::string> arguments() const;
    std::map<std::string, std::string> environment() const;
    // The last component of arguments[0]; empty before the host set the arguments.
    std::string processName() const;
    int processIdentifier() const;

    // Host side, at process start.
    void setArguments(std::vector<std::string> arguments);
    void setEnvironmentValue(std::string_view key, std::string value);

    NSProcessInfo();

private:
    struct State;
    std::shared_ptr<State> m_state;
};
