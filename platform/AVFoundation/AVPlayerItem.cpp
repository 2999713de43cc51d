/*
 * Settles once whether an item's asset can play, then answers time queries from that result.
 * prepare() moves the status out of unknown, and duration() depends on it having run.
 */
#include <AVFoundation/AVPlayerItem.h>

#include <AVFoundation/AVError.h>

Ref<AVPlayerItem> AVPlayerItem::playerItemWithURL(const Ref<NSURL>& url)
{
    return make<AVPlayerItem>(AVURLAsset::URLAssetWithURL(url));
}

Ref<AVPlayerItem> AVPlayerItem::playerItemWithAsset(const Ref<AVAsset>& asset)
{
    return make<AVPlayerItem>(asset);
}

void AVPlayerItem::prepare()
{
    // The first outcome sticks: later calls neither retry a failed asset nor replace its error.
    if (m_status != AVPlayerItemStatus::unknown)
        return;
    if (m_asset && m_asset->isPlayable()) {
        m_status = AVPlayerItemStatus::readyToPlay;
    } else {
        m_status = AVPlayerItemStatus::failed;
        const auto why = m_asset ? m_asset->openError() : std::nullopt;
        m_error = AVErrorMake(AVErrorFileFormatNotRecognized,
            why ? "The file is not a movie this device can play: " + why->message + "." : "The file is not a movie this device can play.");
    }
}

CMTime AVPlayerItem::duration() const
{
    if (m_status != AVPlayerItemStatus::readyToPlay)
        return m_status == AVPlayerItemStatus::failed ? kCMTimeZero : kCMTimeInvalid;
    // m_asset is non-null here, since prepare() sets readyToPlay only with an asset.
    return m_asset->duration();
}

CMTime AVPlayerItem::currentTime() const
{
    // Seconds become a count of 1/600 s: 1.5 gives 900/600.
    return CMTimeMakeWithSeconds(m_position, 600);
}
