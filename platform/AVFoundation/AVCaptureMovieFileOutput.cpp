/*
 * Starts, feeds and ends movie recordings, each run by a MovieRecording built from the session
 * state and connections at the start. m_current is the recording that receives frames; m_last is
 * the latest one begun, kept so its URL and length stay readable after it ends. m_lock guards both
 * pointers, while the recording's start, tick and stop are called outside it.
 */
#include <AVFoundation/AVCaptureMovieFileOutput.h>

#include <AVFoundation/AVCaptureSession.h>
#include <AVFoundation/AVError.h>
#include <AVFoundation/capture/MovieRecording.h>
#include <Dispatch/Clock.h>
#include <Dispatch/DispatchQueue.h>

AVCaptureMovieFileOutput::AVCaptureMovieFileOutput() = default;

AVCaptureMovieFileOutput::~AVCaptureMovieFileOutput() = default;

void AVCaptureMovieFileOutput::startRecordingToOutputFileURL(const Ref<NSURL>& url,
    const std::shared_ptr<AVCaptureFileOutputRecordingDelegate>& delegate)
{
    // Queued work and the recording's setup hold this reference, which keeps the output alive for
    // them; the delegate is passed on weakly.
    auto self = std::static_pointer_cast<AVCaptureMovieFileOutput>(shared_from_this());
    const std::weak_ptr<AVCaptureFileOutputRecordingDelegate> weakDelegate = delegate;
    if (m_recording.load()) {
        DispatchQueue::global()->async([self, url, weakDelegate] {
            if (auto d = weakDelegate.lock())
                d->captureOutputDidFinishRecording(self.get(), url, {},
                    AVErrorMake(AVErrorOperationNotAllowed, "A recording is already running."));
        });
        return;
    }
    MovieRecording::Setup setup;
    setup.output = self;
    setup.url = url;
    setup.delegate = weakDelegate;
    setup.connections = connections();
    auto session = this->session();
    if (session)
        setup.session = session->state();
    if (!setup.session.running)
        setup.session.camera = nullptr; // nothing to record from a stopped session
    if (auto video = connectionWithMediaType(AVMediaTypeVideo))
        setup.orientation = video->recordingOrientation();
    else
        setup.session.camera = nullptr;
    setup.startTime = Clock::now();

    auto recording = MovieRecording::start(std::move(setup));
    {
        std::lock_guard guard(m_lock);
        m_last = recording;
        // A failed recording becomes m_last but never m_current, so finishCurrent() cannot reach
        // it and it is stopped separately below.
        if (!recording->failed()) {
            m_current = recording;
            m_recording = true;
        }
    }
    if (recording->failed())
        recording->stop(Clock::now());
}

void AVCaptureMovieFileOutput::finishCurrent()
{
    std::shared_ptr<MovieRecording> recording;
    {
        std::lock_guard guard(m_lock);
        // Taking the pointer under the lock means that if stopRecording and sessionDidStop race,
        // only one gets the recording and stops it.
        recording = std::move(m_current);
        m_current = nullptr;
        m_recording = false;
    }
    if (recording)
        recording->stop(Clock::now());
}

void AVCaptureMovieFileOutput::stopRecording()
{
    finishCurrent();
}

void AVCaptureMovieFileOutput::sessionDidStop()
{
    finishCurrent();
}

void AVCaptureMovieFileOutput::frameTick(long index, double)
{
    std::shared_ptr<MovieRecording> recording;
    {
        std::lock_guard guard(m_lock);
        // The copy keeps the recording alive through tick() even if finishCurrent() clears
        // m_current meanwhile.
        recording = m_current;
    }
    if (recording)
        recording->tick(index);
}

Ref<NSURL> AVCaptureMovieFileOutput::outputFileURL() const
{
    std::lock_guard guard(m_lock);
    return m_last ? m_last->url() : nullptr;
}

CMTime AVCaptureMovieFileOutput::recordedDuration() const
{
    std::lock_guard guard(m_lock);
    if (!m_last)
        return kCMTimeZero;
    // Expressed in 600ths of a second: 1.5 seconds becomes 900/600.
    return CMTimeMakeWithSeconds(m_last->recordedSeconds(), 600);
}
