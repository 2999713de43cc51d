// Photo and video mode: the photo under the overlay, or the recorded movie looping without
// controls in a child player controller directly below the canvas.
#include <Tavik/editor/PhotoEditorViewController.h>

#include <AVFoundation/AVPlayerItem.h>
#include <CoreMedia/CMTime.h>
#include <Foundation/Log.h>
#include <Foundation/NSNotificationCenter.h>

void PhotoEditorViewController::setUpPhotoMode()
{
    CGRect frame = CGRectMake(0, 0, imageView->frame().size.width, imageView->frame().size.height);
    canvasView->setFrame(frame);
    tempImageView->setFrame(frame);
    imageView->setHidden(false);
    imageView->setImage(photo);
}

void PhotoEditorViewController::setUpVideoMode()
{
    const Ref<UIView>& root = view();
    imageView->setHidden(true);
    tempImageView->setContentMode(UIViewContentMode::scaleAspectFit);
    tempImageView->setFrame(CGRectMake(0, 0, root->frame().size.width, root->frame().size.height));

    // Without a movie there is nothing to play: the canvas lies over the black root view and
    // saving reports the failure.
    if (!videoURL) {
        Log::print("The editor has no video to play");
        return;
    }

    player = AVPlayer::playerWithURL(videoURL);
    playerController = make<AVPlayerViewController>();
    playerController->setShowsPlaybackControls(false);
    playerController->setPlayer(player);

    addChildViewController(playerController);
    root->addSubview(playerController->view());
    playerController->view()->setFrame(root->frame());
    root->insertSubviewBelowSubview(playerController->view(), canvasView);

    NSNotificationCenter::defaultCenter()->addObserver(this, "playerItemDidReachEnd:", AVPlayerItemDidPlayToEndTimeNotification,
        player->currentItem().get());
    player->play();
}

void PhotoEditorViewController::playerItemDidReachEnd(Ref<NSNotification>)
{
    if (!player)
        return;
    player->seekToTime(kCMTimeZero);
    player->play();
}
