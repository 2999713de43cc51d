#pragma once
// AVCaptureStillImageOutput: one still picture per request.
//
// captureStillImageAsynchronouslyFromConnection:completionHandler: takes the session's latest
// frame at the moment of the call (the frame the clock last reached), at the preset's full size
// (landscape sensor pixels, never turned), encodes it as JPEG (quality 90, with the connection's
// orientation as its EXIF Orientation tag) and hands it over as a sample buffer, on a thread of
// the global queue. It answers no buffer and an error instead when the session is not running
// (AVErrorSessionNotRunning), when the connection is not one of this output's live connections
// (AVErrorNoDataCaptured) or when the picture cannot be made. Every request gets exactly one
// answer; requests do not wait for each other.
//
// outputSettings: AVVideoCodecKey = AVVideoCodecJPEG is the one codec; settings naming another
// codec are refused (nothing changes).
#include <AVFoundation/AVCaptureOutput.h>
#include <AVFoundation/AVVideoSettings.h>
#include <AVFoundation/capture/FrameSource.h>
#include <CoreMedia/CMSampleBuffer.h>
#include <Foundation/NSError.h>

#include <atomic>
#include <functional>

struct CaptureSessionState;

class AVCaptureStillImageOutput : public AVCaptureOutput {
public:
    OBJC_CLASS(AVCaptureStillImageOutput, AVCaptureOutput)

    using CompletionHandler = std::function<void(const CMSampleBufferRef& buffer, const Ref<NSError>& error)>;

    AVCaptureStillImageOutput();

    AVOutputSettings outputSettings() const;
    void setOutputSettings(AVOutputSettings settings);
    std::vector<std::string> availableImageDataCodecTypes() const { return { AVVideoCodecJPEG }; }
    bool isCapturingStillImage() const { return m_pending.load() > 0; }

    void captureStillImageAsynchronouslyFromConnection(const Ref<AVCaptureConnection>& connection, CompletionHandler handler);
    // The JPEG file of a buffer this output made; null for anything else.
    static Ref<NSData> jpegStillImageNSDataRepresentation(const CMSampleBufferRef& buffer);

    std::vector<std::string> acceptedMediaTypes() const override { return { AVMediaTypeVideo }; }

private:
    std::unique_ptr<FrameSource> takeSource(const CaptureSessionState& state);
    void returnSource(std::unique_ptr<FrameSource> source, const AVCaptureDevice* camera);

    mutable std::mutex m_settingsLock;
    AVOutputSettings m_settings;
    std::atomic<int> m_pending { 0 };
    // The camera picture source kept between requests (a request that finds it in use makes
    // another); it reuses its frame memory.
    std::mutex m_sourceLock;
    std::unique_ptr<FrameSource> m_source;
    const AVCaptureDevice* m_sourceCamera = nullptr;
};
