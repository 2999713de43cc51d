// Bundles, process info and localized strings.
#include <support/TemporaryDevice.h>

#include <Foundation/NSBundle.h>
#include <Foundation/NSProcessInfo.h>
#include <Foundation/StringsFile.h>

namespace {

// Lays out one application folder on the temporary device, with an Info.plist, an image and string
// tables in three languages. The tests then look things up by device path, while writeHost puts
// the files where the device keeps them.
class BundleTests : public TemporaryDevice {
protected:
    void SetUp() override
    {
        TemporaryDevice::SetUp();
        // The development region is fr while the fullest table is en, so a lookup answered in
        // French shows the fallback at work.
        writeHost("/Applications/MobileSlideshow.app/Info.plist",
            "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
            "<key>CFBundleIdentifier</key><string>com.apple.mobileslideshow</string>"
            "<key>CFBundleExecutable</key><string>MobileSlideshow</string>"
            "<key>CFBundleDevelopmentRegion</key><string>fr</string>"
            "</dict></plist>");
        writeHost("/Applications/MobileSlideshow.app/focus.png", "png");
        // One entry for each piece of syntax. C++ removes one level of backslashes, so the file
        // itself holds \"hi\"\n and \U2603, which the strings parser has to decode.
        writeHost("/Applications/MobileSlideshow.app/en.lproj/Localizable.strings",
            "/* Camera permission */\n"
            "\"Allow\" = \"Allow Access\";\n"
            "// a line comment\n"
            "\"Quote\" = \"Say \\\"hi\\\"\\n\";\n"
            "Bare = word;\n"
            "\"Snow\" = \"\\U2603\";\n");
        writeHost("/Applications/MobileSlideshow.app/fr.lproj/Localizable.strings", "\"OnlyFrench\" = \"Seulement\";");
        // A table may also be an XML property list under the same .strings name; this one is
        // reached by passing the table name Alerts.
        writeHost("/Applications/MobileSlideshow.app/en.lproj/Alerts.strings",
            "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>OK</key><string>Okay</string></dict></plist>");
        // The first entry is valid on its own. The trailing word has no semicolon, and that makes
        // the whole file a syntax error.
        writeHost("/Applications/MobileSlideshow.app/de.lproj/Localizable.strings", "\"Allow\" = \"Erlauben\"; broken");
    }
};

TEST_F(BundleTests, MainBundleComesFromTheHost)
{
    NSProcessInfo::processInfo()->setArguments({ "/Applications/MobileSlideshow.app/MobileSlideshow", "-flag" });
    // Without an explicit path, the folder of arguments[0].
    EXPECT_EQ(NSBundle::mainBundle()->bundlePath(), "/Applications/MobileSlideshow.app");
    EXPECT_EQ(NSBundle::mainBundle()->bundleIdentifier(), "com.apple.mobileslideshow");
    EXPECT_EQ(NSProcessInfo::processInfo()->arguments().at(0), "/Applications/MobileSlideshow.app/MobileSlideshow");
    EXPECT_EQ(NSProcessInfo::processInfo()->processName(), "MobileSlideshow");

    // An explicit path takes precedence over arguments[0], which still names MobileSlideshow at
    // this point.
    NSBundle::setMainBundlePath("/System/Library/CoreServices/SpringBoard.app");
    EXPECT_EQ(NSBundle::mainBundle()->bundlePath(), "/System/Library/CoreServices/SpringBoard.app");
    EXPECT_FALSE(NSBundle::mainBundle()->bundleIdentifier()); // no Info.plist there
}

TEST_F(BundleTests, InfoAndResources)
{
    // The trailing slash is dropped, as the bundlePath check shows, so paths built from it do not
    // get a double slash.
    auto bundle = NSBundle::bundleWithPath("/Applications/MobileSlideshow.app/");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->bundlePath(), "/Applications/MobileSlideshow.app");
    EXPECT_EQ(bundle->resourcePath(), bundle->bundlePath());
    EXPECT_EQ(bundle->executablePath(), "/Applications/MobileSlideshow.app/MobileSlideshow");
    EXPECT_EQ(bundle->pathForResource("focus", "png"), "/Applications/MobileSlideshow.app/focus.png");
    // With an empty type the name is used as it stands, with no dot added.
    EXPECT_EQ(bundle->pathForResource("focus.png", ""), "/Applications/MobileSlideshow.app/focus.png");
    // The third argument is a folder inside the bundle, here one language's.
    EXPECT_EQ(bundle->pathForResource("Localizable", "strings", "en.lproj"), "/Applications/MobileSlideshow.app/en.lproj/Localizable.strings");
    EXPECT_FALSE(bundle->pathForResource("missing", "png"));
    EXPECT_FALSE(NSBundle::bundleWithPath("/Applications/None.app"));
    EXPECT_FALSE(NSBundle::bundleWithPath("/Applications/MobileSlideshow.app/focus.png")); // not a folder
}

TEST_F(BundleTests, LocalizedStrings)
{
    auto bundle = NSBundle::bundleWithPath("/Applications/MobileSlideshow.app");
    ASSERT_TRUE(bundle);
    struct Case {
        const char* key;
        const char* value;
        const char* table;
        const char* expected;
        const char* why;
    };
    // An empty table name means Localizable. For OnlyFrench the en table has no entry, so the
    // lookup goes on to fr, the region named in Info.plist. The bytes expected for Snow are the
    // UTF-8 form of U+2603.
    const Case cases[] = {
        { "Allow", "", "", "Allow Access", "old-style entry after a block comment" },
        { "Quote", "", "", "Say \"hi\"\n", "escapes" },
        { "Bare", "", "", "word", "unquoted key and value" },
        { "Snow", "", "", "\xE2\x98\x83", "\\U escape to UTF-8" },
        { "OnlyFrench", "", "", "Seulement", "falls back to the development region" },
        { "OK", "", "Alerts", "Okay", "property-list table" },
        { "Missing", "", "", "Missing", "missing key yields the key" },
        { "Missing", "Fallback", "", "Fallback", "or the value when one is given" },
        { "Allow", "", "NoSuchTable", "Allow", "missing table" },
    };
    for (auto& c : cases) {
        // Adds the row's reason to any failure message, since all rows fail on the same line.
        SCOPED_TRACE(c.why);
        EXPECT_EQ(bundle->localizedStringForKey(c.key, c.value, c.table), c.expected);
    }

    // A broken table is not used at all; the next language answers.
    NSBundle::setPreferredLanguages({ "de-AT" });
    // de-AT has no folder of its own and matches de.lproj. If the entries before the error were
    // kept, the answer would be Erlauben; instead the en table gives Allow Access.
    EXPECT_EQ(bundle->localizedStringForKey("Allow", "", ""), "Allow Access");
    // The list is set on the class, not on this bundle, so it has to be put back before the lookup
    // through the main bundle below.
    NSBundle::setPreferredLanguages({ "en" });

    NSBundle::setMainBundlePath("/Applications/MobileSlideshow.app");
    // NSLocalizedString looks in the main bundle, hence the path set just before. Its second
    // argument is a note for translators and does not affect the result.
    EXPECT_EQ(NSLocalizedString("Allow", "comment"), "Allow Access");
}

TEST(StringsFileTests, SyntaxErrorsGiveNoTable)
{
    auto parse = [](const std::string& text) { return parseStringsFile(PlistData(text.begin(), text.end())); };
    // A key with no value stands for itself, so "c"; gives c for c.
    EXPECT_EQ(parse("\"a\" = \"b\"; \"c\";"), (StringsTable { { "a", "b" }, { "c", "c" } }));
    EXPECT_EQ(parse("{ \"a\" = \"b\"; }"), (StringsTable { { "a", "b" } }));
    // Empty text is a valid table with no entries, which differs from the null result of a syntax
    // error.
    EXPECT_EQ(parse(""), StringsTable {});
    // In order: no closing semicolon, no value, a string left open, a comment left open, no key, a
    // brace left open, and no equals sign. One error rejects the whole text; no partial table
    // comes back.
    for (const char* bad : { "\"a\" = \"b\"", "\"a\" = ;", "\"a\" = \"unterminated;", "/* open comment", "= \"b\";", "{ \"a\" = \"b\";", "\"a\" \"b\";" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parse(bad));
    }
    // UTF-16 little-endian with its byte-order mark: "k"="v";
    const std::string utf16 { "\xFF\xFE\"\0k\0\"\0=\0\"\0v\0\"\0;\0", 18 };
    // The length is given because the text contains zero bytes, where a plain C string would end:
    // 2 bytes of mark plus 8 characters of 2 bytes make 18.
    EXPECT_EQ(parse(utf16), (StringsTable { { "k", "v" } }));
}

// Surrogate pairs, written as \U escapes or as UTF-16 units, become one four-byte character; a
// surrogate without its partner becomes U+FFFD.
TEST(StringsFileTests, SurrogatesPairUpOrAreReplaced)
{
    auto parse = [](const std::string& text) { return parseStringsFile(PlistData(text.begin(), text.end())); };
    // U+1F600 comes from the pair D83D DE00: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, which takes
    // four bytes in UTF-8. The replacement is U+FFFD.
    const std::string grin = "\xF0\x9F\x98\x80", replacement = "\xEF\xBF\xBD";
    // The raw string leaves the \U escapes for the parser to decode. The x after the lone high
    // surrogate must survive: only the surrogate is replaced, not the character that follows it.
    EXPECT_EQ(parse(R"("pair" = "\UD83D\UDE00"; "low" = "\UDE00"; "high" = "\UD83Dx";)"),
        (StringsTable { { "pair", grin }, { "low", replacement }, { "high", replacement + "x" } }));
    // UTF-16 big-endian: "k"="<pair><lone high>";
    const std::string utf16 { "\xFE\xFF\0\"\0k\0\"\0=\0\"\xD8\x3D\xDE\x00\xD8\x3D\0\"\0;", 22 };
    // 2 bytes of mark plus 10 units of 2 bytes make 22. The lone high surrogate stands right
    // before the closing quote, which must still end the string.
    EXPECT_EQ(parse(utf16), (StringsTable { { "k", grin + replacement } }));
}

} // namespace
