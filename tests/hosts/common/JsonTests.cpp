/*
 * Builds JSON values, writes them as text and parses text back, checking the exact spelling,
 * member order, escapes and numeric tolerance. Parsing yields an optional value, and on failure it
 * fills in the caller's error string.
 */
#include <common/Json.h>

#include <gtest/gtest.h>

namespace {

TEST(JsonTests, WritesCompactlyAndReadsBack)
{
    JsonValue object = JsonValue::Object {};
    object.set("class", "UIView");
    // Whole numbers are written without a fraction, so 305.0 becomes 305 while 60.5 keeps its own.
    object.set("frame", JsonValue::Array { 305.0, 676.0, 60.0, 60.5 });
    object.set("alpha", 0.25);
    object.set("text", "line \"one\"\nback\\slash");
    object.set("image", JsonValue());
    object.set("hidden", false);
    std::string text = object.write();
    EXPECT_EQ(text, R"({"class": "UIView", "frame": [305, 676, 60, 60.5], "alpha": 0.25, "text": "line \"one\"\nback\\slash", "image": null, "hidden": false})");
    auto back = JsonValue::parse(text);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->equals(object));
    // Members keep their order.
    EXPECT_EQ(back->asObject()->front().first, "class");
}

TEST(JsonTests, RejectsMalformedTextWithAReason)
{
    // "[1] 2" begins with a valid value: the parser must use up the whole text, not stop after the
    // first value.
    const char* bad[] = {
        "", "{", "[1, 2", "{\"a\" 1}", "[1,]", "nul", "\"unterminated", "\"bad \\x escape\"", "01x", "[1] 2", "{\"a\": -}",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(JsonValue::parse(text, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(JsonTests, DecodesEscapesToUTF8)
{
    // The surrogate pair d83d, de00 joins into the single code point U+1F600, which takes four
    // UTF-8 bytes.
    auto value = JsonValue::parse(R"(["\u00e9", "\ud83d\ude00", "\/"])");
    ASSERT_TRUE(value);
    const auto& array = *value->asArray();
    EXPECT_EQ(*array[0].asString(), "\xC3\xA9");
    EXPECT_EQ(*array[1].asString(), "\xF0\x9F\x98\x80");
    EXPECT_EQ(*array[2].asString(), "/");
}

TEST(JsonTests, EqualityComparesNumbersWithinTheTolerance)
{
    auto a = *JsonValue::parse("[305.004, {\"x\": 1}]");
    auto b = *JsonValue::parse("[305, {\"x\": 1}]");
    // The numbers differ by 0.004, inside 0.01 but outside 0.001. The tolerance reaches numbers
    // nested in arrays.
    EXPECT_TRUE(a.equals(b, 0.01));
    EXPECT_FALSE(a.equals(b, 0.001));
    EXPECT_FALSE(JsonValue(1.0).equals(JsonValue("1")));
    EXPECT_FALSE(b.equals(*JsonValue::parse("[305]")));
}

} // namespace
