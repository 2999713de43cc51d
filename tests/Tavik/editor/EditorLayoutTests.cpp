// The editor's views after loading: where every control sits on the default device, how it
// looks, which situations show which controls, and the two modes.
#include "EditorFixture.h"

#include <Tavik/editor/ColorSlider/ColorSlider.h>

#include <AVFoundation/AVPlayerItem.h>
#include <CoreMedia/CMTime.h>
#include <Foundation/NSNotificationCenter.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIKeyboard.h>

namespace {

// Gathers the expected look of each control and reduces the screen to six visibility flags, so a
// test can compare a whole situation at once.
struct EditorLayout : EditorFixture {
    // The controls in the order of the table, with their frames in window points, icon, accent
    // and corner radius.
    struct Control {
        const char* name;
        // Borrowed from the editor: build the table after presenting and do not keep it beyond the
        // editor.
        TKBlurControl* button;
        CGRect frame;
        const char* icon;
        UIColor accent;
        CGFloat radius;
    };
    // The frames follow from the 390 x 844 screen. Done is at 390 - 15 - 40 = 335 and save at 390
    // - 20 - 50 = 320, 844 - 30 - 50 = 764. The sidebar holds five 50-point buttons with gaps of
    // 20, 330 in all, so it starts at (844 - 330) / 2 = 257 and each button is 70 below the last.
    // Each radius is half the side, which makes the buttons round.
    std::vector<Control> controls() const
    {
        const UIColor white = UIColor::whiteColor();
        return {
            { "back", editor->backButton.get(), CGRectMake(15, 50, 40, 40), "chevron.left", white, 20 },
            { "done", editor->doneButton.get(), CGRectMake(335, 50, 40, 40), "checkmark", UIColor::systemGreenColor(), 20 },
            { "save", editor->saveButton.get(), CGRectMake(320, 764, 50, 50), "paperplane.fill", UIColor::systemBlueColor(), 25 },
            { "draw", editor->drawButton.get(), CGRectMake(325, 257, 50, 50), "scribble", white, 25 },
            { "text", editor->textButton.get(), CGRectMake(325, 327, 50, 50), "textformat", white, 25 },
            { "emoji", editor->emojiButton.get(), CGRectMake(325, 397, 50, 50), "face.smiling.fill", white, 25 },
            { "sticker", editor->stickerButton.get(), CGRectMake(325, 467, 50, 50), "sparkles", white, 25 },
            { "clear", editor->clearButton.get(), CGRectMake(325, 537, 50, 50), "trash.fill", white, 25 },
        };
    }
    // Shown on screen: the view and every ancestor up to the window not hidden.
    static bool visible(const UIView& view)
    {
        // A view's own flag says nothing about its parents: the back button stays unhidden while
        // its hidden toolbar takes it off the screen. Opacity is not considered.
        for (const UIView* v = &view; v; v = v->superviewPointer())
            if (v->isHidden())
                return false;
        return true;
    }
    // The field order matters, because shown() and the two constants below fill the fields by
    // position.
    struct Visibility {
        bool top, bottom, sidebar, done, slider, deleteZone;
        bool operator==(const Visibility&) const = default;
    };
    // Samples the views at the moment of the call; settle first if an action may still have
    // pending work.
    Visibility shown() const
    {
        return { visible(*editor->topToolbar), visible(*editor->bottomToolbar), visible(*editor->sidebarView), visible(*editor->doneButton),
            visible(*editor->colorSlider), visible(*editor->deleteView) };
    }
    // The notification carries no sender and no user info, so it tests the switch of controls
    // without any keyboard frame.
    static void post(const char* name) { NSNotificationCenter::defaultCenter()->postNotificationName(name, nullptr); }
};

// The three browsing groups are shown while done, the slider and the delete zone are hidden.
constexpr EditorLayout::Visibility browsing { true, true, true, false, false, false };
// The opposite for the first five flags; the delete zone stays hidden here too, as it belongs to
// dragging an object.
constexpr EditorLayout::Visibility editing { false, false, false, true, true, false };

} // namespace

TEST_F(EditorLayout, ControlsSitWhereTheTableSaysWithTheirIconsAccentsAndRadii)
{
    presentPhoto();
    for (const auto& control : controls()) {
        SCOPED_TRACE(control.name);
        EXPECT_EQ(frameInWindow(*control.button), control.frame);
        // Asserted because the next line dereferences the image to read its symbol name.
        ASSERT_TRUE(control.button->img->image());
        EXPECT_EQ(control.button->img->image()->symbolName(), control.icon);
        // Colours are compared through CGColor, by their components, so two separately made
        // UIColor values can match.
        EXPECT_EQ(control.button->img->tintColor().CGColor(), control.accent.CGColor());
        EXPECT_EQ(control.button->layer()->cornerRadius(), control.radius);
        EXPECT_TRUE(control.button->clipsToBounds());
    }
    EXPECT_EQ(frameInWindow(*editor->sidebarView), CGRectMake(325, 257, 50, 330));
    EXPECT_EQ(frameInWindow(*editor->topToolbar), CGRectMake(0, 50, 390, 40)) << "50 below the top, whatever the safe area";
    EXPECT_EQ(frameInWindow(*editor->bottomToolbar), CGRectMake(0, 764, 390, 50)) << "30 above the bottom";
    // Centred at (390 - 140) / 2 = 125, with its bottom edge at 814, 30 above the screen's.
    EXPECT_EQ(frameInWindow(*editor->deleteView), CGRectMake(125, 734, 140, 80));
    // Its middle is 342.5 + 7.5 = 350, the same as the sidebar's 325 + 25. Vertically 327 + 95 =
    // 422 is the middle of the screen.
    EXPECT_EQ(frameInWindow(*editor->colorSlider), CGRectMake(342.5, 327, 15, 190)) << "on the sidebar's axis";
    EXPECT_EQ(editor->colorSlider->orientation(), COrientation::vertical);
    EXPECT_TRUE(cast<DefaultPreviewView>(editor->colorSlider->previewView()));
    EXPECT_EQ(editor->colorSlider->color().CGColor(), UIColor::whiteColor().CGColor());
    EXPECT_EQ(editor->deleteView->layer()->cornerRadius(), 15);
    EXPECT_EQ(editor->deleteView->layer()->cornerCurve(), kCACornerCurveContinuous);
    EXPECT_EQ(editor->deleteView->deleteLabel->text(), "Drag here to remove");
    EXPECT_EQ(editor->deleteView->deleteIcon->image()->symbolName(), "trash");
    EXPECT_EQ(editor->backButton->superview(), editor->topToolbar) << "the back button lives in the toolbar, the done button in the root";
    EXPECT_EQ(editor->doneButton->superview(), editor->view());
}

TEST_F(EditorLayout, PhotoModeShowsThePhotoUnderTheOverlayWithTheBrowsingControls)
{
    // Kept in a variable so that the image shown by the editor can be compared with this very
    // photo.
    auto photo = solidPhoto(300, 400, { 40, 60, 200 });
    presentPhoto(photo);
    EXPECT_TRUE(editor->prefersStatusBarHidden());
    EXPECT_EQ(editor->view()->backgroundColor()->CGColor(), UIColor::blackColor().CGColor());
    const CGRect screen = CGRectMake(0, 0, 390, 844);
    EXPECT_EQ(editor->canvasView->frame(), screen);
    EXPECT_EQ(editor->imageView->frame(), screen);
    EXPECT_EQ(editor->tempImageView->frame(), screen);
    EXPECT_EQ(editor->imageView->image(), photo);
    EXPECT_FALSE(editor->imageView->isHidden());
    EXPECT_EQ(editor->imageView->contentMode(), UIViewContentMode::scaleAspectFill);
    EXPECT_EQ(editor->tempImageView->contentMode(), UIViewContentMode::scaleAspectFill);
    // Until something is placed or an editing session ends, touches pass through the overlay to
    // what lies below.
    EXPECT_FALSE(editor->tempImageView->isUserInteractionEnabled());
    EXPECT_FALSE(editor->tempImageView->image());
    EXPECT_FALSE(editor->player);
    EXPECT_EQ(shown(), browsing);
}

TEST_F(EditorLayout, DrawDoneAndTheKeyboardSwitchTheVisibleControls)
{
    presentPhoto();
    // The steps run in order on one editor, each starting from the state the previous one left.
    // For instance the overlay still takes touches when the keyboard shows because done turned
    // that on before.
    struct Step {
        const char* what;
        std::function<void()> act;
        EditorLayout::Visibility expected;
        // False just after the draw button, so that strokes reach the canvas instead of stopping
        // at the overlay.
        bool overlayTakesTouches;
    };
    const Step steps[] = {
        { "draw button", [&] { tap(*editor->drawButton); }, editing, false },
        { "done button", [&] { tap(*editor->doneButton); }, browsing, true },
        { "keyboard will show", [] { post(UIKeyboardWillShowNotification); }, editing, true },
        { "keyboard will hide", [] { post(UIKeyboardWillHideNotification); }, browsing, true },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        settle();
        EXPECT_EQ(shown(), step.expected);
        EXPECT_EQ(editor->tempImageView->isUserInteractionEnabled(), step.overlayTakesTouches);
    }
    // The keyboard shows the same controls as drawing does, but must not switch drawing on.
    EXPECT_FALSE(editor->isDrawing);
}

TEST_F(EditorLayout, BackDismissesAnimatedAndDiscardsTheDrawing)
{
    presentPhoto();
    tap(*editor->drawButton);
    UITouchSynthesis::drag(CGPointMake(100, 300), CGPointMake(200, 400), 0.2);
    // Done comes before back because the back button sits in the top toolbar, which is hidden
    // while drawing.
    tap(*editor->doneButton);
    // Makes sure there is a drawing to lose; without it the empty library at the end would prove
    // little.
    ASSERT_TRUE(editor->tempImageView->image());
    tap(*editor->backButton);
    EXPECT_TRUE(editor->isBeingDismissed()) << "animated: still on its way out";
    // Moves the manual clock past the dismissal animation, after which the root presents nothing.
    advance(0.3);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(library(PHAssetMediaType::Image)->count(), 0u);
}

TEST_F(EditorLayout, VideoModeLoopsThePlayerWithoutControlsUnderTheCanvas)
{
    auto url = writeMovie({ .seconds = 1 });
    presentVideo(url);
    ASSERT_TRUE(editor->player);
    ASSERT_TRUE(editor->playerController);
    EXPECT_FALSE(editor->playerController->showsPlaybackControls());
    EXPECT_EQ(editor->playerController->player(), editor->player);
    EXPECT_EQ(editor->playerController->parentViewController(), editor);
    const auto& subviews = editor->view()->subviews();
    // Guards the two index accesses below. Subviews are listed from back to front, so index 0 is
    // the rearmost.
    ASSERT_GE(subviews.size(), 2u);
    EXPECT_EQ(subviews[0], editor->playerController->view()) << "directly below the canvas";
    EXPECT_EQ(subviews[1], editor->canvasView);
    EXPECT_EQ(editor->playerController->view()->frame(), CGRectMake(0, 0, 390, 844));
    EXPECT_EQ(editor->tempImageView->frame(), CGRectMake(0, 0, 390, 844));
    // Video mode fits the overlay's image inside the view, where photo mode fills the view with
    // it.
    EXPECT_EQ(editor->tempImageView->contentMode(), UIViewContentMode::scaleAspectFit);
    EXPECT_TRUE(editor->imageView->isHidden());
    EXPECT_EQ(shown(), browsing);

    // Playing, and back at the start after each end.
    EXPECT_EQ(editor->player->rate(), 1);
    // Half a second in, the movie has not ended yet, so readiness is checked on the first pass.
    advance(0.5);
    EXPECT_TRUE(editor->playerController->isReadyForDisplay());
    // Each lap starts near 0.5 in the movie. Advancing 0.6 crosses the end at 1 and lands near
    // 0.1, inside the open range from 0 to 0.5; the final 0.4 returns to about 0.5 for the next
    // lap. Two laps show that the loop repeats and does not restart just once.
    for (int lap = 0; lap < 2; ++lap) {
        SCOPED_TRACE(lap);
        advance(0.6); // past the end of the one-second movie
        EXPECT_EQ(editor->player->rate(), 1);
        double position = CMTimeGetSeconds(editor->player->currentTime());
        EXPECT_GT(position, 0.0);
        EXPECT_LT(position, 0.5);
        advance(0.4);
    }
}

TEST_F(EditorLayout, VideoModeWithoutAMovieIsAnEmptyCanvasOverBlack)
{
    presentVideo(nullptr);
    EXPECT_FALSE(editor->player);
    EXPECT_FALSE(editor->playerController);
    // With no player view inserted, the canvas itself is the rearmost subview.
    EXPECT_EQ(editor->view()->subviews().front(), editor->canvasView);
    EXPECT_EQ(shown(), browsing);
    tap(*editor->drawButton);
    UITouchSynthesis::drag(CGPointMake(100, 300), CGPointMake(200, 300), 0.2);
    EXPECT_TRUE(editor->tempImageView->image()) << "drawing still works";
}
