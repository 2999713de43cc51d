// The editor's registration with the runtime, loading, the back button and colour routing.
#include <Tavik/editor/PhotoEditorViewController.h>

#include <Tavik/editor/ColorSlider/ColorSlider.h>

#include <AVFoundation/AVAssetExportSession.h>
#include <Foundation/NSNotificationCenter.h>
#include <UIKit/UIKeyboard.h>
#include <UIKit/UITextView.h>

// Ties the editor to the runtime, prepares it on load and sends the slider's colour to the drawing
// or the text. The names registered here are those that the gesture recognisers, the notification
// centre and the album writer use to call back, so a renamed selector must change in both places.
// Each colon stands for one argument, as in the three-part name of the photo save's completion. On
// load, the keyboard observers are added first, then the views are built, and last the photo or
// video mode is set up.
void PhotoEditorViewController::objcRegisterMethods(Class cls)
{
    objc::addMember<&PhotoEditorViewController::dismissVC>(cls, "dismissVC");
    objc::addMember<&PhotoEditorViewController::doneButtonTapped>(cls, "doneButtonTapped");
    objc::addMember<&PhotoEditorViewController::saveButtonTapped>(cls, "saveButtonTapped");
    objc::addMember<&PhotoEditorViewController::pencilButtonTapped>(cls, "pencilButtonTapped");
    objc::addMember<&PhotoEditorViewController::textButtonTapped>(cls, "textButtonTapped");
    objc::addMember<&PhotoEditorViewController::emojiButtonTapped>(cls, "emojiButtonTapped");
    objc::addMember<&PhotoEditorViewController::stickerButtonTapped>(cls, "stickerButtonTapped");
    objc::addMember<&PhotoEditorViewController::panGesture>(cls, "panGesture:");
    objc::addMember<&PhotoEditorViewController::pinchGesture>(cls, "pinchGesture:");
    objc::addMember<&PhotoEditorViewController::rotationGesture>(cls, "rotationGesture:");
    objc::addMember<&PhotoEditorViewController::tapGesture>(cls, "tapGesture:");
    objc::addMember<&PhotoEditorViewController::clearButtonTapped>(cls, "clearButtonTapped");
    objc::addMember<&PhotoEditorViewController::changedColorWithSlider>(cls, "changedColorWithSlider:");
    objc::addMember<&PhotoEditorViewController::keyboardWillShowWithNotification>(cls, "keyboardWillShowWithNotification:");
    objc::addMember<&PhotoEditorViewController::keyboardWillHideWithNotification>(cls, "keyboardWillHideWithNotification:");
    objc::addMember<&PhotoEditorViewController::playerItemDidReachEnd>(cls, "playerItemDidReachEnd:");
    objc::addMember<&PhotoEditorViewController::imageWithPotentialError>(cls, "image:withPotentialError:contextInfo:");
}

PhotoEditorViewController::PhotoEditorViewController() = default;
PhotoEditorViewController::~PhotoEditorViewController() = default;

void PhotoEditorViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::blackColor());

    auto center = NSNotificationCenter::defaultCenter();
    center->addObserver(this, "keyboardWillShowWithNotification:", UIKeyboardWillShowNotification, nullptr);
    center->addObserver(this, "keyboardWillHideWithNotification:", UIKeyboardWillHideNotification, nullptr);

    buildViews();
    // Read once here, so the flag and its photo or videoURL must be set before the view loads.
    if (checkVideoOrIamge)
        setUpPhotoMode();
    else
        setUpVideoMode();
}

void PhotoEditorViewController::dismissVC()
{
    dismissViewControllerAnimated(true);
}

// Drawing takes precedence over an active text. When neither is going on, the picked colour is
// dropped and both stored colours stay as they were.
void PhotoEditorViewController::changedColorWithSlider(Ref<UIControl> sender)
{
    auto slider = cast<ColorSlider>(sender);
    if (!slider)
        return;
    UIColor picked = slider->internalColor().toUIColor();
    if (isDrawing) {
        drawColor = picked;
        return;
    }
    if (activeTextView) {
        activeTextView->setTextColor(picked);
        // Kept as well, so that the next text added starts in this colour.
        textColor = picked;
    }
}

