#pragma once
// PhotoEditorViewController: the full-screen editor the camera screen opens on a capture. It
// shows the photo (photo mode) or loops the video without controls under a transparent canvas
// (video mode), lets the user draw freehand on the overlay layer in the colour picked on the
// slider, and saves the result: a photo is flattened at the screen's scale and handed to the
// album writer; a video is exported with the overlay composited over every frame into
// "video.mp4" in the Documents folder and added to the library. The back button leaves and
// discards everything.
//
// Opening it: create it, set modal presentation full screen and transition cross-dissolve, set
// `photo` or `videoURL` and `checkVideoOrIamge` (true = photo), then present it without
// animation. The inputs are read once, while the view loads.
//
// The view tree (window points on a 390 × 844 screen):
//   canvasView (the root's bounds) ⊃ imageView (the photo, aspect fill), tempImageView (the
//   drawing as its image at scale 1; placed objects as its subviews); in video mode the player
//   controller's view lies directly below canvasView. Above: topToolbar (back), doneButton,
//   bottomToolbar (save), sidebarView (draw, text, emoji, sticker, clear), deleteView and the
//   colour slider.
//
// Situations and what they show: browsing (toolbars and sidebar; after loading), drawing
// (done button and slider; between the draw and done buttons), keyboard shown (done and slider).
// Touches on the canvas reach this controller's touch handlers while tempImageView does not
// take touches (browsing before the first placed object, and drawing); outside drawing mode they
// do nothing.
//
// Saving runs off the main thread (export, library, image manager) and comes back to the main
// queue for every toast and the dismissal; each completion holds the editor until it has run.
// One save runs at a time: a tap on save while one is running is ignored. A failed save shows a
// red "Failed" toast and leaves the editor open; a successful one shows a green toast and
// dismisses it.
//
// The editor registers for the keyboard notifications and the end of its player's item; the
// notification centre holds it weakly, so nothing needs to be unregistered.
//
// Main thread only.
#include <Tavik/camera/TKBlurControl.h>
#include <Tavik/editor/DeleteView.h>
#include <Tavik/pickers/EmojiPickerDelegate.h>
#include <Tavik/pickers/StickerPickerDelegate.h>

#include <AVFoundation/AVPlayer.h>
#include <AVKit/AVPlayerViewController.h>
#include <CoreGraphics/CGAffineTransform.h>
#include <Foundation/NSError.h>
#include <Foundation/NSNotification.h>
#include <Foundation/NSURL.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGestureRecognizer.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UITextView.h>
#include <UIKit/UIViewController.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class AVAssetExportSession;
class ColorSlider;
class UIPanGestureRecognizer;

class PhotoEditorViewController : public UIViewController, public UIGestureRecognizerDelegate, public UITextViewDelegate,
                                  public StickerPickerDelegate, public EmojiPickerDelegate {
public:
    OBJC_CLASS_WITH_METHODS(PhotoEditorViewController, UIViewController)

    // Where the movie export writes, in the Documents folder; replaced by every export.
    static constexpr const char* exportFileName = "video.mp4";
    static constexpr CGFloat strokeWidth = 5.0;

    PhotoEditorViewController();
    ~PhotoEditorViewController() override;

    // --- Fields, in declaration order --------------------------------------------------------
    Ref<UIView> canvasView;
    Ref<UIImageView> imageView;
    Ref<UIImageView> tempImageView;
    Ref<NSURL> videoURL;                     // input (video mode)
    Ref<AVPlayer> player;                    // video mode
    Ref<AVPlayerViewController> playerController;
    bool checkVideoOrIamge = false;          // input: true photo mode, false video mode
    Ref<UIImage> photo;                      // input (photo mode)
    UIColor drawColor = UIColor::whiteColor();
    UIColor textColor = UIColor::whiteColor();
    bool isDrawing = false;
    std::optional<CGPoint> lastPoint;        // tempImageView's coordinates
    bool swiped = false;
    std::optional<CGPoint> lastPanPoint;
    std::optional<CGAffineTransform> lastTextViewTransform;
    std::optional<CGPoint> lastTextViewTransCenter;
    Ref<UIFont> lastTextViewFont;
    Ref<UITextView> activeTextView;
    Ref<UIImageView> imageViewToPan;
    Ref<ColorSlider> colorSlider;
    Ref<UIView> topToolbar;
    Ref<UIView> bottomToolbar;
    Ref<UIView> sidebarView;
    Ref<TKBlurControl> doneButton;
    Ref<TKBlurControl> backButton;
    Ref<TKBlurControl> drawButton;
    Ref<TKBlurControl> textButton;
    Ref<TKBlurControl> stickerButton;
    Ref<TKBlurControl> emojiButton;
    Ref<TKBlurControl> saveButton;
    Ref<TKBlurControl> clearButton;
    Ref<DeleteView> deleteView;

    // --- UIViewController ----------------------------------------------------------------------
    void viewDidLoad() override;
    bool prefersStatusBarHidden() const override { return true; }

    // --- Actions (sent through the runtime by their selector names) -------------------------
    void dismissVC();
    void doneButtonTapped();
    void saveButtonTapped();
    void pencilButtonTapped();
    void textButtonTapped();
    void emojiButtonTapped();
    void stickerButtonTapped();
    void clearButtonTapped();
    void changedColorWithSlider(Ref<UIControl> sender);
    void keyboardWillShowWithNotification(Ref<NSNotification> notification);
    void keyboardWillHideWithNotification(Ref<NSNotification> notification);
    void playerItemDidReachEnd(Ref<NSNotification> notification);
    // The album writer's completion for a photo save.
    void imageWithPotentialError(Ref<UIImage> image, Ref<NSError> error, void* contextInfo);

    // --- Drawing ---------------------------------------------------------------------------------
    void touchesBegan(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesMoved(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    void touchesEnded(const UITouchSet& touches, const Ref<UIEvent>& event) override;
    // One straight, round-capped segment in drawColor burnt into tempImageView's image (an image
    // of tempImageView's frame size at scale 1, the earlier drawing copied first).
    void strokeSegment(CGPoint from, CGPoint to);

    // --- Saving ----------------------------------------------------------------------------------
    void exportVideo(const Ref<NSURL>& url);
    // Deletes the file at the URL's path if there is one; false (with the error) when a file is
    // there and cannot be removed.
    static bool removeFileIfPresent(const Ref<NSURL>& url, Ref<NSError>* error);
    // True from a tap on save until its chain has reported.
    bool isSaving() const { return m_runningSave != nullptr; }

    // --- Placed objects (PhotoEditorObjects.cpp) --------------------------------------------
    // The pickers' choices become image objects of 150 x 150 at the canvas's middle, on top.
    void didSelectEmoji(const Ref<UIImage>& image) override;
    void didSelectSticker(const std::string& name) override;
    // Pan (one finger), pinch, rotation (all with this editor as delegate) and tap.
    void attachGestures(const Ref<UIView>& object);
    // The direct subviews of `view` that are image views, back to front.
    static std::vector<Ref<UIImageView>> subImageViewsWithView(const Ref<UIView>& view);
    // The image object whose painted pixel lies under the recogniser's location, looked for
    // from the front (the top one wins where painted parts overlap); null over nothing painted.
    Ref<UIImageView> touchedImageView(UIGestureRecognizer& recognizer);
    void panGesture(Ref<UIGestureRecognizer> recognizer);
    void pinchGesture(Ref<UIGestureRecognizer> recognizer);
    void rotationGesture(Ref<UIGestureRecognizer> recognizer);
    void tapGesture(Ref<UIGestureRecognizer> recognizer);
    // Moves an object by one pan event and runs the delete zone. A drag that ends over the zone
    // deletes the object; one that is cancelled closes the same way but never deletes.
    void dragOverlay(const Ref<UIView>& object, UIPanGestureRecognizer& recognizer);
    // Raises the object and pulses it to 1.2 times its size and back over 0.4 s.
    void scaleEffectWithView(const Ref<UIView>& object);

    // --- Text objects (PhotoEditorText.cpp) ---------------------------------------------------
    void textViewDidBeginEditing(UITextView* textView) override;
    void textViewDidChange(UITextView* textView) override;
    void textViewDidEndEditing(UITextView* textView) override;

    // --- UIGestureRecognizerDelegate: object gestures work together -------------------------
    bool gestureRecognizerShouldRecognizeSimultaneouslyWith(UIGestureRecognizer*, UIGestureRecognizer*) override { return true; }
    bool gestureRecognizerShouldRequireFailureOf(UIGestureRecognizer*, UIGestureRecognizer*) override { return false; }
    bool gestureRecognizerShouldBeRequiredToFailBy(UIGestureRecognizer*, UIGestureRecognizer*) override { return false; }

private:
    Ref<PhotoEditorViewController> self();
    void addImageObject(const Ref<UIImageView>& object, const std::function<void(UIImageView&)>& loadImage);
    // PhotoEditorLayout.cpp
    void buildViews();
    void setSliderHidden(bool hidden);
    Ref<TKBlurControl> makeButton(UIView& parent, const std::string& icon, const UIColor& accent, CGFloat iconSize,
        CGFloat cornerRadius, const char* action);
    // PhotoEditorModes.cpp
    void setUpPhotoMode();
    void setUpVideoMode();
    // PhotoEditorKeyboard.cpp: the two halves of the visibility table the situations share.
    void showEditingControls();
    void showBrowsingControls();
    // PhotoEditorSaving.cpp
    void savePhoto();
    void startExport(const Ref<AVAssetExportSession>& exporter);

    // The save that is running: it holds the editor until its last step has reported.
    Ref<PhotoEditorViewController> m_runningSave;

public:
    // The last steps of a save, on the main thread: the toast, and the dismissal on success.
    void reportVideoSaved();
    void reportSaveFailed(const char* message, const char* icon);
};
