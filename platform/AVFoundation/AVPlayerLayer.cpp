/*
 * Ties a layer to a player's picture. setPlayer links both sides, frameChanged only marks the
 * contents stale, and provideContents fetches the frame when they are next wanted. The gravity
 * steers both the drawn placement and videoRect.
 */
#include <AVFoundation/AVPlayerLayer.h>

#include <algorithm>

Ref<AVPlayerLayer> AVPlayerLayer::playerLayerWithPlayer(const Ref<AVPlayer>& player)
{
    auto layer = make<AVPlayerLayer>();
    layer->setPlayer(player);
    return layer;
}

AVPlayerLayer::AVPlayerLayer()
{
    setMasksToBounds(true);
    setContentsGravity(contentsGravityForVideoGravity(m_gravity));
    setDrawsContentsPlaced(true); // a new picture every movie frame
}

AVPlayerLayer::~AVPlayerLayer()
{
    if (m_player)
        m_player->detachLayer(this);
}

void AVPlayerLayer::setPlayer(const Ref<AVPlayer>& player)
{
    // Setting the same player again keeps the current picture and attachment.
    if (player == m_player)
        return;
    if (m_player)
        m_player->detachLayer(this);
    m_player = player;
    // Drops the previous player's picture before the new one is attached.
    setContents(nullptr);
    auto self = ref(this);
    if (m_player && self)
        m_player->attachLayer(self);
}

void AVPlayerLayer::setVideoGravity(AVLayerVideoGravity gravity)
{
    m_gravity = gravity;
    setContentsGravity(contentsGravityForVideoGravity(gravity));
}

void AVPlayerLayer::frameChanged()
{
    setContentsNeedProviding();
}

CGImageRef AVPlayerLayer::provideContents()
{
    return m_player ? m_player->currentFrame() : nullptr;
}

CGRect AVPlayerLayer::videoRect() const
{
    const CGImageRef& frame = contents();
    const CGRect b = bounds();
    // Also keeps the divisions below from dividing by zero.
    if (!frame || frame->width() == 0 || frame->height() == 0)
        return CGRect {};
    if (m_gravity == AVLayerVideoGravity::resize)
        return b;
    const double sx = b.size.width / double(frame->width());
    const double sy = b.size.height / double(frame->height());
    // A 200 x 100 frame in 100 x 100 bounds gives sx 0.5, sy 1: fitting yields 100 x 50 at y 25,
    // filling 200 x 100 at x -50, outside the bounds.
    const double s = m_gravity == AVLayerVideoGravity::resizeAspect ? std::min(sx, sy) : std::max(sx, sy);
    const double w = frame->width() * s, h = frame->height() * s;
    return CGRect { { b.origin.x + (b.size.width - w) / 2, b.origin.y + (b.size.height - h) / 2 }, { w, h } };
}

Ref<CALayer> AVPlayerLayer::makeCopy() const
{
    auto copy = make<AVPlayerLayer>();
    copyLayerPropertiesTo(*copy);
    // The player is not carried over here, so the copy provides no frame until setPlayer.
    copy->m_gravity = m_gravity;
    return copy;
}
