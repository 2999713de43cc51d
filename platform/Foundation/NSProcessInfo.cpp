/*
 * Keeps the process's arguments and environment behind a mutex. The constructor copies the
 * environment from environ, and the host supplies the arguments and extra entries through the
 * setters. Readers take the same lock and get copies, so a later setter call cannot change what
 * they already hold.
 */
#include <Foundation/NSPathUtilities.h>
#include <Foundation/NSProcessInfo.h>

#include <mutex>
#include <unistd.h>

extern char** environ;

struct NSProcessInfo::State {
    mutable std::mutex lock;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
};

NSProcessInfo::NSProcessInfo()
    : m_state(std::make_shared<State>())
{
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        size_t eq = text.find('=');
        // The first '=' splits the entry, so "A=b=c" gives key "A" and value "b=c". With two equal
        // keys, emplace keeps the first.
        if (eq != std::string_view::npos)
            m_state->environment.emplace(std::string(text.substr(0, eq)), std::string(text.substr(eq + 1)));
    }
}

Ref<NSProcessInfo> NSProcessInfo::processInfo()
{
    // The reference is allocated and never deleted, so the shared object stays usable during
    // static destruction.
    static Ref<NSProcessInfo>* shared = new Ref<NSProcessInfo>(make<NSProcessInfo>());
    return *shared;
}

std::vector<std::string> NSProcessInfo::arguments() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->arguments;
}

std::map<std::string, std::string> NSProcessInfo::environment() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->environment;
}

std::string NSProcessInfo::processName() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->arguments.empty() ? "" : lastPathComponent(m_state->arguments[0]);
}

int NSProcessInfo::processIdentifier() const
{
    return static_cast<int>(::getpid());
}

void NSProcessInfo::setArguments(std::vector<std::string> arguments)
{
    std::lock_guard guard(m_state->lock);
    m_state->arguments = std::move(arguments);
}

void NSProcessInfo::setEnvironmentValue(std::string_view key, std::string value)
{
    std::lock_guard guard(m_state->lock);
    m_state->environment[std::string(key)] = std::move(value);
}
