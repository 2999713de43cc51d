#pragma once
// AVCaptureMovieFileOutput: records the session's pictures and sound into a QuickTime movie
// (H.264 video at the preset's size, 30 frames per second; AAC mono audio when the session has a
// microphone input). The video connection's orientation and mirroring at the start become the
// video track's display matrix (preferredTransform when read back); the pixels stay as the
// sensor gave them.
//
// Timing: a recording holds the frames whose time lies in [start, stop) - the call times of
// startRecording and stopRecording on the process clock - and sound for exactly as long: its
// first frame is at 0, video and audio start together and end within a frame of each other.
// Frames are encoded on the recording's own thread as the clock reaches them; on the manual
// clock the main thread waits for the encoder when it falls behind, so nothing is lost; on the
// real clock a frame is dropped only when the encoder is a whole second behind.
//
// isRecording is true from startRecording until stopRecording (or the session stopping, or a
// failure). stopRecording returns at once; the recording finishes and flushes its file on its
// thread, then the delegate's captureOutput:didFinishRecordingToOutputFileAtURL:fromConnections:
// error: runs on a thread of the global queue - with an error when the recording failed: the
// file could not be created (a folder that does not exist or is not writable, a path outside the
// device), the disk filled up (fault "disk-full", AVErrorDiskFull), or there was nothing to
// record (no camera input, or fewer than two frames: AVErrorNoDataCaptured). A partial file may remain; its fate is the caller's. Starting while
// a recording runs is refused: the new one finishes at once with AVErrorOperationNotAllowed.
// captureOutput:didStartRecordingToOutputFileAtURL:fromConnections: runs on a global-queue thread
// once the file is open.
//
// The delegate is held weakly (a delegate that is gone hears nothing). Any thread.
#include <AVFoundation/AVCaptureOutput.h>
#include <CoreMedia/CMTime.h>
#include <Foundation/NSError.h>
#include <Foundation/NSURL.h>

#include <atomic>
#include <memory>

class AVCaptureFileOutput;
class MovieRecording;

class AVCaptureFileOutputRecordingDelegate {
public:
    virtual ~AVCaptureFileOutputRecordingDelegate() = default;
    virtual void captureOutputDidStartRecording(AVCaptureFileOutput* output, const Ref<NSURL>& fileURL,
        const std::vector<Ref<AVCaptureConnection>>& connections)
    {
    }
    virtual void captureOutputDidFinishRecording(AVCaptureFileOutput* output, const Ref<NSURL>& outputFileURL,
        const std::vector<Ref<AVCaptureConnection>>& connections, const Ref<NSError>& error)
        = 0;
};

class AVCaptureFileOutput : public AVCaptureOutput {
public:
    OBJC_CLASS(AVCaptureFileOutput, AVCaptureOutput)
    AVCaptureFileOutput() = default;
};

class AVCaptureMovieFileOutput : public AVCaptureFileOutput {
public:
    OBJC_CLASS(AVCaptureMovieFileOutput, AVCaptureFileOutput)

    AVCaptureMovieFileOutput();
    ~AVCaptureMovieFileOutput() override;

    void startRecordingToOutputFileURL(const Ref<NSURL>& url, const std::shared_ptr<AVCaptureFileOutputRecordingDelegate>& delegate);
    void stopRecording();
    bool isRecording() const { return m_recording.load(); }
    // The file of the running (or last) recording; null before the first.
    Ref<NSURL> outputFileURL() const;
    // Time recorded so far by the running recording (the last one's length once it stopped).
    CMTime recordedDuration() const;

    std::vector<std::string> acceptedMediaTypes() const override { return { AVMediaTypeVideo, AVMediaTypeAudio }; }
    bool supportsStabilization() const override { return true; }
    void sessionDidStop() override;
    void frameTick(long index, double seconds) override;

private:
    void finishCurrent();

    mutable std::mutex m_lock;
    std::shared_ptr<MovieRecording> m_current;
    std::shared_ptr<MovieRecording> m_last;
    std::atomic<bool> m_recording { false };
};
