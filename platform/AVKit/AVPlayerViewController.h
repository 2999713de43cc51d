#pragma once
// AVPlayerViewController: a view controller whose view shows a player's frames. Its root view's
// layer is an AVPlayerLayer (black background, videoGravity resizeAspect by default) bound to
// `player`; setting the player rebinds it. showsPlaybackControls is kept for the device's
// callers; no controls are drawn over the picture. Main thread.
#include <AVFoundation/AVPlayer.h>
#include <AVFoundation/AVPlayerLayer.h>
#include <UIKit/UIView.h>
#include <UIKit/UIViewController.h>

// A view whose layer is an AVPlayerLayer.
class AVPlayerLayerView : public UIView {
public:
    OBJC_CLASS(AVPlayerLayerView, UIView)
    using UIView::UIView;
    Class layerClass() const override { return AVPlayerLayer::classObject(); }
    Ref<AVPlayerLayer> playerLayer() const { return std::static_pointer_cast<AVPlayerLayer>(layer()); }
};

class AVPlayerViewController : public UIViewController {
public:
    OBJC_CLASS(AVPlayerViewController, UIViewController)

    AVPlayerViewController() = default;

    const Ref<AVPlayer>& player() const { return m_player; }
    void setPlayer(const Ref<AVPlayer>& player);
    bool showsPlaybackControls() const { return m_showsPlaybackControls; }
    void setShowsPlaybackControls(bool shows) { m_showsPlaybackControls = shows; }
    AVLayerVideoGravity videoGravity() const { return m_gravity; }
    void setVideoGravity(AVLayerVideoGravity gravity);
    // True once the layer shows a frame.
    bool isReadyForDisplay() const;
    // The layer of the loaded view (loads it).
    Ref<AVPlayerLayer> playerLayer();

    void loadView() override;

private:
    Ref<AVPlayer> m_player;
    bool m_showsPlaybackControls = true;
    AVLayerVideoGravity m_gravity = AVLayerVideoGravity::resizeAspect;
};
