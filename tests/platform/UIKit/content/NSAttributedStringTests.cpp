/*
 * Follows an attributed string as edits split and merge its runs, then compares whole strings by
 * value. A run is a stretch of text with equal attributes, so the list of run texts shows where
 * the boundaries fall. The editing test is one sequence in which each range refers to the text as
 * the previous edit left it.
 */
#include <UIKit/NSAttributedString.h>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> runTexts(const NSAttributedString& text)
{
    std::vector<std::string> result;
    for (const auto& run : text.runs())
        result.push_back(run.text);
    return result;
}

} // namespace

TEST(NSAttributedStringTests, AttributesSplitAndMergeRuns)
{
    auto red = UIColor::redColor();
    auto text = make<NSMutableAttributedString>("Hello world");
    text->addAttribute(NSForegroundColorAttributeName, red, NSMakeRange(0, 5));
    EXPECT_EQ(runTexts(*text), (std::vector<std::string> { "Hello", " world" }));
    NSRange range;
    // The range receives the extent of the run around index 2, which is all of "Hello".
    auto attributes = text->attributesAtIndex(2, &range);
    EXPECT_EQ(NSAttributesForegroundColor(attributes), red);
    EXPECT_EQ(range.location, 0u);
    EXPECT_EQ(range.length, 5u);

    text->addAttribute(NSForegroundColorAttributeName, red, NSMakeRange(5, 100)); // clamped to the end
    EXPECT_EQ(runTexts(*text), (std::vector<std::string> { "Hello world" })) << "equal neighbours merge";

    // Covers indexes 6 to 10, the word alone. The space at index 5 keeps its colour and stays with
    // the first run.
    text->removeAttribute(NSForegroundColorAttributeName, NSMakeRange(6, 5));
    EXPECT_EQ(runTexts(*text), (std::vector<std::string> { "Hello ", "world" }));
    EXPECT_FALSE(NSAttributesForegroundColor(text->attributesAtIndex(8)));

    text->replaceCharactersInRange(NSMakeRange(0, 5), "Goodbye");
    EXPECT_EQ(text->string(), "Goodbye world");
    EXPECT_EQ(NSAttributesForegroundColor(text->attributesAtIndex(0)), red) << "the new text takes the replaced text's attributes";
    // The new text is two characters longer and joins the still red space in one run; the boundary
    // moves along with "world".
    EXPECT_EQ(runTexts(*text), (std::vector<std::string> { "Goodbye ", "world" }));
    // An index past the 13 characters yields no attributes instead of failing.
    EXPECT_TRUE(text->attributesAtIndex(99).empty());
}

TEST(NSAttributedStringTests, EqualityComparesTextAndAttributes)
{
    auto font = UIFont::systemFontOfSize(20);
    NSAttributedString a("abc", { { NSFontAttributeName, font } });
    // A second request for the same size, so equality has to look at the font's value and not
    // depend on identity.
    NSAttributedString b("abc", { { NSFontAttributeName, UIFont::systemFontOfSize(20) } });
    NSAttributedString c("abc", { { NSFontAttributeName, UIFont::systemFontOfSize(21) } });
    EXPECT_TRUE(a.isEqual(&b)) << "equal fonts, different objects";
    EXPECT_FALSE(a.isEqual(&c));
    EXPECT_GT(c.size().width, 0);
}
