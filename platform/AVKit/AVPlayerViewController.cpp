/*
 * Keeps the player and gravity in the controller so they can be set before the view exists:
 * loadView() applies them, and later changes go straight to the layer.
 */
#include <AVKit/AVPlayerViewController.h>

#include <UIKit/UIScreen.h>

void AVPlayerViewController::loadView()
{
    auto view = make<AVPlayerLayerView>(UIScreen::mainScreen()->bounds());
    view->setBackgroundColor(UIColor::blackColor());
    view->playerLayer()->setVideoGravity(m_gravity);
    view->playerLayer()->setPlayer(m_player);
    setView(view);
}

Ref<AVPlayerLayer> AVPlayerViewController::playerLayer()
{
    return std::static_pointer_cast<AVPlayerLayerView>(view())->playerLayer();
}

void AVPlayerViewController::setPlayer(const Ref<AVPlayer>& player)
{
    m_player = player;
    if (isViewLoaded())
        playerLayer()->setPlayer(player);
}

void AVPlayerViewController::setVideoGravity(AVLayerVideoGravity gravity)
{
    m_gravity = gravity;
    if (isViewLoaded())
        playerLayer()->setVideoGravity(gravity);
}

bool AVPlayerViewController::isReadyForDisplay() const
{
    // viewIfLoaded() keeps this query from loading the view; with none loaded, the cast yields
    // null and the answer is false.
    auto view = std::dynamic_pointer_cast<AVPlayerLayerView>(viewIfLoaded());
    return view && view->playerLayer()->isReadyForDisplay();
}
