/*
 * Checks a label's defaults, measuring, drawing and text handling. Sizes are mostly compared with
 * other sizes from a label, such as one line against several, so the tests don't depend on exact
 * font metrics. Drawing is checked by scanning a snapshot for solid pixels and noting how far they
 * reach to the left and right. The last test switches between plain and attributed text to show
 * that the latest one set wins.
 */
#include "ContentFixture.h"

#include <UIKit/UILabel.h>
#include <UIKit/UIViewRendering.h>

using namespace ContentTesting;

struct UILabelTests : UIKitTesting::UIKitFixture { };

TEST_F(UILabelTests, DefaultsAreTheDevices)
{
    auto label = make<UILabel>();
    EXPECT_EQ(label->font()->pointSize(), 17);
    EXPECT_EQ(label->textColor(), UIColor::labelColor());
    EXPECT_EQ(label->textAlignment(), NSTextAlignment::natural);
    EXPECT_EQ(label->numberOfLines(), 1);
    EXPECT_EQ(label->lineBreakMode(), NSLineBreakMode::byTruncatingTail);
    EXPECT_EQ(label->intrinsicContentSize(), CGSizeZero) << "no text measures nothing";
    EXPECT_EQ(label->attributedText(), nullptr);
}

TEST_F(UILabelTests, IntrinsicSizeGrowsWithTextAndFont)
{
    auto label = make<UILabel>();
    label->setText("Saved");
    CGSize shortSize = label->intrinsicContentSize();
    label->setText("Saved photo to library");
    CGSize longSize = label->intrinsicContentSize();
    EXPECT_GT(shortSize.width, 0);
    // 22 characters against 5, so more than twice the width holds in a proportional font too.
    EXPECT_GT(longSize.width, shortSize.width * 2);
    EXPECT_EQ(longSize.height, shortSize.height) << "still one line";
    label->setFont(UIFont::systemFontOfSize(34));
    // The font doubles from 17 to 34 points; 1.7 leaves room for line metrics that don't scale
    // exactly.
    EXPECT_GT(label->intrinsicContentSize().height, longSize.height * 1.7);
}

TEST_F(UILabelTests, WrapsOnlyWhenMoreThanOneLineIsAllowed)
{
    auto label = make<UILabel>();
    label->setText("The quick brown fox jumps over the lazy dog again and again");
    // The default limit of one line still applies, so this height is the unit for the checks
    // below.
    CGSize oneLine = label->sizeThatFits(CGSizeMake(120, 1000));
    // Zero lifts the limit on lines.
    label->setNumberOfLines(0);
    CGSize wrapped = label->sizeThatFits(CGSizeMake(120, 1000));
    EXPECT_LE(wrapped.width, 120);
    EXPECT_GT(wrapped.height, oneLine.height * 3);
    label->setNumberOfLines(2);
    CGSize two = label->sizeThatFits(CGSizeMake(120, 1000));
    EXPECT_NEAR(two.height, oneLine.height * 2, 2);

    label->setNumberOfLines(0);
    label->setPreferredMaxLayoutWidth(120);
    // With the same 120-point limit, the intrinsic size must wrap just as sizeThatFits did.
    EXPECT_EQ(label->intrinsicContentSize(), wrapped);
}

TEST_F(UILabelTests, DrawsItsTextInItsColourAndTruncatesTheTail)
{
    auto label = make<UILabel>(CGRectMake(0, 0, 200, 40));
    label->setText("HELLO");
    label->setTextColor(UIColor::redColor());
    label->setFont(UIFont::boldSystemFontOfSize(24));
    label->setTextAlignment(NSTextAlignment::center);
    root->view()->addSubview(label);
    auto shot = UIViewSnapshotImage(*label, 1);
    ASSERT_TRUE(shot);
    // minX starts right of the 200-pixel image and maxX left of it, so the first red pixel sets
    // both. With no red at all the midpoint would be 499.5 and the centring check would fail too.
    int red = 0, other = 0, minX = 1000, maxX = -1;
    for (std::size_t y = 0; y < shot->CGImage()->height(); ++y) {
        for (std::size_t x = 0; x < shot->CGImage()->width(); ++x) {
            Pixel p = pixelAt(*shot->CGImage(), x, y);
            if (p.a < 200)
                continue;
            if (p.r > 200 && p.g < 40 && p.b < 40) {
                ++red;
                minX = std::min<int>(minX, x);
                maxX = std::max<int>(maxX, x);
            } else {
                ++other;
            }
        }
    }
    EXPECT_GT(red, 60);
    EXPECT_EQ(other, 0);
    EXPECT_NEAR((minX + maxX) / 2.0, 100, 3) << "centred";

    label->setFrame(CGRectMake(0, 0, 60, 40));
    label->setText("Saved photo to library");
    EXPECT_NE(label->visibleText(), "Saved photo to library");
    // The ellipsis takes three bytes in UTF-8, hence the last three bytes of the string. A visible
    // text shorter than that would make substr throw.
    EXPECT_EQ(label->visibleText().substr(label->visibleText().size() - 3), "…");
}

TEST_F(UILabelTests, AttributedTextReplacesPlainText)
{
    auto label = make<UILabel>();
    auto style = make<NSMutableParagraphStyle>();
    style->setAlignment(NSTextAlignment::center);
    auto text = make<NSMutableAttributedString>("Big", NSAttributes { { NSFontAttributeName, UIFont::systemFontOfSize(40) } });
    // Only this second run carries the centred style and only the first carries a font, yet the
    // label reports centred alignment for the whole text.
    text->appendAttributedString(NSAttributedString(" small", { { NSParagraphStyleAttributeName, Ref<NSParagraphStyle>(style) } }));
    label->setText("plain");
    label->setAttributedText(text);
    EXPECT_EQ(label->text(), "Big small");
    EXPECT_EQ(label->textAlignment(), NSTextAlignment::center);
    auto plain = make<UILabel>();
    plain->setText("Big small");
    // 40 points against the default 17 is a ratio of about 2.35, so 1.8 leaves some slack.
    EXPECT_GT(label->intrinsicContentSize().height, plain->intrinsicContentSize().height * 1.8) << "the 40-point run sets the height";
    label->setText("again");
    EXPECT_EQ(label->attributedText()->string(), "again");
}
