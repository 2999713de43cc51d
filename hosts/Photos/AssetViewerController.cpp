/*
 * Shows one item of a fetch result at a time, with show as the single way to change it: it stops
 * the old player, drops the old image request, asks for the new picture and, for a video, starts a
 * player in the view above the picture. Pans lead to show or to closing the viewer, and the
 * end-of-play notification reveals the button that leads to playAgain. m_index and m_player are
 * the shared state: late pictures are checked against the first, and the replay methods do nothing
 * without the second.
 */
#include "AssetViewerController.h"

#include <AVFoundation/AVPlayer.h>
#include <AVFoundation/AVPlayerItem.h>
#include <AVFoundation/AVPlayerLayer.h>
#include <Foundation/NSNotificationCenter.h>
#include <Photos/PHAsset.h>
#include <Photos/PHImageManager.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIPanGestureRecognizer.h>
#include <UIKit/UIScreen.h>

#include <cmath>

namespace {

// A view whose layer shows a player.
class PlayerView : public UIView {
public:
    OBJC_CLASS(PlayerView, UIView)
    Class layerClass() const override { return AVPlayerLayer::classObject(); }
    // The cast holds because layerClass makes this view's layer an AVPlayerLayer.
    AVPlayerLayer& playerLayer() const { return static_cast<AVPlayerLayer&>(*layer()); }
};

} // namespace

void AssetViewerController::objcRegisterMethods(Class cls)
{
    // These names must match the selectors given to the button, the gesture recognizer and the
    // notification centre in viewDidLoad.
    objc::addMember<&AssetViewerController::handlePan>(cls, "handlePan:");
    objc::addMember<&AssetViewerController::playAgain>(cls, "playAgain");
    objc::addMember<&AssetViewerController::playerDidFinish>(cls, "playerDidFinish");
}

AssetViewerController::AssetViewerController(Ref<PHFetchResult> assets, std::size_t index)
    : m_assets(std::move(assets))
    , m_index(index)
{
}

AssetViewerController::~AssetViewerController()
{
    // The observer was registered as a plain pointer, so it has to be removed before the object is
    // gone.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    PHImageManager::defaultManager()->cancelImageRequest(m_request);
}

void AssetViewerController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::blackColor());

    m_imageView = make<UIImageView>();
    m_imageView->setContentMode(UIViewContentMode::scaleAspectFit);
    view()->addSubview(m_imageView);

    m_playerView = make<PlayerView>();
    m_playerView->setHidden(true);
    view()->addSubview(m_playerView);

    m_playButton = UIButton::buttonWithType(UIButtonType::system);
    m_playButton->setImage(UIImage::systemImageNamed("play.circle.fill", UIImageSymbolConfiguration::configurationWithPointSize(64)), UIControlStateNormal);
    m_playButton->setTintColor(UIColor::whiteColor());
    m_playButton->addTarget(ref(this), sel_registerName("playAgain"), UIControlEventTouchUpInside);
    m_playButton->setHidden(true);
    view()->addSubview(m_playButton);

    view()->addGestureRecognizer(make<UIPanGestureRecognizer>(ref(this), sel_registerName("handlePan:")));
    NSNotificationCenter::defaultCenter()->addObserver(this, "playerDidFinish", AVPlayerItemDidPlayToEndTimeNotification, nullptr);
    // Comes last because show uses the image view, the player view and the button made above.
    show(m_index);
}

void AssetViewerController::viewDidLayoutSubviews()
{
    UIViewController::viewDidLayoutSubviews();
    CGRect b = view()->bounds();
    m_imageView->setFrame(b);
    m_playerView->setFrame(b);
    m_playButton->setFrame(CGRectMake(CGRectGetMidX(b) - 40, CGRectGetMidY(b) - 40, 80, 80));
}

void AssetViewerController::stopPlayer()
{
    if (m_player)
        m_player->pause();
    // m_playerView is declared as a UIView but made as a PlayerView in viewDidLoad, so this must
    // not run before the view has loaded.
    static_cast<PlayerView&>(*m_playerView).playerLayer().setPlayer(nullptr);
    m_player = nullptr;
    m_playerView->setHidden(true);
    m_playButton->setHidden(true);
}

void AssetViewerController::show(std::size_t index)
{
    auto asset = m_assets->objectAtIndex(index);
    if (!asset)
        return;
    // Set before the request, since the callback looks up the item on screen through m_index. A
    // null asset has already returned and leaves the current item as it was.
    m_index = index;
    stopPlayer();
    auto manager = PHImageManager::defaultManager();
    manager->cancelImageRequest(m_request);
    m_imageView->setImage(nullptr);
    // The whole picture at the screen's pixels: a photo, or a video's first frame until it plays.
    CGSize screen = UIScreen::mainScreen()->bounds().size;
    CGFloat scale = UIScreen::mainScreen()->scale();
    // Held weakly so that a pending request does not keep a closed viewer alive.
    Weak<AssetViewerController> weak = ref(this);
    std::string identifier = asset->localIdentifier();
    m_request = manager->requestImageForAsset(asset, CGSizeMake(screen.width * scale, screen.height * scale), PHImageContentMode::aspectFit,
        nullptr, [weak, identifier](const Ref<UIImage>& image, const PlistDictionary&) {
            auto self = weak.lock();
            auto shown = self ? self->m_assets->objectAtIndex(self->m_index) : nullptr;
            // A picture that arrives after a swipe to another item carries the old identifier and
            // is dropped.
            if (image && shown && shown->localIdentifier() == identifier)
                self->m_imageView->setImage(image);
        });
    if (asset->mediaType() != PHAssetMediaType::Video)
        return;
    m_player = AVPlayer::playerWithURL(asset->fileURL());
    static_cast<PlayerView&>(*m_playerView).playerLayer().setPlayer(m_player);
    m_playerView->setHidden(false);
    m_player->play();
}

void AssetViewerController::handlePan(Ref<UIPanGestureRecognizer> pan)
{
    if (pan->state() != UIGestureRecognizerState::ended)
        return;
    CGPoint moved = pan->translationInView(view());
    // Only the finished pan counts, and its larger direction decides. A move of (-80, 30) shows
    // the next item and (30, 120) closes the viewer, while (-80, 90) does neither: it is mostly
    // vertical but short of 100. A sideways swipe past the first or last item changes nothing.
    if (std::abs(moved.x) > std::abs(moved.y) && std::abs(moved.x) >= pageSwipe) {
        if (moved.x < 0 && m_index + 1 < m_assets->count())
            show(m_index + 1);
        else if (moved.x > 0 && m_index > 0)
            show(m_index - 1);
    } else if (moved.y >= closeSwipe && moved.y > std::abs(moved.x)) {
        // Stopped first so that the video does not play on during the closing animation.
        stopPlayer();
        dismissViewControllerAnimated(true);
    }
}

void AssetViewerController::playerDidFinish()
{
    // The player is kept at its end so that playAgain can reuse it; with a photo on screen there
    // is none and the button stays hidden.
    if (m_player)
        m_playButton->setHidden(false);
}

void AssetViewerController::playAgain()
{
    if (!m_player)
        return;
    m_playButton->setHidden(true);
    // The player stands at the end of the video, so it has to go back to zero before it can play
    // again.
    m_player->seekToTime(kCMTimeZero);
    m_player->play();
}
