// The option rows the bundle ships: every key of the extension that has no other writer, in the
// bundle's domain, with the extension's own default.
#include <QuorvaneKit/QVPreferenceRows.h>
#include <support/TemporaryDevice.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Loads the shipped option plist through the same row loader the preference pages use and compares
// the rows one by one with a fixed table. The order counts as well as the contents, so adding,
// removing or moving an option means changing the table too.
struct ShippedOptionsTest : TemporaryDevice { };

TEST_F(ShippedOptionsTest, EveryKeyWithNoOtherWriterIsOfferedWithItsDefault)
{
    // TAVIK_RESOURCES is a string set by the build, and this path is on the host. The text is
    // copied onto the temporary device because the loader is given a device path.
    std::ifstream in(std::string(TAVIK_RESOURCES) + "/device/var/LIY/Quorvane/Preferences/TavikPrefs.bundle/PrimarySetting.plist");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    writeHost("/PrimarySetting.plist", text.str());
    auto list = QVPreferenceRows::load("/PrimarySetting.plist");
    // On failure the loader's own message is printed with the assertion.
    ASSERT_FALSE(list.error) << *list.error;

    struct Key {
        const char* key;
        QVPreferenceRow::Kind kind;
        bool defaultBool;
        const char* defaultColour;
    };
    const Key expected[] = {
        { "toggleFrontCamera", QVPreferenceRow::Kind::switchRow, false, "" },
        { "toggleTutorial", QVPreferenceRow::Kind::switchRow, false, "" },
        { "toggleAlert", QVPreferenceRow::Kind::switchRow, true, "" },
        { "cameraRingColour", QVPreferenceRow::Kind::colourRow, false, "FFFFFF" },
        { "cameraRecordingColour", QVPreferenceRow::Kind::colourRow, false, "FF3A30" },
    };
    // The rows of all groups are joined in file order, so the grouping itself is not tested.
    std::vector<QVPreferenceRow> rows;
    for (const auto& group : list.groups)
        rows.insert(rows.end(), group.rows.begin(), group.rows.end());
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(rows[i].key, expected[i].key);
        EXPECT_EQ(rows[i].domain, "com.quorvane.TavikPrefs");
        EXPECT_EQ(rows[i].kind, expected[i].kind);
        // Only the default that fits the row's kind is compared. The other field in the table is a
        // filler: a colour row's false says nothing about the loaded row.
        if (expected[i].kind == QVPreferenceRow::Kind::switchRow)
            EXPECT_EQ(rows[i].defaultBool, expected[i].defaultBool);
        else
            EXPECT_EQ(rows[i].defaultColour, expected[i].defaultColour);
    }
}

} // namespace
