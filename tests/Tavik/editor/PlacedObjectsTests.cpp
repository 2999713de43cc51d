// Emoji and stickers placed from the sheets, and what a finger does to them: drags that pick
// the painted object under the finger, the delete zone, pinches, rotations, the tap pulse and
// clear; the saved photo shows what the canvas showed.
#include "EditorFixture.h"

#include <Tavik/pickers/PickerCatalogue.h>
#include <Tavik/pickers/TKEmojiViewController.h>
#include <Tavik/pickers/TKStickerViewController.h>

#include <Foundation/DeviceLog.h>
#include <AVFoundation/AVAsset.h>
#include <AVFoundation/AVAssetImageGenerator.h>
#include <CoreMedia/CMTime.h>
#include <UIKit/UIPanGestureRecognizer.h>

#include <cmath>

namespace {

struct PlacedObjects : EditorFixture {
    static constexpr RGB photoColour { 40, 60, 200 };
    static constexpr CGPoint canvasCentre { 195, 422 };

    void SetUp() override
    {
        EditorFixture::SetUp();
        auto target = std::filesystem::path(host(PickerCatalogue::assetsFolder));
        std::filesystem::create_directories(target);
        std::filesystem::copy(TAVIK_STAGED_ASSETS, target, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        presentPhoto(solidPhoto(300, 400, photoColour));
    }

    // Opens a sheet with its button and taps an item, as the user does.
    template<class Picker>
    void choose(TKBlurControl& button, NSIndexPath item)
    {
        tap(button);
        advance(0.3);
        auto picker = cast<Picker>(editor->presentedViewController());
        ASSERT_NE(picker, nullptr) << "the sheet is up";
        picker->view()->layoutIfNeeded();
        auto attributes = picker->collectionView->collectionViewLayout()->layoutAttributesForItemAtIndexPath(item);
        ASSERT_TRUE(attributes);
        CGRect frame = attributes->frame;
        UITouchSynthesis::tap(picker->collectionView->convertPointToView({ CGRectGetMidX(frame), CGRectGetMidY(frame) }, nullptr));
        advance(0.3);
        ASSERT_EQ(editor->presentedViewController(), nullptr) << "the sheet dismissed itself";
    }
    // The stickers of the Shapes section: star 0, heart 1, ring 2.
    void addSticker(long item) { choose<TKStickerViewController>(*editor->stickerButton, { 0, item }); }

    std::vector<Ref<UIImageView>> objects() const { return PhotoEditorViewController::subImageViewsWithView(editor->tempImageView); }
    bool browsing() const { return !editor->sidebarView->isHidden() && !editor->topToolbar->isHidden() && editor->deleteView->isHidden(); }
    static std::vector<std::string> haptics()
    {
        std::vector<std::string> found;
        for (auto& event : DeviceLog::events())
            if (event.kind == "haptic")
                found.push_back(event.detail);
        return found;
    }
    Ref<UIImage> savedPhoto()
    {
        tap(*editor->saveButton);
        EXPECT_TRUE(waitForToast("Successfully"));
        auto photos = library(PHAssetMediaType::Image);
        EXPECT_EQ(photos->count(), 1u);
        return photos->count() ? UIImage::imageWithContentsOfFile(photos->firstObject()->fileURL()->path()) : nullptr;
    }
};

TEST_F(PlacedObjects, ChoicesFromBothSheetsLandAtTheCentreOnTopWithTheirGestures)
{
    EXPECT_FALSE(editor->tempImageView->isUserInteractionEnabled());
    addSticker(2);
    choose<TKEmojiViewController>(*editor->emojiButton, { 0, 0 });
    auto placed = objects();
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_TRUE(editor->tempImageView->isUserInteractionEnabled()) << "objects take touches from now on";
    for (auto& object : placed) {
        EXPECT_EQ(object->bounds().size, CGSizeMake(150, 150));
        EXPECT_EQ(object->center(), canvasCentre);
        EXPECT_EQ(object->contentMode(), UIViewContentMode::scaleAspectFit);
        EXPECT_EQ(object->gestureRecognizers().size(), 4u);
        ASSERT_NE(object->image(), nullptr);
    }
    EXPECT_EQ(placed[0]->image()->size(), CGSizeMake(300, 300)) << "the ring's file";
    EXPECT_GT(placed[1]->image()->size().width, 900) << "the emoji rendered at 1024 points";
}

TEST_F(PlacedObjects, ADragMovesThePaintedObjectUnderTheFingerFrontmostFirst)
{
    addSticker(0); // star
    addSticker(2); // ring, on top
    auto star = objects()[0];
    auto ring = objects()[1];
    // The ring's hole over the star's middle: only the star is painted there.
    UITouchSynthesis::drag(canvasCentre, { 195, 222 }, 0.3);
    EXPECT_EQ(star->center(), CGPointMake(195, 222)) << "the lower sticker moves";
    EXPECT_EQ(ring->center(), canvasCentre);
    EXPECT_EQ(objects().back(), star) << "and comes to the front";
    EXPECT_TRUE(browsing()) << "the drag is over";

    // Both painted at the ring's band where the star now lies beneath: the top one moves.
    addSticker(2);
    auto topRing = objects().back();
    UITouchSynthesis::drag({ 195 - 50, 422 }, { 145, 622 }, 0.3);
    EXPECT_EQ(topRing->center(), CGPointMake(195, 622));
    EXPECT_EQ(ring->center(), canvasCentre);
}

TEST_F(PlacedObjects, ADragOnNothingPaintedMovesNothing)
{
    addSticker(2);
    auto ring = objects()[0];
    // The ring image's corner: transparent, and nothing beneath.
    UITouchSynthesis::TouchSession finger;
    auto down = finger.down(CGPoint { 195 - 70, 422 - 70 });
    for (int i = 1; i <= 5; ++i) {
        Clock::advance(0.02);
        finger.move(down, { CGPoint { 125.0 + 10 * i, 352 } });
    }
    EXPECT_TRUE(browsing()) << "the toolbars do not give way";
    finger.up(down);
    settle();
    EXPECT_EQ(ring->center(), canvasCentre);
}

TEST_F(PlacedObjects, TheDeleteZoneArmsShrinksAndDeletesOnRelease)
{
    addSticker(1);
    auto heart = objects()[0];
    DeviceLog::clear();
    UITouchSynthesis::TouchSession finger;
    auto down = finger.down(canvasCentre);
    auto moveTo = [&](CGPoint p) {
        Clock::advance(0.05);
        finger.move(down, { p });
        settle();
    };
    moveTo({ 195, 440 }); // the pan begins here, on the painted heart
    moveTo({ 195, 500 });
    moveTo({ 195, 650 });
    EXPECT_FALSE(browsing());
    EXPECT_FALSE(editor->deleteView->isHidden());
    EXPECT_EQ(editor->deleteView->deleteLabel->text(), "Drag here to remove");
    moveTo({ 195, 775 }); // inside the 140 x 80 zone that ends 30 above the bottom
    EXPECT_EQ(editor->deleteView->deleteLabel->text(), "Release to remove");
    EXPECT_EQ(editor->deleteView->deleteIcon->image()->symbolName(), "trash.fill");
    EXPECT_EQ(editor->deleteView->backgroundColor()->CGColor(), UIColor::systemRedColor().CGColor());
    EXPECT_NEAR(heart->transform().a, 0.25, 1e-9);
    EXPECT_EQ(haptics(), (std::vector<std::string> { "impact heavy" }));
    moveTo({ 195, 600 });
    EXPECT_NEAR(heart->transform().a, 1, 1e-9) << "leaving restores the size";
    EXPECT_EQ(editor->deleteView->deleteLabel->text(), "Drag here to remove");
    moveTo({ 195, 780 });
    finger.up(down);
    settle();
    EXPECT_TRUE(objects().empty()) << "released over the zone";
    EXPECT_EQ(haptics().back(), "notification success");
    EXPECT_TRUE(browsing());
    EXPECT_EQ(editor->deleteView->deleteLabel->text(), "Drag here to remove");
}

TEST_F(PlacedObjects, AnObjectDroppedOffTheCanvasReturnsToItsMiddle)
{
    addSticker(2);
    auto ring = objects()[0];
    // By the band, not the hole (the pan begins 19 points along, still on the band), to the
    // left edge (the sidebar covers the right one).
    UITouchSynthesis::drag({ 260, 422 }, { 66, 422 }, 0.3);
    EXPECT_EQ(ring->center(), CGPointMake(1, 422)) << "still on the canvas: it stays";
    // Grabbed by its band (the pan begins at x 41.5, 40 points right of its centre) and
    // pushed 45 points left: its centre ends 44 points past the canvas.
    UITouchSynthesis::drag({ 55, 422 }, { 10, 422 }, 0.3);
    EXPECT_EQ(ring->center(), canvasCentre) << "it is sent back to the middle";
    EXPECT_EQ(ring->layer()->presentationLayer()->position(), CGPointMake(-44, 422)) << "from where it was dropped";
    advance(0.3);
    EXPECT_EQ(ring->layer()->presentationLayer()->position(), canvasCentre);
}

TEST_F(PlacedObjects, ACancelledDragClosesLikeAnEndButKeepsTheObject)
{
    addSticker(1);
    UITouchSynthesis::TouchSession finger;
    auto down = finger.down(canvasCentre);
    for (double y : { 440.0, 500.0, 650.0, 780.0 }) {
        Clock::advance(0.05);
        finger.move(down, { CGPoint { 195, y } });
    }
    EXPECT_FALSE(browsing());
    finger.cancel(down);
    settle();
    EXPECT_EQ(objects().size(), 1u) << "a cancelled drag never deletes";
    EXPECT_TRUE(browsing());
    EXPECT_EQ(editor->deleteView->deleteLabel->text(), "Drag here to remove");
    EXPECT_FALSE(editor->imageViewToPan);
    EXPECT_FALSE(editor->lastPanPoint);
}

TEST_F(PlacedObjects, PinchRotateAndTapShapeAndPulseTheObject)
{
    addSticker(0);
    addSticker(2);
    auto star = objects()[0];
    UITouchSynthesis::pinch(canvasCentre, 1.5, 0.3);
    auto ring = objects()[1];
    EXPECT_NEAR(ring->transform().a, 1.5, 0.05) << "the pinch acts on the object touched first, the top one";
    UITouchSynthesis::rotate(canvasCentre, 0.5, 0.3);
    EXPECT_NEAR(std::atan2(ring->transform().b, ring->transform().a), 0.5, 0.03);

    DeviceLog::clear();
    CGAffineTransform resting = star->transform();
    UITouchSynthesis::tap(canvasCentre); // the ring's hole: the star is painted there
    EXPECT_EQ(objects().back(), star) << "a tap raises the object";
    EXPECT_NEAR(star->transform().a, 1.2, 1e-9) << "growing for 0.2 s";
    advance(0.1);
    EXPECT_GT(star->layer()->presentationLayer()->transform().m11, 1.05);
    advance(0.1);
    EXPECT_EQ(star->transform(), resting) << "then shrinking back for 0.2 s";
    advance(0.2);
    EXPECT_EQ(star->layer()->presentationLayer()->transform().m11, resting.a);
    EXPECT_EQ(haptics(), (std::vector<std::string> { "impact heavy" }));
}

TEST_F(PlacedObjects, ClearRemovesEverythingAndTheNextStickerIsCentredAgain)
{
    addSticker(0);
    UITouchSynthesis::drag(canvasCentre, { 195, 222 }, 0.3);
    choose<TKEmojiViewController>(*editor->emojiButton, { 0, 1 });
    tap(*editor->clearButton);
    EXPECT_TRUE(editor->tempImageView->subviews().empty());
    addSticker(1);
    EXPECT_EQ(objects()[0]->center(), canvasCentre);
}

TEST_F(PlacedObjects, ANameThatLeavesTheStickersFolderMakesAnImagelessObject)
{
    // focus.png lies one folder up; the name must not reach it.
    editor->didSelectSticker("../focus");
    editor->didSelectSticker("");
    ASSERT_EQ(objects().size(), 2u);
    EXPECT_EQ(objects()[0]->image(), nullptr);
    EXPECT_EQ(objects()[1]->image(), nullptr);
    UITouchSynthesis::drag(canvasCentre, { 195, 222 }, 0.3);
    EXPECT_EQ(objects()[0]->center(), canvasCentre) << "nothing painted: it cannot be dragged";
}

TEST_F(PlacedObjects, TheSavedPhotoShowsTheStickersWhereTheyWere)
{
    addSticker(2); // the blue ring at the centre
    addSticker(0);
    UITouchSynthesis::drag(canvasCentre, { 195, 222 }, 0.3); // the star, off to the top
    auto saved = savedPhoto();
    ASSERT_TRUE(saved);
    const CGImage& pixels = *saved->CGImage();
    // At 3x: the ring's band 55 points left of the centre, its hole at the centre.
    EXPECT_TRUE(pixelNear(pixels, (195 - 55) * 3, 422 * 3, { 0x3D, 0x8B, 0xFF }, 20)) << "the ring";
    EXPECT_TRUE(pixelNear(pixels, 195 * 3, 422 * 3, photoColour, 20)) << "the photo through its hole";
    EXPECT_TRUE(pixelNear(pixels, 195 * 3, 230 * 3, { 0xFF, 0xC8, 0x3D }, 20)) << "the moved star";
}

} // namespace

namespace {

struct PlacedObjectsOnVideo : PlacedObjects {
    void SetUp() override
    {
        EditorFixture::SetUp();
        auto target = std::filesystem::path(host(PickerCatalogue::assetsFolder));
        std::filesystem::create_directories(target);
        std::filesystem::copy(TAVIK_STAGED_ASSETS, target, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
};

TEST_F(PlacedObjectsOnVideo, AStickerAndATextAreOnEveryExportedFrame)
{
    auto url = writeMovie({ .width = 390, .height = 844, .seconds = 2, .colour = photoColour });
    presentVideo(url);
    addSticker(2); // the blue ring at the centre
    tap(*editor->textButton);
    advance(0.3);
    for (char c : std::string("MMMM"))
        editor->activeTextView->insertText(std::string(1, c));
    tap(*editor->doneButton);
    advance(0.3);
    tap(*editor->saveButton);
    ASSERT_TRUE(waitForToast("Successfully"));
    auto videos = library(PHAssetMediaType::Video);
    ASSERT_EQ(videos->count(), 1u);
    auto asset = AVURLAsset::URLAssetWithURL(videos->firstObject()->fileURL());
    for (double at : { 0.1, 1.0, 1.9 }) {
        SCOPED_TRACE(at);
        auto generator = make<AVAssetImageGenerator>(asset);
        generator->setAppliesPreferredTrackTransform(true);
        auto frame = generator->copyCGImageAtTime(CMTimeMakeWithSeconds(at, 600), nullptr, nullptr);
        ASSERT_TRUE(frame);
        ASSERT_EQ(frame->width(), 390u);
        EXPECT_TRUE(pixelNear(*frame, 195 - 55, 422, { 0x3D, 0x8B, 0xFF }, 40)) << "the ring";
        EXPECT_TRUE(pixelNear(*frame, 195, 422, photoColour, 40)) << "the video through its hole";
        // The white letters around y 437 (where the text was made).
        int white = 0;
        for (int y = 425; y < 455; ++y)
            for (int x = 100; x < 290; ++x) {
                auto* p = frame->pixel(x, y);
                white += p[0] > 220 && p[1] > 220 && p[2] > 220;
            }
        EXPECT_GT(white, 100) << "the text";
    }
}

} // namespace
