// The indicator as built: its background, shadow, labels and recogniser; its width rules; and
// the arrangements of icon and texts.
#include "IndicatorFixture.h"

#include <UIKit/UIFontDescriptor.h>
#include <UIKit/UIImageView.h>

using namespace IndicatorTesting;

namespace {

// Builds indicators with different texts and icons and checks their parts, their width and where
// the icon and labels land. Width comes first: sizeThatFits scales the wider text and clamps it,
// and layout then picks one of four arrangements from that width, the icon, the message and
// whether the title fits. layOut runs those two steps in that order, so tests that read frames
// call it after setting any property the layout depends on. The width test swaps in labels of
// known width instead, which keeps font metrics out of its numbers.
HUDIndicatorIconPreset starPreset() { return HUDIndicatorIconPreset::custom(UIImage::systemImageNamed("checkmark.circle.fill")); }

TEST_F(IndicatorFixture, IsABlurredPillWithAShadowFootnoteLabelsAndADragRecogniser)
{
    auto indicator = make<HUDIndicatorView>("Title", std::string("Message"), HUDIndicatorIconPreset::done());
    auto& background = indicator->backgroundView();
    ASSERT_FALSE(indicator->subviews().empty());
    // The first subview is drawn behind the others, so the blur never covers the icon or the
    // texts.
    EXPECT_EQ(indicator->subviews().front(), background);
    EXPECT_EQ(background->blurStyle(), std::optional<long>(long(UIBlurEffectStyle::dark)));
    EXPECT_FLOAT_EQ(background->alpha(), 0.8);
    // Touches pass through the blur to the indicator, which owns the drag recogniser.
    EXPECT_FALSE(background->isUserInteractionEnabled());
    // Clipping is done on the background because a layer that masks to its bounds also cuts off
    // its own shadow, and the shadow belongs to the indicator's layer.
    EXPECT_TRUE(background->layer()->masksToBounds());

    EXPECT_FLOAT_EQ(indicator->layer()->shadowOpacity(), 0.22f);
    EXPECT_EQ(indicator->layer()->shadowOffset(), CGSizeMake(0, 7));
    EXPECT_EQ(indicator->layer()->shadowRadius(), 40);
    // Either setting could enlarge the margins near a screen edge, and the positions worked out
    // from 15 or 19 points would shift.
    EXPECT_FALSE(indicator->preservesSuperviewLayoutMargins());
    EXPECT_FALSE(indicator->insetsLayoutMarginsFromSafeArea());

    // Read from the system instead of written as a number, because the footnote size follows the
    // user's text size setting.
    double footnote = UIFontDescriptor::preferredFontDescriptorWithTextStyle(UIFontTextStyleFootnote)->pointSize();
    struct Row {
        const char* what;
        Ref<UILabel> label;
        const char* text;
        double alpha;
        double lineSpacing;
    } rows[] = {
        { "title", indicator->titleLabel, "Title", 0.6, 3 },
        { "message", indicator->subtitleLabel, "Message", 0.3, 2 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NE(row.label, nullptr);
        EXPECT_EQ(row.label->superview(), indicator);
        EXPECT_EQ(row.label->text(), row.text);
        EXPECT_EQ(row.label->font()->pointSize(), footnote);
        EXPECT_EQ(row.label->font()->weight(), UIFontWeightSemibold);
        EXPECT_EQ(row.label->numberOfLines(), 1);
        EXPECT_EQ(row.label->textAlignment(), NSTextAlignment::center);
        EXPECT_NEAR(row.label->textColor().alpha(), row.alpha, 1e-9);
        // Line spacing and truncation live in the attributed text, not on the label, so they are
        // read from its first character.
        auto style = NSAttributesParagraphStyle(row.label->attributedText()->attributesAtIndex(0));
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->lineSpacing(), row.lineSpacing);
        EXPECT_EQ(style->lineBreakMode(), NSLineBreakMode::byTruncatingTail);
    }

    ASSERT_NE(indicator->dragRecognizer(), nullptr);
    EXPECT_EQ(indicator->dragRecognizer()->view(), indicator);
    // Read only while building: switching it off now leaves the recogniser in place.
    indicator->dismissByDrag = false;
    EXPECT_NE(indicator->dragRecognizer(), nullptr);
    // The done preset brings its own layout; the plain indicator below falls back to the default
    // of 28.
    EXPECT_EQ(indicator->layout->iconSize, CGSizeMake(24, 24));

    auto plain = make<HUDIndicatorView>("Title", std::nullopt);
    // No message means no label at all, so code using subtitleLabel has to allow for null.
    EXPECT_EQ(plain->subtitleLabel, nullptr);
    EXPECT_EQ(plain->iconView, nullptr);
    EXPECT_EQ(plain->layout->iconSize, CGSizeMake(28, 28));
}

TEST_F(IndicatorFixture, WidthIsTheWiderTextTimesTheFactorWithinTheLimits)
{
    // With an icon the factor is 2.5 and the range 196 to 260; without one it is 1.8 and 100 to
    // 260. The title of 120 gives 2.5 × 120 = 300, cut to 260, and the last row gives 1.8 × 200 =
    // 360, cut to the same limit.
    struct Row {
        const char* what;
        bool icon;
        CGFloat title, message;
        CGFloat width;
    } rows[] = {
        { "150 raised to the minimum", true, 60, 0, 196 },
        { "2.5 × 100", true, 100, 0, 250 },
        { "300 capped", true, 120, 0, 260 },
        { "the message is wider", true, 20, 100, 250 },
        { "rounded: 2.5 × 90.3 = 225.75", true, 90.3, 0, 226 },
        { "no icon: 72 raised to 100", false, 40, 0, 100 },
        { "no icon: 1.8 × 80", false, 80, 0, 144 },
        { "no icon: capped", false, 200, 0, 260 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto indicator = row.icon ? make<HUDIndicatorView>("", std::string(""), starPreset()) : make<HUDIndicatorView>("", std::string(""));
        // The replacements are not added as subviews; measuring reads them through these two
        // members alone.
        indicator->titleLabel = make<FixedWidthLabel>(row.title);
        indicator->subtitleLabel = make<FixedWidthLabel>(row.message);
        // The generous size on offer does not affect the result, and the height is 50 in each row.
        EXPECT_EQ(indicator->sizeThatFits(CGSizeMake(1000, 1000)), CGSizeMake(row.width, 50));
    }
}

// Lays the indicator out at its own size, as presenting does.
void layOut(HUDIndicatorView& indicator)
{
    // The size has to be settled first, since the room for the texts is worked out from the width.
    // Marking the view then forces a layout pass even when the size did not change, and
    // layoutIfNeeded runs it now so that frames can be read on return.
    indicator.sizeToFit();
    indicator.setNeedsLayout();
    indicator.layoutIfNeeded();
}

TEST_F(IndicatorFixture, ShortTextsAreCentredUnderEachOtherBesideTheIcon)
{
    auto indicator = make<HUDIndicatorView>("Flash", std::string("On"), starPreset());
    layOut(*indicator);
    // Both texts are short, so the width is the minimum; the figures below all start from 196.
    ASSERT_EQ(indicator->bounds().size, CGSizeMake(196, 50));
    // Half of the 50-point height, which gives the ends of the pill.
    EXPECT_EQ(indicator->layer()->cornerRadius(), 25);
    EXPECT_EQ(indicator->backgroundView()->frame(), indicator->bounds());
    EXPECT_EQ(indicator->backgroundView()->layer()->cornerRadius(), 25);
    EXPECT_EQ(indicator->layoutMargins(), (UIEdgeInsets { 8, 15, 8, 15 }));
    // The left margin gives x = 15, and centring gives y = (50 − 28) / 2 = 11.
    EXPECT_EQ(indicator->iconView->frame(), CGRectMake(15, 11, 28, 28));

    // Arrangement B: compact width 196 − 2 × (15 + 28 + 16) = 78, centred on 98.
    const UILabel& title = *indicator->titleLabel;
    const UILabel& message = *indicator->subtitleLabel;
    EXPECT_EQ(title.textAlignment(), NSTextAlignment::center);
    EXPECT_EQ(title.frame().size.width, 78);
    // The texts are centred on the whole indicator and not on the space beside the icon, which is
    // why the icon's 59 points are set aside on both sides.
    EXPECT_EQ(CGRectGetMidX(title.frame()), 98);
    EXPECT_EQ(message.textAlignment(), NSTextAlignment::center);
    EXPECT_EQ(message.frame().size.width, 78);
    EXPECT_EQ(message.frame().origin.x, title.frame().origin.x);
    // Stacked with one point between, the pair centred vertically.
    EXPECT_DOUBLE_EQ(message.frame().origin.y, CGRectGetMaxY(title.frame()) + 1);
    EXPECT_DOUBLE_EQ(title.frame().origin.y, (50 - (title.frame().size.height + message.frame().size.height + 1)) / 2);
}

TEST_F(IndicatorFixture, ALongTitleWithAMessageIsLeadingAlignedAfterTheIconEvenRightToLeft)
{
    // Long enough to reach the width limit and still not fit the compact width, 260 − 2 × 59 =
    // 142. That is what moves the layout from arrangement B to C.
    const std::string longTitle = "A title far too long to sit in the middle of the indicator";
    struct Row {
        const char* what;
        UISemanticContentAttribute direction;
        NSTextAlignment alignment;
    } rows[] = {
        { "left to right", UISemanticContentAttribute::forceLeftToRight, NSTextAlignment::left },
        { "right to left", UISemanticContentAttribute::forceRightToLeft, NSTextAlignment::right },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto indicator = make<HUDIndicatorView>(longTitle, std::string("Saved"), starPreset());
        // Set before layout, which chooses the alignment from the direction.
        indicator->setSemanticContentAttribute(row.direction);
        layOut(*indicator);
        ASSERT_EQ(indicator->bounds().size.width, 260);
        // Arrangement C: full width 260 − (43 + 16) − 15 − 16 = 170, starting at 15 + 28 + 16.
        const UILabel& title = *indicator->titleLabel;
        const UILabel& message = *indicator->subtitleLabel;
        EXPECT_EQ(title.textAlignment(), row.alignment);
        // The same in both directions: only the alignment inside the labels flips, while their
        // frames are not mirrored.
        EXPECT_EQ(title.frame().origin.x, 59);
        EXPECT_EQ(title.frame().size.width, 170);
        // With a message below it, the title is cut short instead of wrapping.
        EXPECT_EQ(title.numberOfLines(), 1);
        EXPECT_EQ(message.textAlignment(), row.alignment);
        EXPECT_EQ(message.frame().origin.x, 59);
        EXPECT_EQ(message.frame().size.width, 170);
        EXPECT_EQ(indicator->iconView->frame().origin.x, 15) << "the icon stays on the left";
    }
}

TEST_F(IndicatorFixture, ATitleAloneMayWrapOntoASecondLine)
{
    struct Row {
        const char* what;
        bool icon;
        CGFloat width; // the title's fitted width
        // Half of 260 in both cases: A spans 59 to 201 and D spans 15 to 245, and each has its
        // middle at 130.
        CGFloat centre;
    } rows[] = {
        // A: compact width 260 − 2 × 59.
        { "beside an icon", true, 142, 130 },
        // D: full width without an icon, 260 − 15 − 15.
        { "without an icon", false, 230, 130 },
    };
    const std::string title = "Saved the photo to the library with every sticker and drawing in place";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto indicator = row.icon ? make<HUDIndicatorView>(title, std::nullopt, starPreset()) : make<HUDIndicatorView>(title, std::nullopt);
        layOut(*indicator);
        ASSERT_EQ(indicator->bounds().size.width, 260);
        const UILabel& label = *indicator->titleLabel;
        // Set during layout when the title stands alone; with a message the limit stays at 1.
        EXPECT_EQ(label.numberOfLines(), 2);
        EXPECT_EQ(label.textAlignment(), NSTextAlignment::center);
        EXPECT_EQ(label.frame().size.width, row.width);
        EXPECT_EQ(CGRectGetMidX(label.frame()), row.centre);
        // One and a half lines separates one line from two without relying on the exact fitted
        // height.
        EXPECT_GT(label.frame().size.height, 1.5 * label.font()->lineHeight()) << "two lines";
        EXPECT_NEAR(CGRectGetMidY(label.frame()), 25, 1e-9);
    }
}

TEST_F(IndicatorFixture, WithoutTitleOnlyTheIconIsPlaced)
{
    auto indicator = make<HUDIndicatorView>("", std::string("Message"), HUDIndicatorIconPreset::error());
    // Clearing the member alone would leave the label on screen, because its superview holds a
    // reference to it too.
    indicator->titleLabel->removeFromSuperview();
    indicator->titleLabel = nullptr;
    // Sizing and layout both run with a null title here, so neither may assume that one exists.
    layOut(*indicator);
    // The error layout's margin gives x = 19, and y = (50 − 14) / 2 = 18.
    EXPECT_EQ(indicator->iconView->frame(), CGRectMake(19, 18, 14, 14));
}

} // namespace
