#pragma once
// AVCaptureSession: inputs, outputs and preview layers, and the frame clock that runs while the
// session runs.
//
//  - Presets: sessionPreset is AVCaptureSessionPresetHigh at first. canSetSessionPreset:
//    answers from the camera of the session's video input - or, without one, from the default
//    video device (the back camera), since the device settles the preset before the camera is
//    added - using the camera's formats (AVCaptureSessionPreset.h). setSessionPreset: of a
//    preset it cannot set changes nothing.
//  - Inputs: one per media type. canAddInput: refuses an input that is already in a session,
//    a second input of a media type, and a camera that cannot give the current preset.
//    Outputs: each kind once. Connections are made (and remade) as inputs and outputs change.
//  - beginConfiguration / commitConfiguration nest; changes take effect at once, the pair only
//    marks the transaction (isConfiguring).
//  - startRunning / stopRunning block until the session has started or stopped, then post
//    AVCaptureSessionDidStartRunningNotification / ...DidStopRunningNotification with the session
//    as object, on the calling thread. Starting a running session (or stopping a stopped one)
//    does nothing and posts nothing. A session must be owned (make<>) to run.
//  - The frame clock: while running, frame k is due at start + k / 30 s on the process clock
//    (Clock.h). Each due frame is one tick on the main thread: the preview layers attached to
//    the session get the picture of that moment, and recording outputs take it. On the manual
//    clock frames are produced as Clock::advance passes their times; on the real clock a tick
//    that comes late skips the frames it missed.
//  - The pictures are the camera's (FrameSource): landscape sensor pixels at the preset's size.
//
// Threads: any; configuration usually runs on the caller's serial "session queue". The session
// guards its own state; ticks run on the main thread.
#include <AVFoundation/AVCaptureInput.h>
#include <AVFoundation/AVCaptureOutput.h>
#include <AVFoundation/AVCaptureSessionPreset.h>
#include <Dispatch/MainLoop.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

inline constexpr const char* AVCaptureSessionDidStartRunningNotification = "AVCaptureSessionDidStartRunningNotification";
inline constexpr const char* AVCaptureSessionDidStopRunningNotification = "AVCaptureSessionDidStopRunningNotification";
inline constexpr const char* AVCaptureSessionRuntimeErrorNotification = "AVCaptureSessionRuntimeErrorNotification";

class AVCaptureVideoPreviewLayer;

// What outputs and preview layers need to know about the picture, as of one moment.
struct CaptureSessionState {
    bool running = false;
    double startTime = 0;        // process clock, frame 0
    double frameRate = 30;       // frames per second
    Ref<AVCaptureDevice> camera; // the video input's device, or null
    Ref<AVCaptureDevice> microphone;
    int width = 0;               // the preset's picture on that camera
    int height = 0;

    // The latest frame due at `now` (frames count from 0), and its time.
    long frameIndexAt(double now) const;
    double frameTime(long index) const { return startTime + static_cast<double>(index) / frameRate; }
};

class AVCaptureSession : public NSObject {
public:
    OBJC_CLASS(AVCaptureSession, NSObject)

    static constexpr double frameRate = 30;

    AVCaptureSession();
    ~AVCaptureSession() override;

    // --- Presets ----------------------------------------------------------------------------
    AVCaptureSessionPreset sessionPreset() const;
    bool canSetSessionPreset(std::string_view preset) const;
    void setSessionPreset(std::string_view preset);

    // --- Inputs and outputs -----------------------------------------------------------------
    std::vector<Ref<AVCaptureInput>> inputs() const;
    bool canAddInput(const Ref<AVCaptureInput>& input) const;
    void addInput(const Ref<AVCaptureInput>& input);
    void removeInput(const Ref<AVCaptureInput>& input);
    std::vector<Ref<AVCaptureOutput>> outputs() const;
    bool canAddOutput(const Ref<AVCaptureOutput>& output) const;
    void addOutput(const Ref<AVCaptureOutput>& output);
    void removeOutput(const Ref<AVCaptureOutput>& output);

    void beginConfiguration();
    void commitConfiguration();
    bool isConfiguring() const { return m_configurationDepth.load() > 0; }

    // --- Running ----------------------------------------------------------------------------
    void startRunning();
    void stopRunning();
    bool isRunning() const { return m_running.load(); }
    bool isInterrupted() const { return false; }

    bool automaticallyConfiguresApplicationAudioSession() const { return m_configuresAudioSession.load(); }
    void setAutomaticallyConfiguresApplicationAudioSession(bool automatic) { m_configuresAudioSession = automatic; }

    // --- Framework internals ----------------------------------------------------------------
    CaptureSessionState state() const;
    // Preview layers follow the session weakly; the layer calls these from setSession.
    void attachPreviewLayer(const Ref<AVCaptureVideoPreviewLayer>& layer);
    void detachPreviewLayer(const AVCaptureVideoPreviewLayer* layer);
    // The camera the session answers presets for (its video input's, else the default one).
    Ref<AVCaptureDevice> presetCamera() const;

private:
    void rebuildConnections();
    void scheduleTick(long index);
    void tick(long index);
    Ref<AVCaptureDevice> videoDeviceLocked() const;

    mutable std::mutex m_lock;
    AVCaptureSessionPreset m_preset;
    std::vector<Ref<AVCaptureInput>> m_inputs;
    std::vector<Ref<AVCaptureOutput>> m_outputs;
    std::vector<Weak<AVCaptureVideoPreviewLayer>> m_previewLayers;
    std::atomic<int> m_configurationDepth { 0 };
    std::atomic<bool> m_running { false };
    std::atomic<bool> m_configuresAudioSession { true };
    double m_startTime = 0;
    std::uint64_t m_runGeneration = 0; // bumped by every start and stop; older ticks do nothing
    MainLoop::TimerID m_tick = 0;
    // Serialises startRunning / stopRunning (they block, and must not interleave).
    std::mutex m_runLock;
};
