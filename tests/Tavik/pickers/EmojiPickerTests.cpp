// The emoji picker: the generated catalogue eight to a line, nothing traced on success, and the
// chosen emoji rendered at a 1024-point font on transparent pixels.
#include "PickerFixture.h"

#include <Tavik/pickers/PickerCells.h>
#include <Tavik/pickers/TKEmojiViewController.h>

#include <support/ImageReference.h>

#include <CoreGraphics/CGImage.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/UIFont.h>

namespace {

// The picker is built together with the fixture but reads its catalogue later, so each test first
// puts a catalogue on the device and then presents. A tap on a cell renders that emoji into an
// image, hands it to the delegate if there is one, and dismisses the sheet. The other tests call
// renderEmoji directly and inspect alpha and colour in the bitmap.
class ChosenEmoji : public EmojiPickerDelegate {
public:
    std::vector<Ref<UIImage>> images;
    void didSelectEmoji(const Ref<UIImage>& image) override { images.push_back(image); }
};

// No delegate is attached here; a test that expects a choice to arrive assigns chosen before it
// presents.
struct EmojiPickerTests : PickerFixture {
    Ref<TKEmojiViewController> picker = make<TKEmojiViewController>();
    Ref<ChosenEmoji> chosen = std::make_shared<ChosenEmoji>();
};

// Pixels with some colour, and whether the corners are clear.
struct Coverage {
    // Counts sampled pixels only, about one in sixteen of those with any alpha.
    size_t painted = 0;
    bool clearCorners = true;
};

// Walks every fourth pixel in both directions to keep large bitmaps quick. The corners are read
// exactly, because the grid may step over the last row and column. The bitmap needs at least one
// pixel each way, since width() - 1 is unsigned.
Coverage coverage(const UIImage& image)
{
    const CGImage& bits = *image.CGImage();
    Coverage result;
    for (size_t y = 0; y < bits.height(); y += 4) {
        for (size_t x = 0; x < bits.width(); x += 4) {
            if (bits.pixel(x, y)[3] > 0)
                ++result.painted;
        }
    }
    for (auto [x, y] : { std::pair<size_t, size_t> { 0, 0 }, { bits.width() - 1, 0 }, { 0, bits.height() - 1 }, { bits.width() - 1, bits.height() - 1 } })
        result.clearCorners = result.clearCorners && bits.pixel(x, y)[3] == 0;
    return result;
}

TEST_F(EmojiPickerTests, ShowsTheUnicodeGroupsEightToALineAndTracesNothing)
{
    installGeneratedAssets();
    present(picker);
    ASSERT_GE(picker->emojis.size(), 8u);
    EXPECT_EQ(picker->emojis[0].Title, "Smileys & Emotion");
    EXPECT_EQ(picker->emojis[0].Emojis.at(0), "😀");
    EXPECT_EQ(picker->emojis.back().Title, "Flags");
    for (auto& section : picker->emojis)
        EXPECT_NE(section.Title, "Component") << "skin-tone components are not fully-qualified emoji";
    // Unlike the sticker picker, which prints its decoded catalogue, this one stays silent unless
    // decoding fails.
    EXPECT_TRUE(printed().empty());

    auto& grid = *picker->collectionView;
    auto ninth = grid.collectionViewLayout()->layoutAttributesForItemAtIndexPath({ 0, 8 });
    ASSERT_TRUE(ninth);
    // A cell is 390 / 8 = 48.75 wide, so item 8 opens the second line, below the 25-point header
    // and one row of 48.75.
    EXPECT_EQ(ninth->frame, CGRectMake(0, 25 + 48.75, 48.75, 48.75)) << "eight to a line";
    auto first = std::dynamic_pointer_cast<EmojiCell>(grid.cellForItemAtIndexPath({ 0, 0 }));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->emoji->text(), "😀");
    EXPECT_EQ(first->emoji->font()->pointSize(), 30);
    CGPoint labelCentre { CGRectGetMidX(first->emoji->frame()), CGRectGetMidY(first->emoji->frame()) };
    // Half of the 48.75 cell: the label is centred in it.
    EXPECT_NEAR(labelCentre.x, 24.375, 0.5);
    EXPECT_NEAR(labelCentre.y, 24.375, 0.5);
}

TEST_F(EmojiPickerTests, AChoiceIsRenderedLargeOnTransparentPixels)
{
    installGeneratedAssets();
    picker->delegate = chosen;
    present(picker);
    UITouchSynthesis::tap(centreOf(*picker->collectionView, { 0, 0 }));
    settle();
    ASSERT_EQ(chosen->images.size(), 1u);
    const UIImage& image = *chosen->images[0];
    // The expected size is measured with the same font instead of being written down, so it
    // follows the font's metrics.
    CGSize expected = NSStringSizeWithAttributes("😀", { { NSFontAttributeName, UIFont::systemFontOfSize(1024) } });
    EXPECT_EQ(image.size(), expected);
    EXPECT_EQ(image.scale(), 3);
    // Guards the comparison above, which would also hold if both sizes were wrongly small.
    EXPECT_GT(expected.width, 900);
    Coverage drawn = coverage(image);
    EXPECT_TRUE(drawn.clearCorners);
    EXPECT_GT(drawn.painted, 1000u) << "the emoji is drawn";
    // The delegate already has the image by now; the extra time is for the sheet to leave.
    advance(0.3);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// The 1024-point emoji looks as it always has: its reduction by 16 against the reference one.
TEST_F(EmojiPickerTests, TheLargeEmojiKeepsItsLook)
{
    auto image = TKEmojiViewController::renderEmoji("😀");
    ASSERT_NE(image, nullptr);
    auto reduced = ImageReference::reduce(*image->CGImage(), 16);
    auto reference = ImageReference::readPNG(std::string(PICKER_FIXTURES) + "/emoji-1024-reduced-16.png");
    ASSERT_NE(reference, nullptr);
    auto d = ImageReference::compare(*reduced, *reference, 6);
    // The sizes must agree before the differences below can mean anything.
    ASSERT_TRUE(d.sameSize) << reduced->width() << " x " << reduced->height();
    EXPECT_LT(d.mean, 0.5);
    EXPECT_LT(d.farShare, 0.002);
    // Transparent around the face, its yellow at the middle.
    const CGImage& bits = *image->CGImage();
    EXPECT_EQ(bits.pixel(0, 0)[3], 0);
    EXPECT_EQ(bits.pixel(bits.width() - 1, bits.height() - 1)[3], 0);
    // The point lies midway across but a third of the way down. Its full alpha shows that it falls
    // on the face before its colour is judged.
    const std::uint8_t* middle = bits.pixel(bits.width() / 2, bits.height() / 3);
    EXPECT_EQ(middle[3], 255);
    EXPECT_GT(middle[0], middle[2] + 100) << "yellow: much more red than blue";
}

TEST_F(EmojiPickerTests, AnyStringRendersAndEmptyTextStillGivesAnImage)
{
    auto one = TKEmojiViewController::renderEmoji("🍕");
    auto three = TKEmojiViewController::renderEmoji("🍕🍕🍕");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(three, nullptr);
    // A renderer that kept only the first emoji would give about 1 × the width. The limit of 2.5
    // instead of 3 leaves room for spacing.
    EXPECT_GT(three->size().width, one->size().width * 2.5) << "the whole string, in one image";
    auto empty = TKEmojiViewController::renderEmoji("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(coverage(*empty).painted, 0u);
}

TEST_F(EmojiPickerTests, AStickerStyleCatalogueFailsWholeAndNoDelegateOnlyDismisses)
{
    // The section is well formed but has Stickers where the emoji picker needs Emojis, so decoding
    // fails and the printed line names the missing key.
    writeHost(PickerCatalogue::emojiCatalogue,
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><dict><key>Title</key><string>Faces</string>"
        "<key>Stickers</key><array><string>😀</string></array></dict></array></plist>");
    present(picker);
    EXPECT_TRUE(picker->emojis.empty());
    ASSERT_EQ(printed().size(), 1u);
    EXPECT_NE(printed()[0].find("\"Emojis\""), std::string::npos) << printed()[0];
    // The first sheet has to be gone before the root can present the second picker.
    UIKitSwipeDownTopSheet();
    advance(0.3);

    // Copying overwrites existing files, so the generated catalogue replaces the broken one
    // written above.
    installGeneratedAssets();
    auto second = make<TKEmojiViewController>();
    present(second);
    UITouchSynthesis::tap(centreOf(*second->collectionView, { 0, 3 }));
    advance(0.3);
    EXPECT_EQ(root->presentedViewController(), nullptr) << "without a delegate the choice only dismisses";
}

} // namespace
