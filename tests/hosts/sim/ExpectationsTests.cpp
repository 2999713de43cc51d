/*
 * Runs checkExpectations on short texts against a JSON dump, a log and a library count, and checks
 * which lines fail and what the failures report. The fixture writes the dump and the log under a
 * temporary folder, which is also the folder the file names in the lines are relative to. An empty
 * result means that the text held; otherwise each failure carries a line number and a message.
 */
#include <support/TemporaryFolder.h>

#include <Expectations.h>

namespace {

// A dump with a root view, a grid holding two image views and a round launcher over a blur.
const char* const dump = R"({"windows": [{"class": "UIWindow", "frame": [0, 0, 390, 844], "subviews": [
  {"class": "AlbumsGridView", "controller": "PUAlbumsGadgetViewController", "subviews": [
    {"class": "UIImageView", "image": null, "subviews": []},
    {"class": "UIImageView", "image": {"symbol": "photo"}, "subviews": []},
    {"class": "UIView", "cornerRadius": 30, "frame": [305, 676.004, 60, 60], "subviews": [
      {"class": "UIVisualEffectView", "blurStyle": 11, "subviews": []}]}]}]}],
  "presented": ["TavikCameraViewController"]})";

struct ExpectationsTests : testing::Test {
    TemporaryFolder folder;
    void SetUp() override
    {
        TemporaryFolder::write(folder.path() / "out/a.json", dump);
        TemporaryFolder::write(folder.path() / "out/app.log", "[substrate]: loaded Tavik.dylib\nSession did start running\n");
    }
    // The default count of 2 is what the library lines in the table rely on.
    std::vector<ExpectationFailure> check(const std::string& text, std::optional<int> library = 2)
    {
        return checkExpectations(text, { folder.path(), library });
    }
};

TEST_F(ExpectationsTests, EachKindOfLineHoldsOrFails)
{
    struct Row {
        const char* line;
        bool holds;
    };
    // Numbers compare with some tolerance: 676 matches the dump's 676.004, while 677 does not.
    // Indexes after # start at 0, so with two image views #1 is the second and #2 does not exist.
    // A missing dump, an unknown kind of line and a path without its leading slash must come back
    // as failures too.
    const Row rows[] = {
        { "dump out/a.json //controller=PUAlbumsGadgetViewController//cornerRadius=30/frame == [305, 676, 60, 60]", true },
        { "dump out/a.json //cornerRadius=30/frame == [305, 677, 60, 60]", false },
        { "dump out/a.json //UIVisualEffectView/blurStyle == 11", true },
        { "dump out/a.json //UIVisualEffectView/blurStyle != 16", true },
        { "dump out/a.json //UIImageView#count == 2", true },
        { "dump out/a.json //UIImageView#1/image/symbol == photo", true },
        { "dump out/a.json //UIImageView#2 exists", false },
        { "dump out/a.json /presented == [\"TavikCameraViewController\"]", true },
        { "dump out/a.json /presented contains TavikCameraViewController", true },
        { "dump out/a.json /presented == []", false },
        { "dump out/a.json /windows/0/frame/2 == 390", true },
        { "dump out/a.json /windows/1 exists", false },
        { "dump out/a.json //UISlider absent", true },
        { "dump out/missing.json /windows exists", false },
        { "log out/app.log contains \"did start\"", true },
        { "log out/app.log contains \"Did finish Recording\"", false },
        { "log out/app.log lacks \"MS:Error\"", true },
        { "library count == 2", true },
        { "library count > 2", false },
        { "file out/a.json exists", true },
        { "file out/b.png exists", false },
        { "frobnicate out/a.json", false },
        { "dump out/a.json no-leading-slash exists", false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        auto failures = check(row.line);
        // A line that holds against expectation leaves the list empty, so the message is read only
        // when there is a first failure.
        EXPECT_EQ(failures.empty(), row.holds) << (failures.empty() ? "" : failures[0].message);
    }
}

TEST_F(ExpectationsTests, FailuresNameTheirLineAndWhatWasFound)
{
    auto failures = check("# launcher\ndump out/a.json //cornerRadius=30/frame == [0, 0, 60, 60]\nlibrary count == 1\n");
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].line, 2);
    // The message gives the value as the dump has it, 676.004, not rounded.
    EXPECT_NE(failures[0].message.find("got [305, 676.004, 60, 60]"), std::string::npos) << failures[0].message;
    EXPECT_EQ(failures[1].line, 3);
    // Without a library count the line fails, even though it would hold for the default of 2.
    EXPECT_EQ(check("library count == 2", std::nullopt).size(), 1u);
}

TEST_F(ExpectationsTests, AnEmptyFileChecksNothingAndFails)
{
    EXPECT_EQ(check("# only a comment\n").size(), 1u);
}

} // namespace
