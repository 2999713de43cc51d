// The framework's list page over a bundle's rows: switches that read and write their keys,
// colour rows that open the picker, which stores six hex digits, and a list that cannot be used
// leaving the page empty with one printed line.
#include "PrefsTestDevice.h"

#include <support/KeyWindowDevice.h>

#include <QuorvaneKit/QVColourPickerViewController.h>
#include <QuorvaneKit/QVPreferencesListViewController.h>
#include <QuorvaneKit/QVPrefsManager.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UISwitch.h>
#include <UIKit/UITouchSynthesis.h>

namespace {

constexpr const char* rowsPath = "/var/LIY/Quorvane/Preferences/DemoPrefs.bundle/Rows.plist";

// The fallback is spliced in as raw plist XML, so the caller picks the default's type as well as
// its value: "<true/>" for a switch, "<string>FFFFFF</string>" for a colour. Nothing is escaped,
// so the other arguments must be plain text. The key doubles as the title, and the domain is fixed
// to the one the tests read back.
std::string row(const std::string& type, const std::string& key, const std::string& fallback)
{
    return "<dict><key>type</key><string>" + type + "</string><key>title</key><string>" + key + "</string><key>key</key><string>" + key
        + "</string><key>default</key>" + fallback + "<key>domain</key><string>demo</string></dict>";
}

// Puts the rows into a single group, which is why the tests look only at section 0. The header
// argument is the whole key and value pair, so a case can swap in a value of the wrong type.
std::string list(const std::string& rows, const std::string& header = "<key>header</key><string>Camera</string>")
{
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>groups</key><array><dict>" + header
        + "<key>footer</key><string>Read at launch.</string><key>rows</key><array>" + rows + "</array></dict></array></dict></plist>";
}

struct ListPageTest : KeyWindowDevice<UINavigationController, PrefsTestDevice> {
    Ref<QVPreferencesListViewController> page;

    void releaseScreens() override { page.reset(); }

    // Each call pushes a new page, so a test that calls it in a loop has to pop the last one. With
    // nullopt no file is written, but one left from an earlier call stays. The names in the config
    // have to agree with the bundle and file in rowsPath.
    void show(const std::optional<std::string>& contents)
    {
        if (contents)
            writeRaw(host(rowsPath), *contents);
        page = make<QVPreferencesListViewController>();
        root->pushViewController(page, false);
        auto config = make<QVPrefsConfig>();
        config->setTweakName("Demo");
        config->setTitleString("Options");
        config->setPlistName("Rows");
        page->updateWithPrefsConfig(config);
        advance(0.1);
    }
    Ref<UITableViewCell> cell(NSIndexPath path) { return page->tableView()->cellForRowAtIndexPath(path); }
    std::vector<std::string> printed() const { return log.lines(); }
};

TEST_F(ListPageTest, SwitchRowsShowAndStoreTheirKeys)
{
    // Stored as true against a row default of false, so a switch that shows on proves the stored
    // value wins.
    make<QVPrefsManager>()->setBool(true, "storedOn", "demo");
    show(list(row("switch", "storedOn", "<false/>") + row("switch", "defaultOn", "<true/>") + row("switch", "defaultOff", "<false/>")));
    EXPECT_EQ(page->title(), "Options");
    EXPECT_EQ(page->tableView()->headerLabelForSection(0)->text(), "CAMERA");
    EXPECT_EQ(page->tableView()->footerLabelForSection(0)->text(), "Read at launch.");
    std::vector<bool> shown;
    for (long r = 0; r < 3; ++r)
        shown.push_back(std::static_pointer_cast<UISwitch>(cell({ 0, r })->accessoryView())->isOn());
    EXPECT_EQ(shown, (std::vector<bool> { true, true, false }));

    auto toggle = std::static_pointer_cast<UISwitch>(cell({ 0, 2 })->accessoryView());
    tap(*toggle);
    EXPECT_TRUE(toggle->isOn());
    // The fallback passed here is false, so true can only come from what the tap stored.
    EXPECT_TRUE(make<QVPrefsManager>()->boolForKey("defaultOff", false, "demo"));
    EXPECT_NE(readRaw(domainFile("demo")).find("<key>defaultOff</key>"), std::string::npos);
}

TEST_F(ListPageTest, AColourRowOpensThePickerWhichStoresSixHexDigits)
{
    show(list(row("colour", "ring", "<string>FFFFFF</string>")));
    auto colourCell = cell({ 0, 0 });
    EXPECT_EQ(colourCell->detailTextLabel()->text(), "White");
    tap(*colourCell);
    advance(1);
    auto picker = std::dynamic_pointer_cast<QVColourPickerViewController>(root->topViewController());
    ASSERT_TRUE(picker);
    auto table = picker->tableView();
    // Nothing was picked yet, so the mark on the first row comes from the row's default, FFFFFF.
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 0 })->accessoryType(), UITableViewCellAccessoryType::checkmark);
    // "Green".
    tap(*table->cellForRowAtIndexPath({ 0, 4 }));
    advance(0.5);
    EXPECT_NE(readRaw(domainFile("demo")).find("<string>34C759</string>"), std::string::npos) << readRaw(domainFile("demo"));
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 4 })->accessoryType(), UITableViewCellAccessoryType::checkmark);
    // Checking the old row too catches a picker that adds a mark without clearing the last one.
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 0 })->accessoryType(), UITableViewCellAccessoryType::none);
    // Back on the list, the row shows the new colour.
    root->popViewControllerAnimated(false);
    advance(0.1);
    EXPECT_EQ(cell({ 0, 0 })->detailTextLabel()->text(), "Green");
}

TEST_F(ListPageTest, AListThatCannotBeUsedLeavesThePageEmptyWithOneLine)
{
    struct Case {
        const char* what;
        std::optional<std::string> contents;
    };
    // From the fourth case on, the plist is well formed and has one wrong value, so the rejection
    // can be pinned on that value.
    const Case cases[] = {
        { "no file", std::nullopt },
        { "not a property list", std::string("groups = rows") },
        { "an array at the top", std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>") },
        { "an unknown row type", list(row("slider", "level", "<integer>3</integer>")) },
        { "a colour default of three digits", list(row("colour", "ring", "<string>FFF</string>")) },
        { "a switch default that is text", list(row("switch", "flag", "<string>yes</string>")) },
        { "a header that is a number", list(row("switch", "flag", "<true/>"), "<key>header</key><integer>4</integer>") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the case with no file could read one left behind. Removing a file that does
        // not exist is not an error.
        std::filesystem::remove(host(rowsPath));
        // Cleared so that the count below covers this case alone.
        log.clear();
        show(c.contents);
        EXPECT_EQ(page->tableView()->numberOfSections(), 0);
        EXPECT_TRUE(page->tableView()->visibleCells().empty());
        auto lines = printed();
        // An assert, since the next line indexes the first entry; a failure here also ends the
        // remaining cases.
        ASSERT_EQ(lines.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(lines[0].rfind("[QuorvaneKit]: ", 0), 0u) << lines[0];
        root->popViewControllerAnimated(false);
        settle();
    }
}

} // namespace
