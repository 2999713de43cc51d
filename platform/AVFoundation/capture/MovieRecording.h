#pragma once
// Internal: one recording of the movie-file output, from the file's creation to the delegate's
// finish callback. See AVCaptureMovieFileOutput.h for what it records and when.
//
// Frame k of the session belongs to the recording when start <= time(k) < stop. A tick of frame
// k hands over every frame before k not yet handed over: a frame is known to be inside only once
// a later tick (or the stop) shows it, so a tick that falls exactly on the stop time - which runs
// before the stop call at that time - is not recorded, and a late tick on the real clock loses
// no frame. Frames are drawn and encoded on the recording's serial queue, in order; the movie's
// time 0 is its first frame, and its sound covers exactly the time of its frames. A recording of
// fewer than two frames ends with AVErrorNoDataCaptured.
#include <AVFoundation/AVCaptureMovieFileOutput.h>
#include <AVFoundation/AVCaptureSession.h>
#include <AVFoundation/media/MovieWriter.h>
#include <AVFoundation/media/SyntheticMicrophone.h>
#include <AVFoundation/capture/FrameSource.h>
#include <Dispatch/DispatchQueue.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

class MovieRecording : public std::enable_shared_from_this<MovieRecording> {
public:
    struct Setup {
        Weak<AVCaptureMovieFileOutput> output; // the output keeps its recordings, not the other way round
        Ref<NSURL> url;
        std::weak_ptr<AVCaptureFileOutputRecordingDelegate> delegate;
        std::vector<Ref<AVCaptureConnection>> connections;
        CaptureSessionState session;
        VideoOrientation orientation;
        double startTime = 0; // process clock
    };

    // Opens the file. A recording that could not start has failed(): finish it at once.
    static std::shared_ptr<MovieRecording> start(Setup setup);
    bool failed() const;

    // Main thread, once per session frame.
    void tick(long index);
    // Ends the recording at `stopTime` (once; later calls do nothing), then reports.
    void stop(double stopTime);
    double recordedSeconds() const;
    const Ref<NSURL>& url() const { return m_setup.url; }

private:
    explicit MovieRecording(Setup setup);
    void submit(long index);
    void submitUpTo(long end); // under m_tickLock
    void encode(long index);
    void finish();
    void fail(Ref<NSError> error);
    Ref<NSError> errorFor(const MediaError& error) const;

    Setup m_setup;
    long m_startIndex = 0;
    double m_frameRate = 30;
    Ref<DispatchQueue> m_queue;

    // The tick side (main thread; the stop may come from any thread).
    std::mutex m_tickLock;
    long m_next = 0; // the first frame not yet handed to the encoder
    bool m_stopped = false;

    // Recording-queue side.
    std::unique_ptr<MovieWriter> m_writer;
    std::unique_ptr<FrameSource> m_source;
    std::unique_ptr<SyntheticMicrophone> m_microphone;
    long m_framesWritten = 0;
    std::optional<long> m_firstIndex; // the session frame that is the movie's first
    double m_soundEnd = 0;            // movie time up to which sound is written

    mutable std::mutex m_lock; // guards the fields below
    std::condition_variable m_room;
    int m_pending = 0;
    long m_framesSubmitted = 0;
    Ref<NSError> m_error;
    bool m_diskFull = false;
};
