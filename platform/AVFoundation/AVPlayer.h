#pragma once
// AVPlayer: plays one item on the process clock, showing its video in the player layers that
// name it (AVPlayerLayer), and its sound on the device's audio output (AudioOutput.h).
//
//  - The position moves at `rate` while playing: currentTime = the position at the last play,
//    pause or seek + (now − then) × rate, up to the item's duration. play sets rate 1, pause 0.
//  - The frame on screen is the one whose time the position has reached, turned by the track's
//    preferred transform. A main-loop timer at each frame's time (so on the manual clock
//    Clock::advance brings it) tells the layers showing the player that their contents changed;
//    the frame itself is decoded, on the main thread, only when something reads it (a layer's
//    contents drawn by the renderer, currentFrame()). Frames passed over while nobody looked are
//    decoded without being converted, or skipped by a seek; a player nobody draws decodes
//    nothing, and its next frame time is learnt at the next read.
//  - At the duration the player stops (rate 0, actionAtItemEnd pause) and posts
//    AVPlayerItemDidPlayToEndTimeNotification with the item, on the main thread. seekToTime:
//    moves the position (clamped to 0 ... duration) and shows the frame on screen at that time;
//    with a completion handler, the handler runs on the main queue with true.
//  - Sound: the first audio track, decoded on the first play, goes to the output in step with
//    the position: each time the clock moves the player on (at least every 20 ms while playing),
//    the stretch of the item it passed over. Pausing, the end and a seek deliver up to where the
//    position was; a seek goes on from the new position. At rates other than 1 the passed-over
//    samples go out as they are (no time stretching); backwards, nothing. `muted`, a zero
//    `volume` or the session's record-only category deliver silence; the volume scales the
//    samples. An item without sound, or whose sound cannot be decoded, plays without it.
//  - An item that cannot be played (status failed) shows nothing, never moves and never ends.
//
// Main thread only. The player owns its item; layers see the player strongly, the player its
// layers weakly.
#include <AVFoundation/AVPlayerItem.h>
#include <CoreGraphics/CGImage.h>
#include <Dispatch/MainLoop.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AVPlayerLayer;
class MovieReader;
struct DecodedAudio;

enum class AVPlayerActionAtItemEnd : long { advance = 0, pause = 1, none = 2 };
enum class AVPlayerStatus : long { unknown = 0, readyToPlay = 1, failed = 2 };

class AVPlayer : public NSObject {
public:
    OBJC_CLASS(AVPlayer, NSObject)

    static Ref<AVPlayer> playerWithURL(const Ref<NSURL>& url);
    static Ref<AVPlayer> playerWithPlayerItem(const Ref<AVPlayerItem>& item);
    AVPlayer();
    ~AVPlayer() override;

    const Ref<AVPlayerItem>& currentItem() const { return m_item; }
    void replaceCurrentItemWithPlayerItem(const Ref<AVPlayerItem>& item);
    AVPlayerStatus status() const;

    void play() { setRate(1); }
    void pause() { setRate(0); }
    float rate() const { return m_rate; }
    void setRate(float rate);
    AVPlayerActionAtItemEnd actionAtItemEnd() const { return m_actionAtEnd; }
    void setActionAtItemEnd(AVPlayerActionAtItemEnd action) { m_actionAtEnd = action; }
    bool isMuted() const { return m_muted; }
    void setMuted(bool muted) { m_muted = muted; }
    float volume() const { return m_volume; }
    void setVolume(float volume);

    CMTime currentTime() const;
    void seekToTime(CMTime time);
    void seekToTime(CMTime time, std::function<void(bool finished)> completionHandler);

    // The frame on screen now (null for an item without video), decoded if it is not yet.
    const CGImageRef& currentFrame();

    // Framework internals, called by AVPlayerLayer.
    void attachLayer(const Ref<AVPlayerLayer>& layer);
    void detachLayer(const AVPlayerLayer* layer);

private:
    double positionNow() const;
    void anchor(double position);
    bool openReader();
    void showFrameAt(double position);
    void decodeFrom(double position);
    void catchUp(double position);
    void advanceFrames();
    void scheduleNext();
    void cancelTimer();
    void reachedEnd();
    void publish();
    double durationSeconds() const;
    void loadAudio();
    void deliverAudio(double upTo);

    Ref<AVPlayerItem> m_item;
    float m_rate = 0;
    AVPlayerActionAtItemEnd m_actionAtEnd = AVPlayerActionAtItemEnd::pause;
    bool m_muted = false;
    float m_volume = 1;
    std::shared_ptr<const DecodedAudio> m_audio; // null: none, not loaded yet, or undecodable
    bool m_audioLoaded = false;
    double m_audioPlayedTo = 0; // item seconds up to which the sound has been delivered
    double m_anchorPosition = 0; // item seconds at m_anchorClock
    double m_anchorClock = 0;
    std::unique_ptr<MovieReader> m_reader;
    bool m_readerFailed = false;
    std::optional<double> m_seekTo; // a position whose frame is to be decoded at the next read
    std::optional<double> m_nextFrameTime; // decoded ahead, not yet shown
    bool m_nextFrameDue = false; // the clock has passed m_nextFrameTime; the layers know
    CGImageRef m_nextFrame;
    CGImageRef m_frame; // the frame on screen as of the last read
    MainLoop::TimerID m_timer = 0;
    std::vector<Weak<AVPlayerLayer>> m_layers;
};
