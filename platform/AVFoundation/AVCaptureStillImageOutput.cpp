/*
 * Takes a still by asking a frame source for the session's latest due frame and encoding it as
 * JPEG on a global queue. The calling thread checks the session and connection and fixes the time
 * and orientation; the queued block does the slow work and calls the handler with a buffer or an
 * error. One frame source is kept between captures: takeSource moves it out and returnSource puts
 * it back, under m_sourceLock.
 */
#include <AVFoundation/AVCaptureStillImageOutput.h>

#include <AVFoundation/AVCaptureSession.h>
#include <AVFoundation/AVError.h>
#include <AVFoundation/capture/FrameSource.h>
#include <Dispatch/Clock.h>
#include <Dispatch/DispatchQueue.h>
#include <ImageIO/ImageOrientation.h>
#include <ImageIO/JPEGCodec.h>

#include <algorithm>

namespace {

// The EXIF tag that shows the sensor picture as the connection asks.
CGImagePropertyOrientation exifOrientation(AVCaptureVideoOrientation orientation, bool mirrored)
{
    using O = CGImagePropertyOrientation;
    // The pixels stay as the sensor gave them and only the tag changes, so a portrait still is a
    // landscape picture tagged Right.
    switch (orientation) {
    // Mirrored: the sensor picture flipped about its long axis, then turned (as recordings).
    case AVCaptureVideoOrientation::landscapeRight:
        return mirrored ? O::DownMirrored : O::Up;
    case AVCaptureVideoOrientation::portrait:
        return mirrored ? O::LeftMirrored : O::Right;
    case AVCaptureVideoOrientation::landscapeLeft:
        return mirrored ? O::UpMirrored : O::Down;
    case AVCaptureVideoOrientation::portraitUpsideDown:
        return mirrored ? O::RightMirrored : O::Left;
    }
    return O::Up;
}

} // namespace

AVCaptureStillImageOutput::AVCaptureStillImageOutput()
    : m_settings { { AVVideoCodecKey, AVVideoCodecJPEG } }
{
}

AVOutputSettings AVCaptureStillImageOutput::outputSettings() const
{
    std::lock_guard guard(m_settingsLock);
    return m_settings;
}

void AVCaptureStillImageOutput::setOutputSettings(AVOutputSettings settings)
{
    // Settings without a codec key are accepted; any codec other than JPEG leaves the previous
    // settings in place.
    auto codec = settings.find(AVVideoCodecKey);
    if (codec != settings.end() && codec->second != AVVideoCodecJPEG)
        return;
    std::lock_guard guard(m_settingsLock);
    m_settings = std::move(settings);
}

void AVCaptureStillImageOutput::captureStillImageAsynchronouslyFromConnection(const Ref<AVCaptureConnection>& connection,
    CompletionHandler handler)
{
    // Failures go through the queue as well, so the handler is called asynchronously whatever the
    // outcome.
    auto fail = [handler](long code, std::string reason) {
        DispatchQueue::global()->async([handler, code, reason] {
            if (handler)
                handler(nullptr, AVErrorMake(code, reason));
        });
    };
    auto session = this->session();
    // One snapshot serves the whole capture, so size, camera and time agree even if the session
    // changes meanwhile. Without a session the default state is not running and fails the next
    // check.
    const CaptureSessionState state = session ? session->state() : CaptureSessionState {};
    if (!state.running) {
        fail(AVErrorSessionNotRunning, "The capture session is not running.");
        return;
    }
    // A connection the caller kept from before its input was removed is no longer in this list and
    // is refused.
    const auto live = connections();
    if (!connection || std::find(live.begin(), live.end(), connection) == live.end() || !state.camera || state.width <= 0) {
        fail(AVErrorNoDataCaptured, "The connection is not active.");
        return;
    }
    // The still gets the time of the latest due frame, not of the call: 0.05 s after the start
    // that is frame 1, at about 0.033 s.
    const long index = state.frameIndexAt(Clock::now());
    const double seconds = state.frameTime(index);
    const CGImagePropertyOrientation tag = exifOrientation(connection->videoOrientation(), connection->isVideoMirrored());
    // Raised before the work is queued and lowered before the handler runs, so a handler no longer
    // finds its own capture in the count.
    ++m_pending;
    // Keeps the output alive until the queued block has finished.
    auto self = std::static_pointer_cast<AVCaptureStillImageOutput>(shared_from_this());
    DispatchQueue::global()->async([self, handler, state, seconds, tag] {
        CMSampleBufferRef buffer;
        Ref<NSError> error;
        auto source = self->takeSource(state);
        CGImageRef frame = source ? source->frameAt(seconds) : nullptr;
        if (!frame) {
            error = AVErrorMake(AVErrorNoDataCaptured, "The camera gave no picture.");
        } else {
            imageio::JPEGEncodeOptions options;
            options.quality = 90;
            options.orientation = tag;
            auto jpeg = imageio::encodeJPEG(*frame, options);
            if (!jpeg)
                error = AVErrorMake(AVErrorNoDataCaptured, jpeg.error().message);
            else
                buffer = make<CMSampleBuffer>(make<NSData>(std::move(jpeg).value()), "jpeg", static_cast<int>(frame->width()),
                    static_cast<int>(frame->height()), CMTimeMakeWithSeconds(seconds, 600));
        }
        frame = nullptr; // lets the source reuse the frame's memory next time
        self->returnSource(std::move(source), state.camera.get());
        --self->m_pending;
        if (handler)
            handler(buffer, error);
    });
}

// Moving the source out leaves m_source empty, so captures that overlap never share one; the
// second makes its own. The kept source is used again only for the same camera and size, and a new
// one is made outside the lock.
std::unique_ptr<FrameSource> AVCaptureStillImageOutput::takeSource(const CaptureSessionState& state)
{
    {
        std::lock_guard guard(m_sourceLock);
        if (m_source && m_sourceCamera == state.camera.get() && m_source->width() == state.width && m_source->height() == state.height)
            return std::move(m_source);
    }
    return makeFrameSource(state.camera->cameraProfile(), state.width, state.height);
}

void AVCaptureStillImageOutput::returnSource(std::unique_ptr<FrameSource> source, const AVCaptureDevice* camera)
{
    if (!source)
        return;
    // After overlapping captures, the source returned last replaces the one before it.
    std::lock_guard guard(m_sourceLock);
    m_source = std::move(source);
    m_sourceCamera = camera;
}

Ref<NSData> AVCaptureStillImageOutput::jpegStillImageNSDataRepresentation(const CMSampleBufferRef& buffer)
{
    // The codec name must match the one given to the buffer at capture. Its data is already JPEG,
    // so it is returned without encoding again.
    if (!buffer || buffer->codec() != "jpeg")
        return nullptr;
    return buffer->data();
}
