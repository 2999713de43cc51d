#pragma once
// AVAudioSession: the app's shared audio session. setCategory:mode:options:error: stores the
// three values and records them in the device log ("audio-session", "category playAndRecord
// mode default options 0x65"); while the fault "audio-category" is on it fails with an error
// (NSOSStatusErrorDomain, '!pri') and nothing changes. setActive:error: records "active" /
// "inactive". Any thread.
#include <Foundation/NSError.h>
#include <ObjC/NSObject.h>

#include <mutex>
#include <string>

using AVAudioSessionCategory = std::string;
inline constexpr const char* AVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline constexpr const char* AVAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
inline constexpr const char* AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* AVAudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
inline constexpr const char* AVAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

using AVAudioSessionMode = std::string;
inline constexpr const char* AVAudioSessionModeDefault = "AVAudioSessionModeDefault";
inline constexpr const char* AVAudioSessionModeVideoRecording = "AVAudioSessionModeVideoRecording";

using AVAudioSessionCategoryOptions = unsigned long;
inline constexpr AVAudioSessionCategoryOptions AVAudioSessionCategoryOptionMixWithOthers = 0x1;
inline constexpr AVAudioSessionCategoryOptions AVAudioSessionCategoryOptionDuckOthers = 0x2;
inline constexpr AVAudioSessionCategoryOptions AVAudioSessionCategoryOptionAllowBluetooth = 0x4;
inline constexpr AVAudioSessionCategoryOptions AVAudioSessionCategoryOptionDefaultToSpeaker = 0x8;
inline constexpr AVAudioSessionCategoryOptions AVAudioSessionCategoryOptionAllowBluetoothA2DP = 0x20;
inline constexpr AVAudioSessionCategoryOptions AVAudioSessionCategoryOptionAllowAirPlay = 0x40;

inline constexpr const char* NSOSStatusErrorDomain = "NSOSStatusErrorDomain";
// '!pri': the session may not take that category now.
inline constexpr long AVAudioSessionErrorCodeCannotInterruptOthers = 0x21707269;

class AVAudioSession : public NSObject {
public:
    OBJC_CLASS(AVAudioSession, NSObject)

    static Ref<AVAudioSession> sharedInstance();

    AVAudioSessionCategory category() const;
    AVAudioSessionMode mode() const;
    AVAudioSessionCategoryOptions categoryOptions() const;
    bool setCategory(const AVAudioSessionCategory& category, const AVAudioSessionMode& mode,
        AVAudioSessionCategoryOptions options, Ref<NSError>* error);
    bool setCategory(const AVAudioSessionCategory& category, Ref<NSError>* error);
    bool isActive() const;
    bool setActive(bool active, Ref<NSError>* error);

    // Back to the state of a fresh process (tests, a new launch).
    void reset();

    AVAudioSession();

private:
    mutable std::mutex m_lock;
    AVAudioSessionCategory m_category;
    AVAudioSessionMode m_mode;
    AVAudioSessionCategoryOptions m_options = 0;
    bool m_active = false;
};

// "AVAudioSessionCategoryPlayAndRecord" -> "playAndRecord", as the device log writes it.
std::string shortAudioSessionName(const std::string& name, const char* prefix);
