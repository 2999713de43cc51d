// The local store: defaults on a fresh install, the zero-value rules of the getters, one file
// per domain kept whole across writes, corrupt and missing files, the absent ID, failed
// writes, and thumbnails.
#include <Tavik/settings/TKSettingManager.h>

#include <support/TemporaryDevice.h>

#include <Foundation/Faults.h>
#include <Foundation/Log.h>
#include <Foundation/PropertyListFiles.h>
#include <UIKit/UIImage.h>

#include <gtest/gtest.h>

#include <limits>

#include <climits>

namespace {

// Checks a settings store by writing through its setters, reading through its getters, and then
// looking directly at the files they leave on a temporary device. One domain name is shared by the
// tests, so a single plist carries the state from a setter to a getter or to a second store
// instance. The failure cases compare raw file bytes around a call, because the setters hand no
// result back to the test. Thumbnails take a separate path: they are image files beside the plist,
// and their getter falls back to a named symbol.
constexpr const char* storeID = "TavikSettings";

struct TKSettingManagerTest : TemporaryDevice {
    // A process without a bundle lives in "/var/mobile"; its Documents hold the store.
    static constexpr const char* storeFile = "/var/mobile/Documents/TavikSettings.plist";

    // googletest builds a new fixture object for each test, so no store instance carries over from
    // one test to the next. The member is built after the TemporaryDevice base, so whatever that
    // base's constructor sets up is in place first.
    Ref<TKSettingManager> store = make<TKSettingManager>();

    // Reads the file with NSDictionary instead of the store's getters, so a default or a
    // conversion in a getter cannot hide what was really written. An unreadable file records a
    // failure and gives an empty dictionary, which lets the calling test go on to its own
    // comparison.
    PlistDictionary fileContents() const
    {
        auto contents = NSDictionary::dictionaryWithContentsOfFile(storeFile);
        EXPECT_TRUE(contents.has_value()) << "no readable store file";
        return contents.value_or(PlistDictionary {});
    }
};

TEST_F(TKSettingManagerTest, FreshInstallGivesTheDefaultUntilAFalseIsStored)
{
    EXPECT_TRUE(store->boolForKey("toggleEditor", true, storeID));
    store->setBool(false, "toggleEditor", storeID);
    EXPECT_FALSE(store->boolForKey("toggleEditor", true, storeID));
    // A fresh instance reads the same file.
    EXPECT_FALSE(make<TKSettingManager>()->boolForKey("toggleEditor", true, storeID));
    // Comparing the whole dictionary also shows that the first read, which returned its default of
    // true, stored nothing of its own.
    EXPECT_EQ(fileContents(), (PlistDictionary { { "toggleEditor", false } }));
}

TEST_F(TKSettingManagerTest, WritesKeepEveryKeyOfTheDomainInOneFile)
{
    store->setBool(true, "toggleEditor", storeID);
    store->setInt(42, "count", storeID);
    store->setObject(PlistValue("FF3A30"), "colour", storeID);
    store->setBool(false, "toggleEditor", storeID); // overwrites, keeps the others
    EXPECT_EQ(fileContents(), (PlistDictionary { { "toggleEditor", false }, { "count", 42 }, { "colour", "FF3A30" } }));

    // Another domain is another file.
    store->setInt(1, "count", "Other");
    EXPECT_EQ(store->intForKey("count", "Other"), 1);
    EXPECT_EQ(store->intForKey("count", storeID), 42);
    // The listing is exact, so a temporary file left behind by one of the writes would fail here
    // too.
    EXPECT_EQ(hostEntries("/var/mobile/Documents"), (std::vector<std::string> { "Other.plist", "TavikSettings.plist" }));
}

TEST_F(TKSettingManagerTest, IntegerGettersTreatAStoredZeroAsMissingButBoolDoesNot)
{
    // Both values are stored, and the default of 7 differs from both, so a result of 7 can only be
    // the getter's default.
    store->setInt(0, "zero", storeID);
    store->setBool(false, "off", storeID);
    EXPECT_EQ(store->intForKey("zero", 7, storeID), 7);
    EXPECT_EQ(store->integerForKey("zero", 7, storeID), 7);
    EXPECT_EQ(store->floatForKey("zero", 7, storeID), 7);
    EXPECT_FALSE(store->boolForKey("off", true, storeID));
    // A stored false reads as 0, so the integer getters give their default for it too.
    EXPECT_EQ(store->intForKey("off", 7, storeID), 7);
}

TEST_F(TKSettingManagerTest, GettersConvertStoredNumbers)
{
    // The shift binds tighter than the OR, so this is 2^40 + 5. Its low 32 bits are 5, which is
    // what the two 32-bit readings return, while floatForKey returns the whole value.
    store->setInteger(std::int64_t(1) << 40 | 5, "wide", storeID);
    store->setInteger(-3, "negative", storeID);
    store->setFloat(std::int64_t(1) << 40, "float", storeID);
    store->setObject(PlistValue(2.75), "real", storeID);
    store->setObject(PlistValue("yes"), "text", storeID);

    struct Row {
        const char* key;
        std::int32_t asInt;
        std::int64_t asInteger;
        std::int64_t asFloat;
        bool asBool;
    } rows[] = {
        // integerForKey reads 32 bits and sign-extends: the high part of a wide value is lost.
        { "wide", 5, 5, (std::int64_t(1) << 40) | 5, true },
        { "negative", -3, -3, -3, true },
        // 2^40 has zero low bits: the 32-bit getters see 0 and give the default (9).
        { "float", 9, 9, std::int64_t(1) << 40, true },
        // A real truncates toward zero.
        { "real", 2, 2, 2, true },
        // Not a number: every number getter gives its default.
        { "text", 9, 9, 9, false },
        // Missing.
        { "absent", 9, 9, 9, false },
    };
    // The default of 9 equals none of the stored numbers, so a 9 in a row means the default was
    // taken. For bools the default is false, so a true must come from the stored value.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(store->intForKey(row.key, 9, storeID), row.asInt);
        EXPECT_EQ(store->integerForKey(row.key, 9, storeID), row.asInteger);
        EXPECT_EQ(store->floatForKey(row.key, 9, storeID), row.asFloat);
        EXPECT_EQ(store->boolForKey(row.key, false, storeID), row.asBool);
    }
    // The short forms default to false, nothing and 0.
    EXPECT_FALSE(store->boolForKey("absent", storeID));
    EXPECT_FALSE(store->objectForKey("absent", storeID).has_value());
    EXPECT_EQ(store->intForKey("absent", storeID), 0);
    EXPECT_EQ(store->integerForKey("absent", storeID), 0);
    EXPECT_EQ(store->floatForKey("absent", storeID), 0);
}

TEST_F(TKSettingManagerTest, ObjectsComeBackAsStoredOrAsTheDefault)
{
    // Three element types in one array check that nesting and the type of each element survive the
    // trip through the file.
    PlistValue list(PlistArray { "a", 1, true });
    store->setObject(list, "list", storeID);
    EXPECT_EQ(store->objectForKey("list", storeID), list);
    EXPECT_EQ(store->objectForKey("missing", PlistValue("fallback"), storeID), PlistValue("fallback"));
}

TEST_F(TKSettingManagerTest, UnreadableFileReadsAsDefaultsAndIsNeverWrittenOver)
{
    // Three ways to be unreadable: XML cut off inside a tag, a valid plist whose root is an array,
    // and a complete dictionary holding a string of 2 << 20 = 2097152 characters, which the store
    // must also refuse to load.
    const std::string unreadable[] = {
        "<?xml version=\"1.0\"?><plist><dict><key>toggleEditor</key><fal",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><true/></array></plist>", // not a dictionary
        "<?xml version=\"1.0\"?><plist><dict><key>big</key><string>" + std::string(2 << 20, 'x') + "</string></dict></plist>",
    };
    for (const std::string& contents : unreadable) {
        writeHost(storeFile, contents);
        EXPECT_TRUE(store->boolForKey("toggleEditor", true, storeID));
        EXPECT_EQ(store->intForKey("count", 8, storeID), 8);
        // The store has no dictionary to merge into at this point. Writing one with just this key
        // would destroy the contents that could not be read, so the bytes must stay as they were.
        store->setInt(3, "count", storeID);
        EXPECT_EQ(readHost(storeFile), contents);
        EXPECT_EQ(hostEntries("/var/mobile/Documents"), (std::vector<std::string> { "TavikSettings.plist" }));
    }
}

TEST_F(TKSettingManagerTest, RewritingKeepsEveryOtherValueExactly)
{
    // Values that a careless round trip would change: an unsigned number above the signed 64-bit
    // range, a string with a zero byte inside, and a date with a fraction of a second. The
    // explicit length 12 is 6 + 1 + 5; without it the string would end at the zero byte.
    const PlistDictionary others {
        { "big", std::numeric_limits<std::uint64_t>::max() },
        { "nul", std::string("before\0after", 12) },
        { "when", NSDate { 725846400.123456789 } },
    };
    // The seed file is written without the store, so the test makes the folder itself.
    std::filesystem::create_directories(host("/var/mobile/Documents"));
    ASSERT_TRUE(NSDictionary::writeToFile(others, storeFile, true));
    store->setBool(true, "toggleEditor", storeID);
    PlistDictionary expected = others;
    expected["toggleEditor"] = true;
    EXPECT_EQ(fileContents(), expected);
}

TEST_F(TKSettingManagerTest, AbsentIDWritesNothingAndReadsDefaults)
{
    store->setBool(true, "toggleEditor", storeID);
    // The stored value is true and this write says false, so a write that slipped into the named
    // domain would show in the read of storeID below.
    store->setBool(false, "toggleEditor", std::nullopt);
    store->setObject(PlistValue("x"), "other", std::nullopt);
    EXPECT_EQ(hostEntries("/var/mobile/Documents"), (std::vector<std::string> { "TavikSettings.plist" }));
    EXPECT_TRUE(store->boolForKey("toggleEditor", true, storeID));
    EXPECT_TRUE(store->boolForKey("toggleEditor", true, std::nullopt));
    // The key exists in the other domain as true, which would convert to 1. Getting 4 shows that
    // an absent ID does not fall through to that file.
    EXPECT_EQ(store->intForKey("toggleEditor", 4, std::nullopt), 4);
}

TEST_F(TKSettingManagerTest, FailedWriteIsSilentAndKeepsTheOldFile)
{
    store->setBool(true, "toggleEditor", storeID);
    std::string before = readHost(storeFile);

    // The fault covers just the one write. It is cleared before the checks, so they run on a
    // working disk.
    Faults::set(Fault::diskFull, true);
    store->setBool(false, "toggleEditor", storeID);
    Faults::set(Fault::diskFull, false);

    EXPECT_EQ(readHost(storeFile), before);
    // The default is the opposite of the stored value, so true can only have come from the old
    // file.
    EXPECT_TRUE(store->boolForKey("toggleEditor", false, storeID));
    EXPECT_EQ(hostEntries("/var/mobile/Documents"), (std::vector<std::string> { "TavikSettings.plist" }));
}

TEST_F(TKSettingManagerTest, SharedInstanceIsMadeOnce)
{
    EXPECT_NE(TKSettingManager::sharedInstance(), nullptr);
    EXPECT_EQ(TKSettingManager::sharedInstance(), TKSettingManager::sharedInstance());
}

Ref<UIImage> solidImage(std::size_t width, std::size_t height)
{
    // Four bytes per pixel in RGBA order, all zero at first. The loop sets the first and fourth
    // byte of each pixel, giving an opaque dark red; an 8 by 6 image takes 192 bytes.
    std::vector<std::uint8_t> rgba(width * height * 4, 0);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 200;
        rgba[i + 3] = 255;
    }
    return UIImage::imageWithCGImage(CGImage::create(width, height, std::move(rgba)));
}

TEST_F(TKSettingManagerTest, ThumbnailWithoutAFileIsTheNamedSymbol)
{
    auto image = store->thumbnailImageForKey("cover", "photo", storeID);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->symbolName(), "photo");
    // An absent ID has no thumbnail file either.
    auto absent = store->thumbnailImageForKey("cover", "photo", std::nullopt);
    ASSERT_NE(absent, nullptr);
    EXPECT_EQ(absent->symbolName(), "photo");
}

TEST_F(TKSettingManagerTest, ThumbnailIsJPEGInAPngNamedFileAndReadsBack)
{
    // The capture has to exist before the thumbnail is written, since the test expects the path to
    // appear in the log of that call.
    Log::Capture log;
    store->setThumbnailImage(solidImage(8, 6), "cover", storeID);
    const std::string path = "/var/mobile/Documents/TavikSettings_cover.png";
    EXPECT_TRUE(log.contains(path));

    std::string bytes = readHost(path);
    // Stops the test before the indexing below if the file is too short.
    ASSERT_GE(bytes.size(), 3u);
    // FF D8 is the JPEG start marker. The casts matter where char is signed, since 0xFF would
    // otherwise compare as -1.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);

    auto image = store->thumbnailImageForKey("cover", "photo", storeID);
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->isSymbolImage());
    EXPECT_EQ(CGImageGetWidth(image->CGImage()), 8u);
    EXPECT_EQ(CGImageGetHeight(image->CGImage()), 6u);

    // A second thumbnail replaces the first; a corrupt one falls back to the symbol.
    store->setThumbnailImage(solidImage(4, 4), "cover", storeID);
    // Width 4 instead of 8 shows that the new file was read and not a remembered first image.
    EXPECT_EQ(CGImageGetWidth(store->thumbnailImageForKey("cover", "photo", storeID)->CGImage()), 4u);
    writeHost(path, "not an image");
    EXPECT_EQ(store->thumbnailImageForKey("cover", "photo", storeID)->symbolName(), "photo");
}

} // namespace
