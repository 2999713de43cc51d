/*
 * Turns script text into numbered commands, splits single lines into words, and runs commands
 * through a table that checks them before calling a handler. Failures come back as values: an
 * error with its line, an empty optional, or a result that is not ok and carries a message.
 */
#include <common/CommandTable.h>
#include <common/Script.h>

#include <gtest/gtest.h>

namespace {

TEST(ScriptTests, SplitsLinesIntoCommandsSkippingCommentsAndBlanks)
{
    auto script = parseScript("# a scenario\n\ndevice iphone-se\n  tap 10 20   2 # double tap\nlog \"out/my log.txt\" path//A#count\n");
    ASSERT_FALSE(script.error);
    ASSERT_EQ(script.commands.size(), 3u);
    EXPECT_EQ(script.commands[0].line, 3);
    EXPECT_EQ(script.commands[0].name, "device");
    EXPECT_EQ(script.commands[1].line, 4);
    EXPECT_EQ(script.commands[1].arguments, (std::vector<std::string> { "10", "20", "2" }));
    EXPECT_EQ(script.commands[2].arguments, (std::vector<std::string> { "out/my log.txt", "path//A#count" }));
}

TEST(ScriptTests, QuotedWordsKeepSpacesHashesAndEscapes)
{
    auto words = tokenizeScriptLine(R"(pref d k string "a # \"b\" \\ c")", nullptr);
    ASSERT_TRUE(words);
    EXPECT_EQ(words->back(), R"(a # "b" \ c)");

    // text() gives a line that reads back as the same words (the control pipe relies on it).
    ScriptCommand command { 1, "type", { "two words", "", "quote\"d", "#tag", "plain" } };
    // The empty word and "#tag" survive only if text() quotes them; bare, one would vanish and the
    // other would begin a comment.
    auto again = tokenizeScriptLine(command.text(), nullptr);
    ASSERT_TRUE(again);
    std::vector<std::string> expected { "type", "two words", "", "quote\"d", "#tag", "plain" };
    EXPECT_EQ(*again, expected);
}

TEST(ScriptTests, AnUnreadableLineIsReportedWithItsNumber)
{
    auto script = parseScript("launch photos\ntype \"never closed\n");
    ASSERT_TRUE(script.error);
    EXPECT_EQ(script.error->line, 2);
    EXPECT_EQ(describeScriptError("demo.tavik", *script.error), "demo.tavik:2: unterminated quote");
    // A backslash may precede a quote or another backslash, as above, but \n is refused.
    EXPECT_TRUE(parseScript("log \"bad \\n escape\"").error);
}

struct Counter {
    int calls = 0;
};

TEST(ScriptTests, CommandTableChecksNamesAndWordCountsBeforeCallingHandlers)
{
    CommandTable<Counter> table;
    // Two to three words may follow the name; the usage text is the message when the count is
    // outside that range.
    table.add("tap", "tap X Y [COUNT]", 2, 3, [](Counter& c, const auto&) {
        ++c.calls;
        return CommandResult::success();
    });
    Counter counter;
    auto unknown = table.run(counter, { 1, "frobnicate", {} });
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.message, "unknown command 'frobnicate'");
    auto tooFew = table.run(counter, { 1, "tap", { "1" } });
    EXPECT_EQ(tooFew.message, "usage: tap X Y [COUNT]");
    EXPECT_FALSE(table.run(counter, { 1, "tap", { "1", "2", "3", "4" } }).ok);
    EXPECT_EQ(counter.calls, 0);
    EXPECT_TRUE(table.run(counter, { 1, "tap", { "1", "2" } }).ok);
    EXPECT_EQ(counter.calls, 1);
}

TEST(ScriptTests, NumbersMustBeWholeFiniteWords)
{
    EXPECT_EQ(parseScriptNumber("12"), 12);
    EXPECT_EQ(parseScriptNumber("-3.5"), -3.5);
    EXPECT_EQ(parseScriptNumber("1e2"), 100);
    // "nan", "inf" and "1e999" do not give finite numbers, "12px" has text left over, and " 1"
    // starts with a space.
    for (const char* bad : { "", "12px", "nan", "inf", "1e999", " 1" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseScriptNumber(bad));
    }
    EXPECT_EQ(numberArgument("wait", "SECONDS", "soon").error, "wait: SECONDS must be a number, not 'soon'");
}

} // namespace
