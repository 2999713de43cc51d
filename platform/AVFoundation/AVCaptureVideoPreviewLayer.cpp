#include <AVFoundation/AVCaptureVideoPreviewLayer.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
constexpr int previewLongSide = 960;
}

CALayerContentsOrientation contentsOrientationForVideo(AVCaptureVideoOrientation orientation, bool mirrored)
{
    using O = CALayerContentsOrientation;
    switch (orientation) {
    // Mirrored: the sensor picture flipped about its long axis, then turned (as recordings).
    case AVCaptureVideoOrientation::landscapeRight:
        return mirrored ? O::downMirrored : O::up;
    case AVCaptureVideoOrientation::portrait:
        return mirrored ? O::leftMirrored : O::right;
    case AVCaptureVideoOrientation::landscapeLeft:
        return mirrored ? O::upMirrored : O::down;
    case AVCaptureVideoOrientation::portraitUpsideDown:
        return mirrored ? O::rightMirrored : O::left;
    }
    return O::up;
}

Ref<AVCaptureVideoPreviewLayer> AVCaptureVideoPreviewLayer::layerWithSession(const Ref<AVCaptureSession>& session)
{
    auto layer = make<AVCaptureVideoPreviewLayer>();
    layer->setSession(session);
    return layer;
}

AVCaptureVideoPreviewLayer::AVCaptureVideoPreviewLayer()
{
    setMasksToBounds(true);
    setContentsGravity(contentsGravityForVideoGravity(m_gravity));
    setDrawsContentsPlaced(true); // a new picture every camera frame
}

AVCaptureVideoPreviewLayer::~AVCaptureVideoPreviewLayer()
{
    if (m_session)
        m_session->detachPreviewLayer(this);
}

Ref<AVCaptureSession> AVCaptureVideoPreviewLayer::session() const
{
    std::lock_guard guard(m_lock);
    return m_session;
}

void AVCaptureVideoPreviewLayer::setSession(const Ref<AVCaptureSession>& session)
{
    Ref<AVCaptureSession> old;
    {
        std::lock_guard guard(m_lock);
        if (m_session == session)
            return;
        old = std::exchange(m_session, session);
        m_connection = nullptr;
    }
    if (old)
        old->detachPreviewLayer(this);
    auto self = ref(this);
    if (session && self)
        session->attachPreviewLayer(self);
}

Ref<AVCaptureConnection> AVCaptureVideoPreviewLayer::connection() const
{
    std::lock_guard guard(m_lock);
    return m_connection;
}

void AVCaptureVideoPreviewLayer::setVideoGravity(AVLayerVideoGravity gravity)
{
    m_gravity = gravity;
    setContentsGravity(contentsGravityForVideoGravity(gravity));
}

namespace {

// The preview's picture size for a session picture: at most previewLongSide on its long side.
std::pair<int, int> previewSize(int width, int height)
{
    const double shrink = std::min(1.0, static_cast<double>(previewLongSide) / std::max(width, height));
    return { std::max(2, static_cast<int>(std::lround(width * shrink))), std::max(2, static_cast<int>(std::lround(height * shrink))) };
}

bool fits(const FrameSource* source, std::pair<int, int> size)
{
    return source && source->width() == size.first && source->height() == size.second;
}

} // namespace

void AVCaptureVideoPreviewLayer::sessionInputsChanged(const Ref<AVCaptureInput>& videoInput)
{
    {
        std::lock_guard guard(m_lock);
        if (!videoInput) {
            m_connection = nullptr;
            return;
        }
        if (m_connection && m_connection->input() == videoInput)
            return;
        m_connection = make<AVCaptureConnection>(AVMediaTypeVideo, videoInput, false);
        // As on the device, the preview adjusts its mirroring itself: the front camera is seen as in
        // a mirror.
        m_connection->setAutomaticallyAdjustsVideoMirroring(true);
        auto device = m_connection->device();
        m_connection->setVideoMirrored(device && device->position() == AVCaptureDevicePosition::front);
    }
    prepareSource();
}

void AVCaptureVideoPreviewLayer::prepareSource()
{
    // Called where the session is configured (its queue, as a rule), long before the session
    // runs: the camera's first picture then costs the first tick only the clock's digits.
    auto session = this->session();
    const CaptureSessionState state = session ? session->state() : CaptureSessionState {};
    if (!state.camera || state.width <= 0 || state.height <= 0)
        return;
    const auto size = previewSize(state.width, state.height);
    {
        std::lock_guard guard(m_lock);
        if (m_preparedCamera == state.camera.get() && fits(m_prepared.get(), size))
            return;
    }
    auto source = makeFrameSource(state.camera->cameraProfile(), size.first, size.second);
    if (!source)
        return;
    (void)source->frameAt(state.startTime); // drawn once and let go: its pixels wait in the camera's pool
    std::lock_guard guard(m_lock);
    m_prepared = std::move(source);
    m_preparedCamera = state.camera.get();
}

void AVCaptureVideoPreviewLayer::frameTick(const CaptureSessionState& state, double seconds)
{
    Ref<AVCaptureConnection> connection = this->connection();
    if (!connection || !state.camera || state.width <= 0 || state.height <= 0)
        return;
    const auto size = previewSize(state.width, state.height);
    if (m_sourceCamera != state.camera.get() || !fits(m_source.get(), size)) {
        std::unique_ptr<FrameSource> prepared;
        {
            std::lock_guard guard(m_lock);
            if (m_preparedCamera == state.camera.get() && fits(m_prepared.get(), size))
                prepared = std::move(m_prepared);
            m_prepared = nullptr;
            m_preparedCamera = nullptr;
        }
        m_source = prepared ? std::move(prepared) : makeFrameSource(state.camera->cameraProfile(), size.first, size.second);
        m_sourceCamera = state.camera.get();
    }
    if (!m_source)
        return;
    if (CGImageRef frame = m_source->frameAt(seconds)) {
        setContentsOrientation(contentsOrientationForVideo(connection->videoOrientation(), connection->isVideoMirrored()));
        // A camera's picture is opaque: tagged so (its pixels shared), the renderer lays it in
        // without reading its alpha and leaves out what it hides.
        setContents(CGImage::create(frame->width(), frame->height(), frame->bytesPerRow(), frame->pixels(),
            CGImageAlphaInfo::NoneSkipLast));
    }
}

Ref<CALayer> AVCaptureVideoPreviewLayer::makeCopy() const
{
    // A presentation copy shows the same picture; it takes no part in the session.
    auto copy = make<AVCaptureVideoPreviewLayer>();
    copyLayerPropertiesTo(*copy);
    copy->m_gravity = m_gravity;
    return copy;
}
