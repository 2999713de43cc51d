#pragma once
// AVCaptureVideoPreviewLayer: a layer that shows a session's live picture. While its session
// runs, every frame tick (main thread) sets the layer's contents to the camera's picture of that
// moment - drawn at most 960 pixels on its long side, since the preview is a screen image -
// turned by its connection's orientation and mirroring (portrait: a quarter turn clockwise)
// and placed by videoGravity (resizeAspect by default). The layer clips to its bounds, so an
// aspect-filled picture does not spill over.
//
// The layer holds its session strongly; the session sees its layers weakly. connection() exists
// once the session has a camera input; it is replaced when the camera input changes (its
// orientation starts as portrait). A UIView subclass names it as its layer class. When a camera
// input arrives, the layer makes its camera picture source right there (on the configuring
// thread) and draws one picture, so that the first tick of the running session shows the camera
// without that cold work.
//
// Main thread, like every layer; the session may replace the connection from its queue.
#include <AVFoundation/AVAnimation.h>
#include <AVFoundation/AVCaptureConnection.h>
#include <AVFoundation/AVCaptureSession.h>
#include <AVFoundation/capture/FrameSource.h>
#include <QuartzCore/CALayer.h>

#include <memory>
#include <mutex>

class AVCaptureVideoPreviewLayer : public CALayer {
public:
    OBJC_CLASS(AVCaptureVideoPreviewLayer, CALayer)

    static Ref<AVCaptureVideoPreviewLayer> layerWithSession(const Ref<AVCaptureSession>& session);
    AVCaptureVideoPreviewLayer();
    ~AVCaptureVideoPreviewLayer() override;

    Ref<AVCaptureSession> session() const;
    void setSession(const Ref<AVCaptureSession>& session);
    Ref<AVCaptureConnection> connection() const;

    AVLayerVideoGravity videoGravity() const { return m_gravity; }
    void setVideoGravity(AVLayerVideoGravity gravity);

    // Framework internals, called by the session.
    void sessionInputsChanged(const Ref<AVCaptureInput>& videoInput);
    void frameTick(const CaptureSessionState& state, double seconds);

protected:
    Ref<CALayer> makeCopy() const override;

private:
    mutable std::mutex m_lock;
    Ref<AVCaptureSession> m_session;
    Ref<AVCaptureConnection> m_connection;
    AVLayerVideoGravity m_gravity = AVLayerVideoGravity::resizeAspect;
    // Makes the picture source for the session's camera and preset ahead of the first tick.
    void prepareSource();

    // The preview's own camera picture, remade when the camera or the picture size changes
    // (main thread).
    std::unique_ptr<FrameSource> m_source;
    const AVCaptureDevice* m_sourceCamera = nullptr;
    // A source made ahead where the session was configured, taken by the first tick that fits
    // it (under m_lock).
    std::unique_ptr<FrameSource> m_prepared;
    const AVCaptureDevice* m_preparedCamera = nullptr;
};

// The contents orientation that shows a sensor picture as `orientation` and `mirrored` ask.
CALayerContentsOrientation contentsOrientationForVideo(AVCaptureVideoOrientation orientation, bool mirrored);
