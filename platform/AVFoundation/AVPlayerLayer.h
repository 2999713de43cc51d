#pragma once
// AVPlayerLayer: a layer that shows its player's current frame as its contents, placed by
// videoGravity (resizeAspect by default) and clipped to its bounds. readyForDisplay once a frame
// is shown. The frame is asked of the player when the contents are read (the renderer drawing a
// frame of the screen, contents()), so a layer nobody draws costs no decoding. The layer holds
// its player strongly. Main thread.
#include <AVFoundation/AVAnimation.h>
#include <AVFoundation/AVPlayer.h>
#include <QuartzCore/CALayer.h>

class AVPlayerLayer : public CALayer {
public:
    OBJC_CLASS(AVPlayerLayer, CALayer)

    static Ref<AVPlayerLayer> playerLayerWithPlayer(const Ref<AVPlayer>& player);
    AVPlayerLayer();
    ~AVPlayerLayer() override;

    const Ref<AVPlayer>& player() const { return m_player; }
    void setPlayer(const Ref<AVPlayer>& player);
    AVLayerVideoGravity videoGravity() const { return m_gravity; }
    void setVideoGravity(AVLayerVideoGravity gravity);
    bool isReadyForDisplay() const { return contents() != nullptr; }
    // The rectangle the picture fills inside the bounds (zero without a picture).
    CGRect videoRect() const;

    // Framework internals, called by the player: the frame on screen has changed.
    void frameChanged();

protected:
    Ref<CALayer> makeCopy() const override;
    CGImageRef provideContents() override;

private:
    Ref<AVPlayer> m_player;
    AVLayerVideoGravity m_gravity = AVLayerVideoGravity::resizeAspect;
};
