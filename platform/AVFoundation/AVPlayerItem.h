#pragma once
// AVPlayerItem: an asset as a player presents it, and its playback position.
//
// status is readyToPlay once the asset opened with a video or audio track, failed (with an
// error) when it has none - a truncated or non-movie file - and unknown until a player first
// needs it. AVPlayerItemDidPlayToEndTimeNotification is posted with the item as object, on the
// main thread, when playback reaches the item's duration.
#include <AVFoundation/AVAsset.h>
#include <CoreMedia/CMTime.h>
#include <Foundation/NSError.h>

inline constexpr const char* AVPlayerItemDidPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";
inline constexpr const char* AVPlayerItemFailedToPlayToEndTimeNotification = "AVPlayerItemFailedToPlayToEndTimeNotification";

enum class AVPlayerItemStatus : long { unknown = 0, readyToPlay = 1, failed = 2 };

class AVPlayer;

class AVPlayerItem : public NSObject {
public:
    OBJC_CLASS(AVPlayerItem, NSObject)

    static Ref<AVPlayerItem> playerItemWithURL(const Ref<NSURL>& url);
    static Ref<AVPlayerItem> playerItemWithAsset(const Ref<AVAsset>& asset);
    AVPlayerItem() = default;
    explicit AVPlayerItem(Ref<AVAsset> asset)
        : m_asset(std::move(asset))
    {
    }

    const Ref<AVAsset>& asset() const { return m_asset; }
    AVPlayerItemStatus status() const { return m_status; }
    const Ref<NSError>& error() const { return m_error; }
    CMTime duration() const;
    // The item's own position (the player's currentTime while it plays this item).
    CMTime currentTime() const;

    // Framework internals: the player opens the item and keeps its position here.
    void prepare();
    void setPosition(double seconds) { m_position = seconds; }
    double position() const { return m_position; }

private:
    Ref<AVAsset> m_asset;
    AVPlayerItemStatus m_status = AVPlayerItemStatus::unknown;
    Ref<NSError> m_error;
    double m_position = 0;
};
