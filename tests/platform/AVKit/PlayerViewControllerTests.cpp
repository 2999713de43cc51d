// AVPlayerViewController: its view's layer is a player layer that shows the player's frames.
#include "../AVFoundation/AVTestSupport.h"

#include <AVKit/AVPlayerViewController.h>
#include <Dispatch/Clock.h>

namespace {

using PlayerViewControllerTest = avtest::DeviceTest;

// A controller is given a player before its view exists, and asking for the player layer then
// loads the view with that player attached. The clip is played through the layer, and a second
// player replaces the first to show that the layer stays and only its source changes.
TEST_F(PlayerViewControllerTest, TheViewShowsThePlayersFrames)
{
    avtest::writeMovie(host("/var/mobile/Movies/clip.mov"), { .width = 64, .height = 48, .frames = 4, .frameRate = 10, .audio = false });
    auto controller = make<AVPlayerViewController>();
    controller->setShowsPlaybackControls(false);
    EXPECT_FALSE(controller->showsPlaybackControls());
    auto player = AVPlayer::playerWithURL(NSURL::fileURLWithPath("/var/mobile/Movies/clip.mov"));
    controller->setPlayer(player);
    EXPECT_FALSE(controller->isViewLoaded());

    auto layer = controller->playerLayer(); // loads the view
    ASSERT_TRUE(layer);
    EXPECT_EQ(controller->view()->layer(), layer);
    EXPECT_EQ(layer->player(), player);
    EXPECT_TRUE(controller->isReadyForDisplay());
    player->play();
    Clock::advance(0.15);
    // At ten frames a second, frame 1 covers 0.1 s to 0.2 s, so 0.15 s falls in its middle.
    EXPECT_TRUE(avtest::pixelNear(*layer->contents(), 32, 24, avtest::frameColour(1)));

    // Another player takes over the same layer.
    auto other = AVPlayer::playerWithURL(NSURL::fileURLWithPath("/var/mobile/Movies/clip.mov"));
    controller->setPlayer(other);
    EXPECT_EQ(layer->player(), other);
    // `other` has not played, so frame 0 replaces the first player's frame 1.
    EXPECT_TRUE(avtest::pixelNear(*layer->contents(), 32, 24, avtest::frameColour(0)));
}

} // namespace
