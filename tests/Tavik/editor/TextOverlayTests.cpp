// Text objects: the text button opens the keyboard on a new text that rises to the editing
// spot, typing grows its box, the slider colours it while it is edited, done flies it back with
// its own rotation and size, and the saved photo shows it.
#include "EditorFixture.h"

#include <Tavik/editor/ColorSlider/ColorSlider.h>

#include <UIKit/UIKeyboard.h>
#include <UIKit/UITextView.h>

#include <cmath>

namespace {

// Follows a text object through its life in the editor: created, typed into, coloured, put down,
// edited again, pinched and saved. Each case starts with a plain photo on screen and mostly goes
// through the helpers, which wait out the 0.3 second flights before anything is measured. Keys go
// to whatever is first responder, so typing needs a text in editing, and touches go to fixed
// window points. The text being edited is the one the editor holds as active; after done there is
// none.
struct TextOverlays : EditorFixture {
    static constexpr RGB photoColour { 40, 60, 200 };

    void SetUp() override
    {
        EditorFixture::SetUp();
        presentPhoto(solidPhoto(300, 400, photoColour));
    }
    Ref<UITextView> addText()
    {
        tap(*editor->textButton);
        advance(0.3);
        return editor->activeTextView;
    }
    // Keys reach the first responder as the keyboard sends them.
    static void type(const std::string& text)
    {
        // Null when there is no first responder or it does not take keys, for instance after done.
        auto* input = dynamic_cast<UIKeyInput*>(UIResponder::currentFirstResponder().get());
        ASSERT_NE(input, nullptr) << "nothing takes typed text";
        // Sends one byte per key, so the text must be plain ASCII; a backspace character deletes.
        for (char c : text) {
            if (c == '\b')
                input->deleteBackward();
            else
                input->insertText(std::string(1, c));
        }
    }
    void done()
    {
        tap(*editor->doneButton);
        advance(0.3);
    }
};

TEST_F(TextOverlays, TheTextButtonOpensTheKeyboardOnANewTextThatRisesToTheTop)
{
    // Taps directly instead of using the helper, because the first checks need the text before it
    // has risen.
    tap(*editor->textButton);
    auto text = editor->activeTextView;
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->superview(), editor->tempImageView);
    EXPECT_EQ(text->bounds().size, CGSizeMake(390, 30));
    // The middle of 844 points is 422, and half the box's height of 30 is 15, so the centre lies
    // at 437. This is the place the text flies back to later.
    EXPECT_EQ(editor->lastTextViewTransCenter, CGPointMake(195, 437)) << "made with its top at the canvas's middle";
    EXPECT_TRUE(text->isFirstResponder());
    EXPECT_EQ(text->font()->fontName(), "Helvetica");
    EXPECT_EQ(text->font()->pointSize(), 40);
    EXPECT_EQ(text->autocorrectionType(), UITextAutocorrectionType::no);
    EXPECT_FALSE(text->isScrollEnabled());
    EXPECT_EQ(text->textAlignment(), NSTextAlignment::center);
    EXPECT_NEAR(text->layer()->shadowOpacity(), 0.2, 1e-6);
    EXPECT_EQ(text->gestureRecognizers().size(), 5u) << "the four object gestures and its own editing tap";
    advance(0.3);
    EXPECT_EQ(text->center(), CGPointMake(195, 100));
    EXPECT_TRUE(UIKeyboard::isVisible());
    EXPECT_FALSE(editor->doneButton->isHidden());
    EXPECT_FALSE(editor->colorSlider->isHidden());
    EXPECT_TRUE(editor->sidebarView->isHidden());
}

TEST_F(TextOverlays, TypingGrowsTheBoxDownwardsAndReturnNeverEndsEditing)
{
    auto text = addText();
    CGFloat top = text->frame().origin.y;
    type("Hi");
    CGFloat oneLine = text->frame().size.height;
    type("\nthere\n");
    EXPECT_TRUE(text->isFirstResponder()) << "return adds a line, it does not close the keyboard";
    EXPECT_EQ(text->text(), "Hi\nthere\n");
    // The trailing return opens an empty third line, so the box gains two lines, each taller than
    // the 40 point font size.
    EXPECT_GT(text->frame().size.height, oneLine + 2 * 40);
    EXPECT_EQ(text->frame().origin.y, top) << "the top stays";
    // Seven deletions remove both returns and the five letters between them, so the box must
    // shrink back as well.
    type("\b\b\b\b\b\b\b");
    EXPECT_EQ(text->text(), "Hi");
    EXPECT_EQ(text->frame().size.height, oneLine);
}

TEST_F(TextOverlays, TheSliderColoursTheEditedTextOnly)
{
    auto text = addText();
    type("Hey");
    UITouchSynthesis::tap(CGPointMake(350, 403)); // green on the bar
    EXPECT_NEAR(text->textColor().CGColor().green, 1.0, 0.01);
    EXPECT_LT(text->textColor().CGColor().red, 0.05);
    EXPECT_EQ(editor->textColor.CGColor(), text->textColor().CGColor());
    done();
    EXPECT_FALSE(UIKeyboard::isVisible());
    EXPECT_FALSE(editor->activeTextView);
    CGColor kept = text->textColor().CGColor();
    // A hidden view takes no touches. The slider is shown by hand so that the tap really reaches
    // it and the unchanged colour proves something.
    editor->colorSlider->setHidden(false);
    UITouchSynthesis::tap(CGPointMake(350, 327)); // white
    EXPECT_EQ(text->textColor().CGColor(), kept) << "a text that is not edited keeps its colour";
}

TEST_F(TextOverlays, ARotatedPinchedTextIsStraightAndFortyWhileEditedAndReturnsAfter)
{
    auto text = addText();
    type("Hello");
    done();
    CGPoint resting = text->center();
    EXPECT_EQ(resting, CGPointMake(195, 437)) << "flown back to where it was made";
    // Rotation and size are set directly rather than by gestures, so that the values coming back
    // can be compared exactly.
    text->setTransform(CGAffineTransformMakeRotation(0.4));
    text->setFont(text->font()->fontWithSize(60));

    UITouchSynthesis::tap(resting); // a tap on the text edits it again
    advance(0.3);
    ASSERT_EQ(editor->activeTextView, text);
    EXPECT_TRUE(CGAffineTransformIsIdentity(text->transform()));
    EXPECT_EQ(text->font()->pointSize(), 40);
    EXPECT_EQ(text->center(), CGPointMake(195, 100));
    done();
    // A rotation by r stores cos r in a and sin r in b, so this recovers the angle.
    EXPECT_NEAR(std::atan2(text->transform().b, text->transform().a), 0.4, 1e-9);
    EXPECT_EQ(text->font()->pointSize(), 60);
    EXPECT_EQ(text->center(), resting);
}

TEST_F(TextOverlays, APinchResizesTheFontAndTheBoxFollows)
{
    auto text = addText();
    type("Hi");
    done();
    CGFloat width = text->bounds().size.width;
    // A text is as wide as the canvas until it is pinched.
    EXPECT_EQ(width, 390);
    UITouchSynthesis::pinch(text->center(), 1.5, 0.3);
    // 40 x 1.5 = 60, with some slack for a pinch made of separate touch steps.
    EXPECT_NEAR(text->font()->pointSize(), 60, 3);
    EXPECT_TRUE(CGAffineTransformIsIdentity(text->transform())) << "text scales by its font";
    EXPECT_LT(text->bounds().size.width, 200) << "the box hugs the text's natural width";
}

TEST_F(TextOverlays, TheSavedPhotoShowsTheTextInItsColour)
{
    auto text = addText();
    type("MMMM");
    UITouchSynthesis::tap(CGPointMake(350, 403)); // green
    done();
    // Taken after done, when the text is back at its resting place, and before the save closes the
    // editor.
    CGRect box = frameInWindow(*text);
    tap(*editor->saveButton);
    ASSERT_TRUE(waitForToast("Successfully"));
    auto photos = library(PHAssetMediaType::Image);
    ASSERT_EQ(photos->count(), 1u);
    auto saved = UIImage::imageWithContentsOfFile(photos->firstObject()->fileURL()->path());
    const CGImage& pixels = *saved->CGImage();
    int green = 0;
    // The box is in points and the picture has 3 pixels per point. Columns 300 to 870 are points
    // 100 to 290, around the centred letters, and steps of 2 look at a quarter of the pixels.
    for (int y = int(box.origin.y * 3); y < int(CGRectGetMaxY(box) * 3); y += 2)
        for (int x = 300; x < 870; x += 2) {
            auto* p = pixels.pixel(x, y);
            // The photo's own colour (40, 60, 200) fails both the green and the blue limit, so
            // only letter pixels count.
            green += p[1] > 200 && p[0] < 80 && p[2] < 120;
        }
    EXPECT_GT(green, 500) << "the letters in green over the photo";
    // Point (33, 500), clear of the letters, still shows the photo.
    EXPECT_TRUE(pixelNear(pixels, 100, 1500, photoColour));
}

} // namespace
