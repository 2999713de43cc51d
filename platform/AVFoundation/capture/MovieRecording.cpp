#include <AVFoundation/capture/MovieRecording.h>

#include <AVFoundation/AVCaptureDevice.h>
#include <AVFoundation/AVError.h>
#include <AVFoundation/media/MovieFile.h>
#include <Dispatch/Clock.h>
#include <Foundation/Device.h>
#include <Foundation/Faults.h>
#include <Foundation/PrivacyStore.h>

#include <cerrno>
#include <cmath>

namespace {

// Frames the encoder may fall behind before the clock waits for it (manual) or frames are
// dropped (real). A pending frame is only its number - the picture is made when it is encoded -
// so a second of backlog costs no memory and rides out a busy moment of the machine.
constexpr int maxPending = 30;

// A recording needs this many frames to be a movie: one frame is a still, not a recording.
constexpr long minimumFrames = 2;

long firstIndexAtOrAfter(const CaptureSessionState& session, double time)
{
    return std::max(0L, static_cast<long>(std::ceil((time - session.startTime) * session.frameRate - 1e-6)));
}

Ref<NSError> recordingError(long code, std::string reason, Ref<NSError> underlying = nullptr)
{
    auto error = AVErrorMake(code, std::move(reason), std::move(underlying));
    PlistDictionary info = error->userInfo();
    info[AVErrorRecordingSuccessfullyFinishedKey] = false;
    return make<NSError>(error->domain(), error->code(), std::move(info), error->underlyingError());
}

} // namespace

MovieRecording::MovieRecording(Setup setup)
    : m_setup(std::move(setup))
    , m_startIndex(firstIndexAtOrAfter(m_setup.session, m_setup.startTime))
    , m_frameRate(m_setup.session.frameRate)
    , m_queue(DispatchQueue::make("com.apple.avfoundation.movie-file-output"))
{
}

std::shared_ptr<MovieRecording> MovieRecording::start(Setup setup)
{
    auto recording = std::shared_ptr<MovieRecording>(new MovieRecording(std::move(setup)));
    const Setup& s = recording->m_setup;
    if (!s.session.camera || s.session.width <= 0) {
        recording->fail(recordingError(AVErrorNoDataCaptured, "The session has no camera to record."));
        return recording;
    }
    if (!s.url || !s.url->isFileURL() || !Device::normalizePath(s.url->path())) {
        recording->fail(recordingError(AVErrorUnknown, "The output file is not a file on this device."));
        return recording;
    }
    if (Faults::isOn(Fault::diskFull)) {
        recording->fail(recordingError(AVErrorDiskFull, "There is not enough storage to record.",
            make<NSError>(NSPOSIXErrorDomain, ENOSPC)));
        return recording;
    }
    MovieWriterSettings settings;
    settings.width = s.session.width;
    settings.height = s.session.height;
    settings.frameRate = s.session.frameRate;
    settings.orientation = s.orientation;
    // A microphone whose prompt is still unanswered or was refused records nothing.
    const bool microphoneAllowed = s.session.microphone && PrivacyStore::status("microphone") == PrivacyStore::Status::authorized;
    settings.hasAudio = microphoneAllowed;
    settings.container = ContainerFormat::QuickTime;
    // A live recording must keep up with the camera on a busy device (the screen is drawn at the
    // same time): the fastest preset, about half the CPU per frame of the default one, for a
    // somewhat larger file.
    settings.encoder.preset = "ultrafast";
    auto file = media::MovieFile::writeDevice(s.url->path());
    auto writer = file ? MovieWriter::open(file.value(), settings) : MediaResult<std::unique_ptr<MovieWriter>>(file.error());
    if (!writer) {
        recording->fail(recording->errorFor(writer.error()));
        return recording;
    }
    recording->m_writer = std::move(writer.value());
    // Frames from the start on belong to the recording, including one due exactly at the start
    // whose tick ran just before the start call. Frames that fell due while the file was being
    // opened are taken from here as well, so nothing is lost to the opening.
    recording->m_next = recording->m_startIndex;
    if (microphoneAllowed)
        recording->m_microphone = std::make_unique<SyntheticMicrophone>(settings.audioSampleRate, s.session.microphone->microphoneFrequency());
    // The delegate hears of the start once the file is open, on a platform thread.
    DispatchQueue::global()->async([output = s.output, url = s.url, delegate = s.delegate, connections = s.connections] {
        if (auto d = delegate.lock())
            d->captureOutputDidStartRecording(output.lock().get(), url, connections);
    });
    return recording;
}

bool MovieRecording::failed() const
{
    std::lock_guard guard(m_lock);
    return m_error != nullptr;
}

void MovieRecording::fail(Ref<NSError> error)
{
    std::lock_guard guard(m_lock);
    if (!m_error)
        m_error = std::move(error);
}

Ref<NSError> MovieRecording::errorFor(const MediaError& error) const
{
    const bool full = m_diskFull || error.message.find("No space") != std::string::npos;
    if (full)
        return recordingError(AVErrorDiskFull, error.description(), make<NSError>(NSPOSIXErrorDomain, ENOSPC));
    return recordingError(AVErrorUnknown, error.description());
}

void MovieRecording::tick(long index)
{
    std::lock_guard guard(m_tickLock);
    if (m_stopped)
        return;
    // The tick of frame `index` shows every earlier frame is inside: a late tick on the real
    // clock hands over the frames it stands for, not only its own.
    submitUpTo(index);
}

void MovieRecording::submitUpTo(long end)
{
    for (; m_next < end; ++m_next)
        submit(m_next);
}

void MovieRecording::submit(long index)
{
    {
        std::unique_lock lock(m_lock);
        if (m_error)
            return;
        if (Clock::isManual())
            m_room.wait(lock, [&] { return m_pending < maxPending; });
        else if (m_pending >= maxPending)
            return; // the encoder is behind: this frame is lost, as on a busy device
        ++m_pending;
        ++m_framesSubmitted;
    }
    m_queue->async([self = shared_from_this(), index] {
        self->encode(index);
        std::lock_guard guard(self->m_lock);
        --self->m_pending;
        self->m_room.notify_all();
    });
}

void MovieRecording::encode(long index)
{
    if (failed() || !m_writer)
        return;
    const CaptureSessionState& session = m_setup.session;
    if (!m_source)
        m_source = makeFrameSource(session.camera->cameraProfile(), session.width, session.height);
    CGImageRef frame = m_source ? m_source->frameAt(session.frameTime(index)) : nullptr;
    if (!frame)
        return; // a webcam that delivered nothing yet: the frame is skipped
    if (Faults::isOn(Fault::diskFull)) {
        m_diskFull = true;
        m_writer->injectWriteFailure();
    }
    // The movie's time 0 is its first frame: a camera that delivers nothing at first (a webcam
    // warming up) starts the movie late rather than with a hole.
    if (!m_firstIndex)
        m_firstIndex = index;
    const double at = static_cast<double>(index - *m_firstIndex) / m_frameRate;
    MediaStatus status = m_writer->appendVideoFrame(*frame, at);
    if (status && m_microphone) {
        // Sound runs with the pictures, without a gap: from the end of what is written to the
        // end of this frame.
        const double from = m_soundEnd;
        const double to = at + 1.0 / m_frameRate;
        const auto samples = m_microphone->samples(session.frameTime(*m_firstIndex) + from, to - from);
        status = m_writer->appendAudio(samples.data(), samples.size(), from);
        m_soundEnd = to;
    }
    if (!status) {
        fail(errorFor(status.error()));
        return;
    }
    ++m_framesWritten;
}

void MovieRecording::stop(double stopTime)
{
    std::lock_guard guard(m_tickLock);
    if (m_stopped)
        return;
    m_stopped = true;
    submitUpTo(firstIndexAtOrAfter(m_setup.session, stopTime));
    m_queue->async([self = shared_from_this()] { self->finish(); });
}

void MovieRecording::finish()
{
    if (m_writer) {
        if (!failed() && m_framesWritten == 0)
            fail(recordingError(AVErrorNoDataCaptured, "The recording ended before its first frame."));
        else if (!failed() && m_framesWritten < minimumFrames)
            fail(recordingError(AVErrorNoDataCaptured, "The recording was too short to hold a movie."));
        MediaStatus status = m_writer->finish();
        if (!status)
            fail(errorFor(status.error()));
        m_writer.reset();
    }
    Ref<NSError> error;
    {
        std::lock_guard guard(m_lock);
        error = m_error;
    }
    DispatchQueue::global()->async([output = m_setup.output, url = m_setup.url, delegate = m_setup.delegate,
                                       connections = m_setup.connections, error] {
        if (auto d = delegate.lock())
            d->captureOutputDidFinishRecording(output.lock().get(), url, connections, error);
    });
}

double MovieRecording::recordedSeconds() const
{
    std::lock_guard guard(m_lock);
    return static_cast<double>(m_framesSubmitted) / m_frameRate;
}
