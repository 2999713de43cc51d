// Measuring text: sizes grow with the text and round up to whole points, wrapping to a width
// adds lines, line limits truncate with an ellipsis, attributed runs count with their own fonts.
#include <UIKit/text/TextLayout.h>
#include <UIKit/text/TextStyle.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Lays out short strings and one long sentence under different widths, line limits, break modes,
// fonts and alignments, then checks sizes, line counts and the text left visible. Tests start from
// this function's default options, and each call returns a fresh value, so a change made in one
// test cannot reach another. Many checks compare two layouts of the same text instead of fixed
// numbers, which leaves room for small differences in font metrics. Sizes come in two forms: whole
// points from size() and unrounded values from exactSize().
TextOptions body() { return TextOptions {}; }

// Must stay long enough for more than two lines at 150 points, and must begin with "The", which
// the middle truncation check looks for.
constexpr const char* sentence = "The quick brown fox jumps over the lazy dog and keeps on running far away";

TEST(TextMeasure, WidthGrowsWithTheTextAndRoundsUp)
{
    double previous = 0;
    // Each string extends the one before it, so the width has to grow strictly, even after
    // rounding.
    for (const char* text : { "i", "il", "ilW", "ilWW", "ilWW ilWW" }) {
        SCOPED_TRACE(text);
        TextLayout layout(text, body());
        CGSize size = layout.size(), exact = layout.exactSize();
        EXPECT_GT(size.width, previous);
        previous = size.width;
        EXPECT_EQ(size.width, std::ceil(size.width)); // whole points
        EXPECT_EQ(size.height, std::ceil(size.height));
        EXPECT_GE(size.width, exact.width);
        // With the check above, this pins the rounding to the next whole point: 41.2 may become 42
        // but not 43, and 41 stays 41.
        EXPECT_LT(size.width - exact.width, 1.0);
        EXPECT_EQ(layout.lineCount(), 1);
        EXPECT_FALSE(layout.isTruncated());
    }
    // A 17-point line is about 17 to 25 points tall, whatever the text.
    CGSize line = measureText("Hg", body());
    EXPECT_GE(line.height, 17);
    EXPECT_LE(line.height, 25);
    // "ace" has neither tall letters nor descenders, so equal heights show that the line is sized
    // by the font and not by the ink.
    EXPECT_EQ(measureText("Hg", body()).height, measureText("ace", body()).height);
}

TEST(TextMeasure, EmptyTextHasNoSize)
{
    // The width limit must not turn empty text into one blank line.
    TextLayout layout("", body(), 100);
    EXPECT_EQ(layout.size().width, 0);
    EXPECT_EQ(layout.size().height, 0);
    EXPECT_EQ(layout.lineCount(), 0);
    EXPECT_EQ(layout.visibleText(), "");
}

TEST(TextMeasure, WrappingToAWidthAddsLines)
{
    TextLayout single(sentence, body());
    TextLayout wrapped(sentence, body(), 120);
    EXPECT_EQ(single.lineCount(), 1);
    EXPECT_GT(wrapped.lineCount(), 2);
    // Three or more lines outgrow two single ones, even with both heights rounded up.
    EXPECT_GT(wrapped.size().height, 2 * single.size().height);
    EXPECT_LE(wrapped.exactSize().width, 120);
    EXPECT_EQ(wrapped.visibleText().find("…"), std::string::npos);

    // Explicit line breaks count without a width; line spacing adds between lines only.
    TextOptions spaced = body();
    spaced.lineSpacing = 10;
    EXPECT_EQ(TextLayout("a\nb\nc", body()).lineCount(), 3);
    // Three lines have two gaps, so 10 points of spacing add 2 × 10 = 20.
    EXPECT_NEAR(TextLayout("a\nb\nc", spaced).exactSize().height - TextLayout("a\nb\nc", body()).exactSize().height, 20,
        0.5);
    EXPECT_EQ(TextLayout("a", spaced).size().height, TextLayout("a", body()).size().height);
}

TEST(TextMeasure, LineLimitsAndTruncation)
{
    struct Case {
        const char* what;
        LineBreakMode mode;
        int lines;
        bool truncated;
        int expectedLines;
    } cases[] = {
        { "tail, one line", LineBreakMode::byTruncatingTail, 1, true, 1 },
        { "tail, two lines", LineBreakMode::byTruncatingTail, 2, true, 2 },
        { "head, one line", LineBreakMode::byTruncatingHead, 1, true, 1 },
        { "middle, one line", LineBreakMode::byTruncatingMiddle, 1, true, 1 },
        { "word wrap, two lines", LineBreakMode::byWordWrapping, 2, true, 2 },
        { "tail, unlimited", LineBreakMode::byTruncatingTail, 0, false, -1 },
        { "clip, one line", LineBreakMode::byClipping, 1, true, 1 },
    };
    // Gives the full line count at the width used below; an expectedLines of -1 stands for this
    // count.
    TextLayout unlimited(sentence, body(), 150);
    // The limits of one and two lines cut something off only if the full text needs more than two.
    ASSERT_GT(unlimited.lineCount(), 2);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        TextOptions options = body();
        options.lineBreakMode = row.mode;
        // Zero lifts the limit, so the tail mode then truncates nothing.
        options.numberOfLines = row.lines;
        TextLayout layout(sentence, options, 150);
        // Word wrapping and clipping also report truncation when lines are dropped, though no
        // ellipsis is checked for them.
        EXPECT_EQ(layout.isTruncated(), row.truncated);
        EXPECT_EQ(layout.lineCount(), row.expectedLines < 0 ? unlimited.lineCount() : row.expectedLines);
        EXPECT_LE(layout.exactSize().width, 150);
        std::string shown = layout.visibleText();
        if (row.mode == LineBreakMode::byTruncatingTail && row.truncated) {
            // Guards the subtraction below: a shorter string would wrap the unsigned position
            // around and make substr throw.
            ASSERT_GE(shown.size(), 3u);
            // The ellipsis is one character but three bytes in UTF-8, hence the last three bytes.
            EXPECT_EQ(shown.substr(shown.size() - 3), "…") << shown;
        }
        if (row.mode == LineBreakMode::byTruncatingHead) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            EXPECT_EQ(shown.rfind("…", 0), 0u) << shown;
        }
        if (row.mode == LineBreakMode::byTruncatingMiddle) {
            EXPECT_NE(shown.find("…"), std::string::npos);
            // The middle mode has to keep the beginning of the sentence as well as insert the
            // ellipsis.
            EXPECT_EQ(shown.rfind("The", 0), 0u) << shown;
        }
    }
    // Text that fits is never truncated, whatever the limit.
    TextOptions oneLine = body();
    oneLine.lineBreakMode = LineBreakMode::byTruncatingTail;
    oneLine.numberOfLines = 1;
    TextLayout fits("Timer", oneLine, 150);
    EXPECT_FALSE(fits.isTruncated());
    EXPECT_EQ(fits.visibleText(), "Timer");
}

TEST(TextMeasure, AttributedRunsUseTheirOwnFonts)
{
    // The first run names no font or colour and takes them from the options; the second brings its
    // own.
    std::vector<TextRun> runs = { TextRun { "Saved ", std::nullopt, std::nullopt },
        TextRun { "photo", FontDescription::system(34, FontWeight::bold), CGColor { 1, 0, 0, 1 } } };
    TextLayout mixed(runs, body());
    // The same characters in one font, so any growth in the mixed layout comes from the second
    // run's font.
    TextLayout plain("Saved photo", body());
    EXPECT_GT(mixed.size().width, plain.size().width);
    EXPECT_GT(mixed.size().height, plain.size().height);
    EXPECT_EQ(mixed.visibleText(), "Saved photo");

    // Bold and italic are measured with their faces.
    TextOptions bold = body();
    bold.font.weight = FontWeight::black;
    EXPECT_GT(measureText("Editing", bold).width, measureText("Editing", body()).width);
}

TEST(TextMeasure, AlignmentDoesNotChangeTheSize)
{
    CGSize left = measureText(sentence, body(), 200);
    for (TextAlignment alignment : { TextAlignment::center, TextAlignment::right, TextAlignment::justified }) {
        TextOptions options = body();
        options.alignment = alignment;
        CGSize aligned = measureText(sentence, options, 200);
        // Height has to match exactly, since alignment must not move a line break. Width is only
        // bounded, which leaves justified lines free to stretch towards the limit.
        EXPECT_EQ(aligned.height, left.height);
        EXPECT_LE(aligned.width, 200);
    }
}

} // namespace
