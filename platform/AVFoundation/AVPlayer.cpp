/*
 * Plays one item by arithmetic on the process clock: an anchor pair (item position, clock time)
 * plus the rate gives the position, and a change of rate or a seek sets a new anchor. One
 * main-loop timer at a time wakes advanceFrames, which sends out the sound passed over, tells the
 * layers when a frame falls due and then sets the next timer or ends. Decoding waits for
 * currentFrame, whose catchUp carries out a pending seek and steps to the present position. Sound
 * has its own mark, m_audioPlayedTo, so callers deliver up to the old position before they move
 * the anchor.
 */
#include <AVFoundation/AVPlayer.h>

#include <AVFoundation/AVAudioSession.h>
#include <AVFoundation/AVPlayerLayer.h>
#include <AVFoundation/AudioOutput.h>
#include <AVFoundation/media/MovieReader.h>
#include <Dispatch/Clock.h>
#include <Dispatch/DispatchQueue.h>
#include <Foundation/NSNotificationCenter.h>

#include <algorithm>
#include <cmath>

namespace {
constexpr double slack = 1e-9; // seconds: a frame due "now" despite rounding
constexpr double audioTick = 0.02; // seconds: the longest stretch of sound held back while playing
// Seconds of frames a read may step through one by one; further behind, a seek gets there with
// less work (frames before the target are decoded, not converted).
constexpr double stepLimit = 0.5;
}

Ref<AVPlayer> AVPlayer::playerWithURL(const Ref<NSURL>& url)
{
    return playerWithPlayerItem(AVPlayerItem::playerItemWithURL(url));
}

Ref<AVPlayer> AVPlayer::playerWithPlayerItem(const Ref<AVPlayerItem>& item)
{
    auto player = make<AVPlayer>();
    player->replaceCurrentItemWithPlayerItem(item);
    return player;
}

AVPlayer::AVPlayer() = default;

AVPlayer::~AVPlayer()
{
    cancelTimer();
}

// Unknown means only that there is no item; an item that has not failed counts as ready.
AVPlayerStatus AVPlayer::status() const
{
    if (!m_item)
        return AVPlayerStatus::unknown;
    return m_item->status() == AVPlayerItemStatus::failed ? AVPlayerStatus::failed : AVPlayerStatus::readyToPlay;
}

// Everything derived from the old item is dropped, including the remembered reader and audio
// failures, so the new item gets a fresh try. The rate survives: a player set playing before it
// had an item starts as soon as one arrives.
void AVPlayer::replaceCurrentItemWithPlayerItem(const Ref<AVPlayerItem>& item)
{
    cancelTimer();
    m_item = item;
    m_reader.reset();
    m_readerFailed = false;
    m_frame = nullptr;
    m_nextFrame = nullptr;
    m_nextFrameTime.reset();
    m_nextFrameDue = false;
    m_seekTo.reset();
    m_anchorPosition = 0;
    m_anchorClock = Clock::now();
    m_audio.reset();
    m_audioLoaded = false;
    m_audioPlayedTo = 0;
    if (!m_item) {
        publish();
        return;
    }
    m_item->prepare();
    showFrameAt(0);
    if (m_rate != 0) {
        loadAudio();
        scheduleNext();
    }
}

double AVPlayer::durationSeconds() const
{
    if (!m_item || m_item->status() != AVPlayerItemStatus::readyToPlay)
        return 0;
    // With 0.0 as the first argument a NaN duration also comes out as 0, because the comparison
    // with NaN is false. The result is thus a valid upper bound for the clamps that use it.
    return std::max(0.0, CMTimeGetSeconds(m_item->duration()));
}

// For example, anchored at 2 s with rate 2, the position is 5 s when the clock has moved 1.5 s. A
// negative rate runs down to 0 and stays there.
double AVPlayer::positionNow() const
{
    if (m_rate == 0 || !m_item || m_item->status() != AVPlayerItemStatus::readyToPlay)
        return m_anchorPosition;
    const double moved = m_anchorPosition + (Clock::now() - m_anchorClock) * m_rate;
    return std::clamp(moved, 0.0, durationSeconds());
}

void AVPlayer::anchor(double position)
{
    m_anchorPosition = position;
    m_anchorClock = Clock::now();
    if (m_item)
        m_item->setPosition(position);
}

CMTime AVPlayer::currentTime() const
{
    if (!m_item)
        return kCMTimeZero;
    return CMTimeMakeWithSeconds(positionNow(), 600);
}

void AVPlayer::setRate(float rate)
{
    // Position and sound are settled under the old rate first. Were m_rate set earlier, the time
    // since the last anchor would be counted at the new rate, and a pause would lose its last
    // stretch of sound, since deliverAudio sends nothing at rate 0.
    const double position = positionNow();
    deliverAudio(position);
    cancelTimer();
    anchor(position);
    m_rate = rate;
    m_audioPlayedTo = position;
    if (!m_item || m_item->status() != AVPlayerItemStatus::readyToPlay || rate == 0)
        return;
    loadAudio();
    if (rate > 0 && position >= durationSeconds() - slack) {
        // Playing at the end ends again at once.
        reachedEnd();
        return;
    }
    scheduleNext();
}

// Opens the video reader on first need and keeps it. A missing track or failed open is remembered
// until the item is replaced, so reads do not retry it; an item that is not ready is not counted
// as a failure.
bool AVPlayer::openReader()
{
    if (m_reader)
        return true;
    if (m_readerFailed || !m_item || m_item->status() != AVPlayerItemStatus::readyToPlay)
        return false;
    if (m_item->asset()->tracksWithMediaType(AVMediaTypeVideo).empty()) {
        m_readerFailed = true;
        return false;
    }
    auto file = m_item->asset()->openFile();
    auto reader = file ? MovieReader::open(file.value()) : MediaResult<std::unique_ptr<MovieReader>>(file.error());
    if (!reader) {
        m_readerFailed = true;
        return false;
    }
    m_reader = std::move(reader.value());
    return true;
}

// Only notes the target and notifies the layers. m_frame keeps the former picture until catchUp
// decodes, so several seeks between two reads cost one decode, that of the last target.
void AVPlayer::showFrameAt(double position)
{
    m_nextFrame = nullptr;
    m_nextFrameTime.reset();
    m_nextFrameDue = false;
    m_seekTo = position;
    publish();
}

void AVPlayer::decodeFrom(double position)
{
    m_nextFrame = nullptr;
    m_nextFrameTime.reset();
    if (!openReader())
        return;
    // After a seek the next frame out is the one on screen at `position`.
    if (!m_reader->seek(position))
        return;
    // Two frames are read because the second one's time tells when the first stops being current.
    // If the seek or read fails, m_frame stays as it was.
    if (auto shown = m_reader->nextFrame(FrameOrientation::Shown)) {
        m_frame = shown->image;
        if (auto next = m_reader->nextFrame(FrameOrientation::Shown)) {
            m_nextFrame = next->image;
            m_nextFrameTime = next->time;
        }
    }
}

void AVPlayer::catchUp(double position)
{
    bool decoded = false;
    if (m_seekTo) {
        const double target = *m_seekTo;
        m_seekTo.reset();
        decodeFrom(target);
        decoded = true;
    }
    while (m_reader && m_nextFrameTime && *m_nextFrameTime <= position + slack) {
        decoded = true;
        // At position 3.0 with the next frame at 2.4, the gap of 0.6 s exceeds the limit and a
        // seek replaces the stepping; from 2.6 the frames are stepped through.
        if (position - *m_nextFrameTime > stepLimit) {
            decodeFrom(position);
            break;
        }
        m_frame = m_nextFrame;
        m_nextFrame = nullptr;
        m_nextFrameTime.reset();
        if (auto next = m_reader->nextFrame(FrameOrientation::Shown)) {
            m_nextFrame = next->image;
            m_nextFrameTime = next->time;
        }
    }
    m_nextFrameDue = false;
    // A new next frame: the timer that announces it.
    if (decoded && m_rate > 0 && position < durationSeconds() - slack)
        scheduleNext();
}

const CGImageRef& AVPlayer::currentFrame()
{
    catchUp(positionNow());
    return m_frame;
}

void AVPlayer::seekToTime(CMTime time)
{
    seekToTime(time, nullptr);
}

void AVPlayer::seekToTime(CMTime time, std::function<void(bool finished)> completionHandler)
{
    double seconds = CMTimeGetSeconds(time);
    // NaN must go before the clamp, which would let it through.
    if (std::isnan(seconds))
        seconds = 0;
    seconds = std::clamp(seconds, 0.0, durationSeconds());
    deliverAudio(positionNow());
    cancelTimer();
    anchor(seconds);
    m_audioPlayedTo = seconds;
    showFrameAt(seconds);
    if (m_rate > 0 && seconds < durationSeconds() - slack)
        scheduleNext();
    // Queued rather than called, so the handler does not run inside seekToTime.
    if (completionHandler)
        DispatchQueue::main()->async([completionHandler] { completionHandler(true); });
}

void AVPlayer::cancelTimer()
{
    if (m_timer)
        MainLoop::shared().cancel(m_timer);
    m_timer = 0;
}

void AVPlayer::scheduleNext()
{
    cancelTimer();
    if (m_rate <= 0)
        return;
    // A frame already announced is left out: its time has passed, and it would make the timer fire
    // again at once until somebody read the frame.
    double target = m_nextFrameTime && !m_nextFrameDue ? std::min(*m_nextFrameTime, durationSeconds()) : durationSeconds();
    // The tick is scaled to item time, so it stays 20 ms on the clock: at rate 2 the target lies
    // 0.04 item seconds ahead, and the division by the rate below gives 0.02 s.
    if (m_audio)
        target = std::min(target, std::max(m_audioPlayedTo, m_anchorPosition) + audioTick * m_rate);
    // A hair early (within the slack a due time is met with), so that stretches of sound summed
    // tick by tick still meet a round time.
    const double deadline = m_anchorClock + std::max(0.0, target - m_anchorPosition - slack / 2) / m_rate;
    // The weak reference keeps a waiting timer from holding the player alive.
    Weak<AVPlayer> weak = std::static_pointer_cast<AVPlayer>(shared_from_this());
    m_timer = MainLoop::shared().schedule(deadline, [weak] {
        if (auto self = weak.lock()) {
            self->m_timer = 0;
            self->advanceFrames();
        }
    });
}

void AVPlayer::advanceFrames()
{
    const double position = positionNow();
    deliverAudio(position);
    if (!m_nextFrameDue && m_nextFrameTime && *m_nextFrameTime <= position + slack) {
        // Decoded when a layer is drawn (or the frame asked for), not now.
        m_nextFrameDue = true;
        publish();
    }
    if (position >= durationSeconds() - slack)
        reachedEnd();
    else
        scheduleNext();
}

void AVPlayer::reachedEnd()
{
    // Must precede the rate's reset, or the last stretch of sound would be dropped. With action
    // none the rate stays, but the position is held at the duration and no timer is set.
    deliverAudio(durationSeconds());
    cancelTimer();
    anchor(durationSeconds());
    if (m_actionAtEnd != AVPlayerActionAtItemEnd::none)
        m_rate = 0;
    // Held locally and posted last, so an observer may seek, play or replace the item from within
    // the notification.
    auto item = m_item;
    if (item)
        NSNotificationCenter::defaultCenter()->postNotificationName(AVPlayerItemDidPlayToEndTimeNotification, item.get());
}

void AVPlayer::publish()
{
    m_layers.erase(std::remove_if(m_layers.begin(), m_layers.end(), [](const auto& w) { return w.expired(); }), m_layers.end());
    // Walks a copy, so a layer may attach or detach during the call without upsetting the loop.
    for (const auto& weak : std::vector<Weak<AVPlayerLayer>>(m_layers))
        if (auto layer = weak.lock())
            layer->frameChanged();
}

void AVPlayer::attachLayer(const Ref<AVPlayerLayer>& layer)
{
    m_layers.push_back(layer);
    layer->frameChanged();
}

void AVPlayer::detachLayer(const AVPlayerLayer* layer)
{
    m_layers.erase(std::remove_if(m_layers.begin(), m_layers.end(),
                       [&](const auto& w) {
                           auto strong = w.lock();
                           return !strong || strong.get() == layer;
                       }),
        m_layers.end());
}

void AVPlayer::setVolume(float volume)
{
    m_volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

void AVPlayer::loadAudio()
{
    if (m_audioLoaded || !m_item || m_item->status() != AVPlayerItemStatus::readyToPlay)
        return;
    // Set before the attempts, so an item without usable sound is not opened again at the next
    // play.
    m_audioLoaded = true;
    if (m_item->asset()->tracksWithMediaType(AVMediaTypeAudio).empty())
        return;
    // A reader of its own: decoding the sound rewinds it, and the video reader keeps its place.
    auto file = m_item->asset()->openFile();
    if (!file)
        return;
    auto reader = MovieReader::open(file.value());
    if (!reader)
        return;
    auto audio = reader.value()->decodedAudio();
    if (!audio || audio->frameCount() == 0)
        return;
    m_audio = std::make_shared<const DecodedAudio>(std::move(audio.value()));
}

void AVPlayer::deliverAudio(double upTo)
{
    const double from = m_audioPlayedTo;
    m_audioPlayedTo = std::max(from, upTo);
    if (!m_audio || m_rate <= 0 || upTo <= from)
        return;
    const auto& audio = *m_audio;
    const auto frames = static_cast<long long>(audio.frameCount());
    // Both ends are rounded by the same formula, so successive chunks meet without gap or overlap.
    // At 44100 Hz and start time 0, 0.02 to 0.04 s gives frames 882 to 1764; the clamp cuts off
    // what lies outside the track.
    const auto first = std::clamp(std::llround((from - audio.startTime) * audio.sampleRate), 0LL, frames);
    const auto last = std::clamp(std::llround((upTo - audio.startTime) * audio.sampleRate), 0LL, frames);
    if (last <= first)
        return;
    AudioChunk chunk;
    chunk.sampleRate = audio.sampleRate;
    chunk.channels = audio.channels;
    chunk.itemTime = audio.startTime + static_cast<double>(first) / audio.sampleRate;
    chunk.clockTime = Clock::now();
    chunk.silent = m_muted || m_volume == 0
        || AVAudioSession::sharedInstance()->category() == AVAudioSessionCategoryRecord;
    // Samples are interleaved, so frame numbers are multiplied by the channel count.
    const auto begin = audio.samples.begin() + first * audio.channels;
    const auto end = audio.samples.begin() + last * audio.channels;
    if (chunk.silent)
        chunk.samples.assign(static_cast<std::size_t>(end - begin), 0.0f);
    else
        std::transform(begin, end, std::back_inserter(chunk.samples), [this](float s) { return s * m_volume; });
    AudioDevice::output().play(std::move(chunk));
}
