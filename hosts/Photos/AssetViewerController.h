#pragma once
// One library item full screen, on black: a photo upright and aspect-fit, a video playing
// aspect-fit from its start. A horizontal swipe (60 points or more) shows the next or the
// previous item, a swipe down (100 points or more) closes the viewer. A video stops at its end
// and shows a play button in the middle; a tap on it plays the video again from the start.
//
// Main thread only.
#include <Photos/PHFetchResult.h>
#include <Photos/PhotosTypes.h>
#include <UIKit/UIViewController.h>

class AVPlayer;
class UIButton;
class UIImageView;
class UIPanGestureRecognizer;

class AssetViewerController : public UIViewController {
public:
    OBJC_CLASS_WITH_METHODS(AssetViewerController, UIViewController)

    static constexpr CGFloat pageSwipe = 60;
    static constexpr CGFloat closeSwipe = 100;

    AssetViewerController(Ref<PHFetchResult> assets, std::size_t index);
    ~AssetViewerController() override;

    std::size_t index() const { return m_index; }
    const Ref<UIImageView>& imageView() const { return m_imageView; }
    const Ref<UIView>& playerView() const { return m_playerView; }
    const Ref<UIButton>& playButton() const { return m_playButton; }
    // The player of the video on screen; null for a photo.
    const Ref<AVPlayer>& player() const { return m_player; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    bool prefersStatusBarHidden() const override { return true; }

    // Selectors: "handlePan:", "playAgain", "playerDidFinish:".
    void handlePan(Ref<UIPanGestureRecognizer> pan);
    void playAgain();
    void playerDidFinish();

private:
    void show(std::size_t index);
    void stopPlayer();

    Ref<PHFetchResult> m_assets;
    std::size_t m_index;
    Ref<UIImageView> m_imageView;
    Ref<UIView> m_playerView;
    Ref<UIButton> m_playButton;
    Ref<AVPlayer> m_player;
    PHImageRequestID m_request = PHInvalidImageRequestID;
};
