// The player: frames decoded on the process clock into its layers, the end notification with
// the item, and looping through a seek to zero as the editor does it.
#include "../AVTestSupport.h"

#include <AVFoundation/AVPlayer.h>
#include <AVFoundation/AVPlayerLayer.h>
#include <Dispatch/Clock.h>
#include <Foundation/NSNotificationCenter.h>

#include <fstream>

namespace {

class PlayerTest : public avtest::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // Without sound, so the item lasts exactly as long as its four frames.
        avtest::writeMovie(host("/var/mobile/Movies/clip.mov"), { .width = 64, .height = 48, .frames = 4, .frameRate = 10, .audio = false });
        url = NSURL::fileURLWithPath("/var/mobile/Movies/clip.mov");
    }
    Ref<NSURL> url;
};

TEST_F(PlayerTest, PlaysOnTheClockAndLoopsThroughSeek)
{
    auto player = AVPlayer::playerWithURL(url);
    auto layer = AVPlayerLayer::playerLayerWithPlayer(player);
    ASSERT_EQ(player->currentItem()->status(), AVPlayerItemStatus::readyToPlay);
    ASSERT_TRUE(layer->isReadyForDisplay()) << "the first frame shows before playing";
    EXPECT_TRUE(avtest::pixelNear(*layer->contents(), 32, 24, avtest::frameColour(0)));

    int ends = 0;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(AVPlayerItemDidPlayToEndTimeNotification,
        player->currentItem().get(), nullptr, [&](const Ref<NSNotification>& n) {
            EXPECT_EQ(n->object(), player->currentItem());
            EXPECT_TRUE(MainLoop::isMainThread());
            ++ends;
            // What the editor does: back to the start, and on.
            player->seekToTime(kCMTimeZero);
            player->play();
        });

    player->play();
    EXPECT_FLOAT_EQ(player->rate(), 1);
    Clock::advance(0.25);
    EXPECT_NEAR(CMTimeGetSeconds(player->currentTime()), 0.25, 1e-3);
    EXPECT_TRUE(avtest::pixelNear(*layer->contents(), 32, 24, avtest::frameColour(2)));
    Clock::advance(0.2); // past the end at 0.4 s: ended and started over
    EXPECT_EQ(ends, 1);
    EXPECT_NEAR(CMTimeGetSeconds(player->currentTime()), 0.05, 1e-3);
    EXPECT_TRUE(avtest::pixelNear(*layer->contents(), 32, 24, avtest::frameColour(0)));
    Clock::advance(0.8);
    EXPECT_EQ(ends, 3);

    player->pause();
    const double paused = CMTimeGetSeconds(player->currentTime());
    Clock::advance(1.0);
    EXPECT_DOUBLE_EQ(CMTimeGetSeconds(player->currentTime()), paused);
    EXPECT_EQ(ends, 3);
}

TEST_F(PlayerTest, WithoutAnObserverThePlayerStopsAtTheEnd)
{
    auto player = AVPlayer::playerWithURL(url);
    player->play();
    Clock::advance(1.0);
    EXPECT_FLOAT_EQ(player->rate(), 0);
    EXPECT_NEAR(CMTimeGetSeconds(player->currentTime()), 0.4, 0.03);
    // A seek while paused shows the frame on screen at that time.
    auto layer = AVPlayerLayer::playerLayerWithPlayer(player);
    player->seekToTime(CMTimeMakeWithSeconds(0.15, 600));
    EXPECT_TRUE(avtest::pixelNear(*layer->contents(), 32, 24, avtest::frameColour(1)));
}

TEST_F(PlayerTest, ALayerLookedAtLateShowsTheFrameOnScreenThen)
{
    // Three seconds: long enough that a late look skips ahead rather than stepping.
    avtest::writeMovie(host("/var/mobile/Movies/long.mov"), { .width = 64, .height = 48, .frames = 30, .frameRate = 10, .audio = false });
    auto player = AVPlayer::playerWithURL(NSURL::fileURLWithPath("/var/mobile/Movies/long.mov"));
    auto layer = AVPlayerLayer::playerLayerWithPlayer(player);
    player->play();
    Clock::advance(0.25);
    EXPECT_TRUE(avtest::pixelNear(*layer->contents(), 32, 24, avtest::frameColour(2)));

    // Each new frame marks the layer changed, so a frame of the screen is asked for, which reads it.
    for (int i = 3; i < 7; ++i) {
        const auto stamp = layer->changeStamp();
        Clock::advance(0.1);
        ASSERT_GT(layer->changeStamp(), stamp) << "frame " << i;
        EXPECT_TRUE(avtest::pixelNear(*layer->contents(), 32, 24, avtest::frameColour(i))) << "frame " << i;
    }
    // Looked at again only a second later: the frame on screen then.
    Clock::advance(1.1);
    EXPECT_TRUE(avtest::pixelNear(*layer->contents(), 32, 24, avtest::frameColour(17)));
    Clock::advance(0.1); // and one by one again from there
    EXPECT_TRUE(avtest::pixelNear(*player->currentFrame(), 32, 24, avtest::frameColour(18)));
    EXPECT_TRUE(avtest::pixelNear(*layer->contents(), 32, 24, avtest::frameColour(18)));

    // Paused and sought back while nobody looks: the frame at that time when looked at.
    player->pause();
    player->seekToTime(CMTimeMakeWithSeconds(0.55, 600));
    Clock::advance(1.0);
    EXPECT_TRUE(avtest::pixelNear(*layer->contents(), 32, 24, avtest::frameColour(5)));
}

TEST_F(PlayerTest, AFileThatIsNotAMovieShowsNothing)
{
    std::ofstream(host("/var/mobile/Movies/bad.mov"), std::ios::binary) << std::string(1000, 'x');
    auto player = AVPlayer::playerWithURL(NSURL::fileURLWithPath("/var/mobile/Movies/bad.mov"));
    auto layer = AVPlayerLayer::playerLayerWithPlayer(player);
    int ends = 0;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(AVPlayerItemDidPlayToEndTimeNotification, nullptr,
        nullptr, [&](const Ref<NSNotification>&) { ++ends; });
    player->play();
    Clock::advance(1.0);
    EXPECT_EQ(player->currentItem()->status(), AVPlayerItemStatus::failed);
    EXPECT_TRUE(player->currentItem()->error());
    EXPECT_FALSE(layer->isReadyForDisplay());
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(player->currentTime(), kCMTimeZero);
}

} // namespace
