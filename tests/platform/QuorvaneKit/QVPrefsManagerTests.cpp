/*
 * Checks how QVPrefsManager stores and reads preference values, on an empty device root that each
 * test gets for itself. Values go in through the manager's setters, or as raw bytes written
 * straight into the domain's .plist, and come back through typed getters that take a default. A
 * getter answers that default when the key is absent, when the stored value is of a kind it does
 * not accept, or when the file cannot be parsed. In that last case writes are refused too, so the
 * file keeps its bytes.
 */
#include "PrefsTestDevice.h"

#include <Foundation/Log.h>
#include <QuorvaneKit/QVPrefsManager.h>

namespace {

const std::string domain = "com.quorvane.TavikPrefs";

using QVPrefsManagerTests = PrefsTestDevice;

TEST_F(QVPrefsManagerTests, NothingStoredAnswersTheDefaults)
{
    QVPrefsManager prefs;
    EXPECT_FALSE(prefs.boolForKey("toggleTavik", false, domain));
    EXPECT_TRUE(prefs.boolForKey("toggleAlert", true, domain));
    EXPECT_EQ(prefs.colourForKey("cameraRecordingColour", "FF3A30", domain).hexString(), "FF3A30");
    EXPECT_EQ(prefs.integerForKey("count", 7, domain), 7);
    EXPECT_EQ(prefs.stringForKey("name", "none", domain), "none");
    // objectForKey takes no default, so an empty optional is how a caller tells a key that is not
    // set from one stored as false.
    EXPECT_FALSE(prefs.objectForKey("toggleTavik", domain).has_value());
    // Reading never creates the file.
    EXPECT_FALSE(std::filesystem::exists(domainFile(domain)));
}

TEST_F(QVPrefsManagerTests, StoredValuesAreSeenBySharedAndPlainManagersAlike)
{
    // The shared manager writes and a plain one reads, then the roles swap. A value cached inside
    // either of them would show up here as a stale answer.
    QVPrefsManager::sharedInstance()->setBool(true, "toggleTavik", domain);
    ASSERT_TRUE(std::filesystem::exists(domainFile(domain)));

    QVPrefsManager plain;
    EXPECT_TRUE(plain.boolForKey("toggleTavik", false, domain));
    plain.setBool(false, "toggleTavik", domain);
    // The default is the opposite of the stored value, so falling back to it would fail the check.
    EXPECT_FALSE(QVPrefsManager::sharedInstance()->boolForKey("toggleTavik", true, domain));

    ASSERT_TRUE(plain.setObject(PlistValue(42), "count", domain));
    ASSERT_TRUE(plain.setObject(PlistValue("hello"), "name", domain));
    ASSERT_TRUE(plain.setColour(UIColor::colorWithRed(1, 0, 0, 1), "cameraRingColour", domain));
    EXPECT_EQ(plain.integerForKey("count", 0, domain), 42);
    EXPECT_EQ(plain.stringForKey("name", "", domain), "hello");
    EXPECT_EQ(plain.colourForKey("cameraRingColour", "FFFFFF", domain).hexString(), "FF0000");
    // One write does not lose the keys written before it.
    EXPECT_FALSE(plain.boolForKey("toggleTavik", true, domain));

    // Domains are separate files.
    EXPECT_FALSE(plain.objectForKey("count", "com.other.domain").has_value());
}

TEST_F(QVPrefsManagerTests, ValuesAreReadAfreshFromTheFile)
{
    auto prefs = QVPrefsManager::sharedInstance();
    // This first read gives the manager a chance to remember that the key is absent. Without it,
    // the check after the file is written could not tell a cached answer from a fresh one.
    EXPECT_FALSE(prefs->boolForKey("toggleTavik", false, domain));
    // Another process writes the file behind the manager's back.
    writeRaw(domainFile(domain), R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>toggleTavik</key><true/></dict></plist>)");
    EXPECT_TRUE(prefs->boolForKey("toggleTavik", false, domain));
}

TEST_F(QVPrefsManagerTests, ColourFallsBackToTheDefaultUnlessSixHexDigits)
{
    struct Row {
        PlistValue stored;
        const char* expected;
        const char* why;
    };
    // The number comes last on purpose: it is still stored after the loop, so the final check
    // below also has to use its own default.
    const Row rows[] = {
        { PlistValue("00FF7f"), "00FF7F", "either case is accepted" },
        { PlistValue("FF3A3"), "123456", "five digits" },
        { PlistValue("FF3A300"), "123456", "seven digits" },
        { PlistValue("#FF3A30"), "123456", "a leading #" },
        { PlistValue("GG0000"), "123456", "not hexadecimal" },
        { PlistValue(""), "123456", "empty" },
        { PlistValue(0xFF0000), "123456", "a number, not text" },
    };
    QVPrefsManager prefs;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        // Each row overwrites the same key. No row stores 123456, so that answer can only come
        // from the default.
        ASSERT_TRUE(prefs.setObject(row.stored, "colour", domain));
        EXPECT_EQ(prefs.colourForKey("colour", "123456", domain).hexString(), row.expected);
    }
    // A default that is no colour either still answers a colour.
    EXPECT_EQ(prefs.colourForKey("colour", "nope", domain).hexString(), "000000");
}

TEST_F(QVPrefsManagerTests, ValuesOfAnotherKindReadAsTheDefault)
{
    QVPrefsManager prefs;
    // Text is not parsed as a boolean, and a boolean is not turned into text, so both getters give
    // their defaults.
    ASSERT_TRUE(prefs.setObject(PlistValue("YES"), "flag", domain));
    ASSERT_TRUE(prefs.setObject(PlistValue(true), "number", domain));
    EXPECT_FALSE(prefs.boolForKey("flag", false, domain));
    EXPECT_EQ(prefs.stringForKey("number", "default", domain), "default");
    // Numbers convert among themselves, as NSNumber does.
    ASSERT_TRUE(prefs.setObject(PlistValue(1), "flag", domain));
    // The integer 1 has replaced the text under the same key and now reads as true, against a
    // default of false.
    EXPECT_TRUE(prefs.boolForKey("flag", false, domain));
}

TEST_F(QVPrefsManagerTests, UnreadableFileReadsAsDefaultsAndIsNeverWrittenOver)
{
    // The last sample is the 8-byte header of a binary property list followed by three 0xFF bytes,
    // hence the length of 11.
    const std::string samples[] = {
        "this is not a property list",
        R"(<?xml version="1.0"?><plist version="1.0"><dict><key>toggleTavik</key>)", // cut short
        R"(<?xml version="1.0"?><plist version="1.0"><array><true/></array></plist>)", // not a dictionary
        std::string("bplist00\xff\xff\xff", 11),
    };
    QVPrefsManager prefs;
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample);
        writeRaw(domainFile(domain), sample);
        EXPECT_TRUE(prefs.boolForKey("toggleTavik", true, domain));
        EXPECT_EQ(prefs.colourForKey("cameraRingColour", "FFFFFF", domain).hexString(), "FFFFFF");

        // One toggle would otherwise leave a one-key file in place of whatever was there.
        EXPECT_FALSE(prefs.setObject(PlistValue(false), "toggleTavik", domain));
        // Removing a key means rewriting the file as well, so it is refused like a write, and
        // false tells the caller so.
        EXPECT_FALSE(prefs.removeObjectForKey("toggleTavik", domain));
        EXPECT_TRUE(prefs.boolForKey("toggleTavik", true, domain));
        EXPECT_EQ(readRaw(domainFile(domain)), sample);
    }
}

TEST_F(QVPrefsManagerTests, DomainsThatAreNotPlainNamesAreRefused)
{
    // The capture has to exist before the calls below, or their log lines would be missed.
    Log::Capture log;
    QVPrefsManager prefs;
    // The domain becomes part of a file path, so a slash or a dot name could point somewhere other
    // than a plain file in the preferences folder.
    for (const std::string bad : { "", ".", "..", "../../../Applications/x", "a/b" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(prefs.setObject(PlistValue(true), "toggleTavik", bad));
        EXPECT_TRUE(prefs.boolForKey("toggleTavik", true, bad));
    }
    EXPECT_FALSE(std::filesystem::exists(host("/Applications/x.plist")));
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(QVPrefsManagerTests, RemovingAKeyBringsBackTheDefault)
{
    QVPrefsManager prefs;
    prefs.setBool(true, "toggleTavik", domain);
    ASSERT_TRUE(prefs.setObject(PlistValue(3), "count", domain));
    ASSERT_TRUE(prefs.removeObjectForKey("toggleTavik", domain));
    EXPECT_FALSE(prefs.boolForKey("toggleTavik", false, domain));
    // The second key is there to show that a removal rewrites the file with the other keys kept.
    EXPECT_EQ(prefs.integerForKey("count", 0, domain), 3);
}

} // namespace
