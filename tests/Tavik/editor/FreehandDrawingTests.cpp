// Freehand drawing: strokes burnt into the overlay's image at scale 1, dots for taps, fresh
// strokes per touch-down, nothing outside drawing mode, and the clear button.
#include "EditorFixture.h"

#include <Tavik/editor/ColorSlider/ColorSlider.h>

#include <UIKit/UITextView.h>

namespace {

// Opens the default photo for each test; drawing mode is left to the test to enter.
struct FreehandDrawing : EditorFixture {
    void SetUp() override
    {
        EditorFixture::SetUp();
        presentPhoto();
    }
    // The reference belongs to the image the overlay holds now. Call this again after each stroke
    // instead of keeping the result, since a stroke may give the overlay a new image.
    CGImage& drawing() const
    {
        // A one-pixel placeholder lets the function return a reference even when nothing has been
        // drawn; assert the image first where its presence matters.
        static CGImageRef empty = solidImage(1, 1, { 0, 0, 0 });
        const auto& image = editor->tempImageView->image();
        return image ? *image->CGImage() : *empty;
    }
};

} // namespace

TEST_F(FreehandDrawing, ADragLeavesAFiveWideLineAndTheNextDragStartsFresh)
{
    tap(*editor->drawButton);
    UITouchSynthesis::drag(CGPointMake(50, 200), CGPointMake(250, 200), 0.2);
    ASSERT_TRUE(editor->tempImageView->image());
    // At scale 1 an image pixel equals a window point, so the coordinates of a touch can be used
    // directly to read the drawing.
    EXPECT_EQ(editor->tempImageView->image()->scale(), 1);
    EXPECT_EQ(drawing().width(), 390u);
    EXPECT_EQ(drawing().height(), 844u);
    for (int x : { 50, 100, 149, 150, 201, 250 }) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(pixelNear(drawing(), x, 200, { 255, 255, 255 })) << "continuous, in drawColor";
        EXPECT_EQ(alphaAt(drawing(), x, 200), 255);
    }
    // The line covers y 197.5 to 202.5, so rows 196 and 204 lie clear of it and of its soft edges.
    EXPECT_EQ(alphaAt(drawing(), 150, 196), 0) << "2.5 points either side of the line";
    EXPECT_EQ(alphaAt(drawing(), 150, 204), 0);
    // The cap reaches 250 + 2.5 = 252.5, well short of 256.
    EXPECT_EQ(alphaAt(drawing(), 256, 200), 0) << "round cap ends 2.5 past the end";

    UITouchSynthesis::drag(CGPointMake(50, 400), CGPointMake(250, 400), 0.2);
    EXPECT_EQ(alphaAt(drawing(), 150, 400), 255);
    EXPECT_EQ(alphaAt(drawing(), 150, 200), 255) << "the first stroke stays";
    for (int y : { 250, 300, 350 })
        EXPECT_EQ(alphaAt(drawing(), 50, y), 0) << "not joined to the first stroke at y " << y;
}

TEST_F(FreehandDrawing, ATapLeavesARoundDotFiveAcross)
{
    tap(*editor->drawButton);
    UITouchSynthesis::tap(CGPointMake(100, 600));
    ASSERT_TRUE(editor->tempImageView->image());
    EXPECT_EQ(alphaAt(drawing(), 100, 600), 255);
    // Near the rim a pixel may be covered in part, so any alpha above 0 is enough here.
    EXPECT_GT(alphaAt(drawing(), 101, 601), 0);
    // With a radius of 2.5 the dot spans 97.5 to 102.5 across and 597.5 to 602.5 down; these
    // pixels lie outside it on four sides and along one diagonal.
    for (auto [x, y] : std::vector<std::pair<int, int>> { { 104, 600 }, { 95, 600 }, { 100, 604 }, { 100, 595 }, { 103, 603 } })
        EXPECT_EQ(alphaAt(drawing(), x, y), 0) << x << ", " << y;
}

TEST_F(FreehandDrawing, OutsideDrawingModeTouchesDrawNothing)
{
    UITouchSynthesis::drag(CGPointMake(50, 200), CGPointMake(250, 200), 0.2);
    UITouchSynthesis::tap(CGPointMake(100, 600));
    EXPECT_FALSE(editor->tempImageView->image());
    // The stroke state must stay untouched as well, not just the image: a point remembered here
    // could become the start of a later stroke.
    EXPECT_FALSE(editor->lastPoint);
    EXPECT_FALSE(editor->swiped);

    // After done, too (the overlay now takes the touches, but has nothing to do with them).
    tap(*editor->drawButton);
    tap(*editor->doneButton);
    UITouchSynthesis::drag(CGPointMake(50, 200), CGPointMake(250, 200), 0.2);
    EXPECT_FALSE(editor->tempImageView->image());
}

TEST_F(FreehandDrawing, AFingerAlreadyDownWhenDrawingBeganStartsWhereItMoves)
{
    // The session keeps one finger down across several calls, which the one-shot drag and tap
    // helpers cannot do.
    UITouchSynthesis::TouchSession finger;
    auto down = finger.down(CGPointMake(60, 300));
    // Called directly, because tapping the button would bring a second touch into the scene.
    editor->pencilButtonTapped(); // drawing starts while the finger rests on the canvas
    ASSERT_FALSE(editor->lastPoint);
    // No start point is known yet, so this move provides it at x 160. The next move draws from 160
    // to 200, which is why 180 is painted and 110 is not.
    finger.move(down, { CGPointMake(160, 300) });
    finger.move(down, { CGPointMake(200, 300) });
    finger.up(down);
    ASSERT_TRUE(editor->tempImageView->image());
    EXPECT_EQ(alphaAt(drawing(), 160, 300), 255);
    EXPECT_EQ(alphaAt(drawing(), 180, 300), 255);
    EXPECT_EQ(alphaAt(drawing(), 110, 300), 0) << "no line from nowhere";
    // A start point defaulting to the origin would have left paint in this corner.
    EXPECT_EQ(alphaAt(drawing(), 0, 0), 0);
}

TEST_F(FreehandDrawing, ClearRemovesTheDrawingAndEveryObject)
{
    tap(*editor->drawButton);
    UITouchSynthesis::drag(CGPointMake(50, 200), CGPointMake(250, 200), 0.2);
    // Plain image views added straight to the overlay play the part of placed objects, so no sheet
    // has to be opened.
    editor->tempImageView->addSubview(make<UIImageView>(CGRectMake(0, 0, 150, 150)));
    editor->tempImageView->addSubview(make<UIImageView>(CGRectMake(10, 10, 150, 150)));
    // The clear button is in the sidebar, which is hidden until drawing ends.
    tap(*editor->doneButton);
    tap(*editor->clearButton);
    EXPECT_FALSE(editor->tempImageView->image());
    EXPECT_TRUE(editor->tempImageView->subviews().empty());
    EXPECT_TRUE(editor->tempImageView->isUserInteractionEnabled()) << "nothing else is reset";
}

TEST_F(FreehandDrawing, TheSliderColoursOnlyLaterStrokesAndOnlyWhileDrawing)
{
    // A touch at 0.4 of the bar (y 327 + 76) picks hue 0.357, full saturation and brightness.
    const CGPoint greenOnTheBar = CGPointMake(350, 403);
    // Hue 0.357 * 6 = 2.14 lies in the sector from green to cyan: red is 0, green is full and blue
    // is 0.14 * 255, about 36.
    const RGB green { 0, 255, 36 };

    editor->colorSlider->setHidden(false); // reachable while browsing, as the keyboard shows it
    UITouchSynthesis::tap(greenOnTheBar);
    EXPECT_EQ(editor->drawColor.CGColor(), UIColor::whiteColor().CGColor()) << "neither drawing nor typing";
    EXPECT_EQ(editor->textColor.CGColor(), UIColor::whiteColor().CGColor());

    tap(*editor->drawButton);
    // Drawn before the colour is picked, to show that a new colour does not repaint what is
    // already in the image.
    UITouchSynthesis::drag(CGPointMake(50, 200), CGPointMake(250, 200), 0.2);
    UITouchSynthesis::tap(greenOnTheBar);
    EXPECT_NEAR(editor->colorSlider->internalColor().hue, 0.357, 0.002);
    UITouchSynthesis::drag(CGPointMake(50, 400), CGPointMake(250, 400), 0.2);
    EXPECT_TRUE(pixelNear(drawing(), 150, 200, { 255, 255, 255 })) << "the earlier stroke keeps its colour";
    // The tolerance is tighter than the default 12 so that a slightly wrong hue is noticed.
    EXPECT_TRUE(pixelNear(drawing(), 150, 400, green, 3));
    EXPECT_EQ(editor->textColor.CGColor(), UIColor::whiteColor().CGColor());

    // While a text is edited (and not drawing) the slider colours that text and textColor.
    tap(*editor->doneButton);
    auto text = make<UITextView>();
    // Setting this field is enough to make the editor treat the text as being edited; the view
    // need not be on screen.
    editor->activeTextView = text;
    // Done has hidden the slider again, and a hidden view receives no touches.
    editor->colorSlider->setHidden(false);
    UITouchSynthesis::tap(CGPointMake(350, 327)); // the top of the bar: white
    EXPECT_EQ(text->textColor().CGColor(), UIColor::whiteColor().CGColor());
    EXPECT_EQ(editor->textColor.CGColor(), UIColor::whiteColor().CGColor());
    UITouchSynthesis::tap(greenOnTheBar);
    EXPECT_NEAR(text->textColor().CGColor().green, 1.0, 0.01);
    EXPECT_EQ(text->textColor().CGColor(), editor->textColor.CGColor());
    // Blue tells the two colours apart: the earlier green has about 0.14, while the white picked
    // for the text has 1.
    EXPECT_NEAR(editor->drawColor.CGColor().blue, 36 / 255.0, 0.02) << "drawColor keeps the last drawing colour";
}
