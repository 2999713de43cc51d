/*
 * Keeps category, mode, options and the active flag behind one mutex; the getters lock it briefly
 * and return copies. Setters change the state inside a short locked block and write to the device
 * log after releasing it. The mutex is not recursive, so no method may call a getter while holding
 * it.
 */
#include <AVFoundation/AVAudioSession.h>

#include <Foundation/DeviceLog.h>
#include <Foundation/Faults.h>

#include <cctype>
#include <cstdio>

// Drops the prefix and lowers the first letter: "AVAudioSessionModeVideoRecording" becomes
// "videoRecording". A name without the prefix, or equal to it, comes back unchanged, so rest is
// never empty when its first letter is read.
std::string shortAudioSessionName(const std::string& name, const char* prefix)
{
    const std::string p(prefix);
    if (name.compare(0, p.size(), p) != 0 || name.size() == p.size())
        return name;
    std::string rest = name.substr(p.size());
    rest[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])));
    return rest;
}

AVAudioSession::AVAudioSession()
    : m_category(AVAudioSessionCategorySoloAmbient)
    , m_mode(AVAudioSessionModeDefault)
{
}

Ref<AVAudioSession> AVAudioSession::sharedInstance()
{
    // Built on the first call; C++ makes this initialisation thread-safe.
    static const Ref<AVAudioSession> session = make<AVAudioSession>();
    return session;
}

AVAudioSessionCategory AVAudioSession::category() const
{
    std::lock_guard guard(m_lock);
    return m_category;
}

AVAudioSessionMode AVAudioSession::mode() const
{
    std::lock_guard guard(m_lock);
    return m_mode;
}

AVAudioSessionCategoryOptions AVAudioSession::categoryOptions() const
{
    std::lock_guard guard(m_lock);
    return m_options;
}

bool AVAudioSession::setCategory(const AVAudioSessionCategory& category, const AVAudioSessionMode& mode,
    AVAudioSessionCategoryOptions options, Ref<NSError>* error)
{
    // Tested before any member is touched, so a failure leaves the previous settings whole.
    if (Faults::isOn(Fault::audioCategory)) {
        PlistDictionary info;
        info[NSLocalizedDescriptionKey] = std::string("The operation couldn't be completed. (OSStatus error 561017449.)");
        setError(error, make<NSError>(NSOSStatusErrorDomain, AVAudioSessionErrorCodeCannotInterruptOthers, std::move(info)));
        return false;
    }
    {
        std::lock_guard guard(m_lock);
        m_category = category;
        m_mode = mode;
        m_options = options;
    }
    char detail[256];
    // Formats the arguments, not the members, so no lock is needed. Options 0x1, 0x4, 0x20 and
    // 0x40 together print as 0x65; text beyond 255 characters is cut.
    std::snprintf(detail, sizeof detail, "category %s mode %s options 0x%lx",
        shortAudioSessionName(category, "AVAudioSessionCategory").c_str(), shortAudioSessionName(mode, "AVAudioSessionMode").c_str(),
        options);
    DeviceLog::record("audio-session", detail);
    return true;
}

bool AVAudioSession::setCategory(const AVAudioSessionCategory& category, Ref<NSError>* error)
{
    // Keeps the current mode but clears the options. mode() has released the lock before the
    // longer overload takes it.
    return setCategory(category, mode(), 0, error);
}

bool AVAudioSession::isActive() const
{
    std::lock_guard guard(m_lock);
    return m_active;
}

bool AVAudioSession::setActive(bool active, Ref<NSError>* error)
{
    {
        std::lock_guard guard(m_lock);
        m_active = active;
    }
    DeviceLog::record("audio-session", active ? "active" : "inactive");
    return true;
}

// Restores the constructor's defaults in place, so references to the shared session stay valid;
// keep the two in step. Nothing is logged.
void AVAudioSession::reset()
{
    std::lock_guard guard(m_lock);
    m_category = AVAudioSessionCategorySoloAmbient;
    m_mode = AVAudioSessionModeDefault;
    m_options = 0;
    m_active = false;
}
