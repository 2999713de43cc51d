// Decoding a property list into an array of keyed records: every failure empties the result and
// names where it happened.
#include <Foundation/NSPropertyListSerialization.h>
#include <Foundation/PropertyListDecoder.h>

#include <gtest/gtest.h>

namespace {

// The record type these tests decode. decode() and encoded() use the same two keys, which is what
// lets a written array read back as equal records.
struct Section {
    std::string title;
    std::vector<std::string> items;

    // Makes no error checks of its own: a missing key or a wrong type in the record is reported by
    // decodeArray, which then returns no records at all.
    static Section decode(PlistKeyedRecord& record)
    {
        Section section;
        section.title = record.decodeString("Title");
        section.items = record.decodeStringArray("Items");
        return section;
    }
    PlistDictionary encoded() const
    {
        // The range constructor turns each string into a property-list value; the order of the
        // items is kept.
        PlistArray array(items.begin(), items.end());
        return { { "Title", title }, { "Items", array } };
    }
    friend bool operator==(const Section&, const Section&) = default;
};

// Serializes the value to real XML bytes, so the decoder under test starts from data, as it would
// with a file.
Ref<NSData> xml(const PlistValue& value)
{
    return NSPropertyListSerialization::dataWithPropertyList(value, NSPropertyListXMLFormat_v1_0, nullptr);
}

// A record that decodes cleanly. The failure cases put it before a bad record to show that earlier
// successes are not returned.
PlistDictionary good(std::string title) { return { { "Title", title }, { "Items", PlistArray { "a", "b" } } }; }

TEST(PropertyListDecoderTests, DecodesRecordsInOrderAndIgnoresOtherKeys)
{
    // A valid record with one key that Section never asks for, which must not be an error.
    PlistDictionary extra = good("Two");
    extra["Colour"] = "red";
    PlistArray root { good("One"), extra, PlistDictionary { { "Title", "Empty" }, { "Items", PlistArray {} } } };
    Ref<NSError> error;
    auto sections = PropertyListDecoder::decodeArray<Section>(xml(root), &error);
    ASSERT_TRUE(sections) << error->localizedDescription();
    EXPECT_EQ(error, nullptr);
    // Stops the test on a wrong count, since the lines below index the vector directly.
    ASSERT_EQ(sections->size(), 3u);
    EXPECT_EQ((*sections)[0], (Section { "One", { "a", "b" } }));
    EXPECT_EQ((*sections)[1].title, "Two");
    EXPECT_TRUE((*sections)[2].items.empty());
    // Written back, the records decode to the same values.
    auto again = PropertyListDecoder::decodeArray<Section>(xml(PropertyListDecoder::encodeArray(*sections)), nullptr);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *sections);
}

TEST(PropertyListDecoderTests, AnyBadPartFailsTheWholeDecodeWithWhereItHappened)
{
    // Each of these five dictionaries breaks one rule: a key absent, a key in the wrong case, a
    // number as title, a string as list, a number inside the list.
    PlistDictionary noTitle { { "Items", PlistArray { "a" } } };
    PlistDictionary lowerCase { { "title", "One" }, { "Items", PlistArray { "a" } } };
    PlistDictionary numberTitle { { "Title", 3 }, { "Items", PlistArray { "a" } } };
    PlistDictionary itemsNotArray { { "Title", "T" }, { "Items", "a" } };
    PlistDictionary itemNotString { { "Title", "T" }, { "Items", PlistArray { "a", 2 } } };
    struct Case {
        const char* what;
        Ref<NSData> data;
        long code;
        // Text that the error description has to contain. Positions count from zero: "Index 2 /
        // Items / Index 1" is the second item in the list of the third record, the 2 in
        // itemNotString.
        std::string mentions;
    } cases[] = {
        { "no data at all", nullptr, NSCoderReadCorruptError, "dataCorrupted" },
        { "not a property list", NSData::dataWithString("hello"), NSCoderReadCorruptError, "dataCorrupted" },
        { "root is a dictionary", xml(good("One")), NSCoderReadCorruptError, "Expected an array" },
        { "an element is a string", xml(PlistArray { good("One"), "two" }), NSCoderReadCorruptError, "Index 1" },
        { "a key is missing", xml(PlistArray { good("One"), noTitle }), NSCoderValueNotFoundError, "\"Title\"" },
        { "keys match exactly", xml(PlistArray { lowerCase }), NSCoderValueNotFoundError, "\"Title\"" },
        { "a string is a number", xml(PlistArray { numberTitle }), NSCoderReadCorruptError, "Index 0 / Title" },
        { "a list is a string", xml(PlistArray { itemsNotArray }), NSCoderReadCorruptError, "Items" },
        { "a list item is a number", xml(PlistArray { good("One"), good("Two"), itemNotString }), NSCoderReadCorruptError, "Index 2 / Items / Index 1" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop, so an error left by one case cannot satisfy the check of the
        // next.
        Ref<NSError> error;
        auto sections = PropertyListDecoder::decodeArray<Section>(c.data, &error);
        EXPECT_FALSE(sections);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->domain(), NSCocoaErrorDomain);
        // An absent key has its own code, value not found; a value of the wrong type or unreadable
        // data counts as corrupt.
        EXPECT_EQ(error->code(), c.code);
        EXPECT_NE(error->localizedDescription().find(c.mentions), std::string::npos) << error->localizedDescription();
    }
}

TEST(PropertyListDecoderTests, AnEmptyRootArrayIsZeroRecords)
{
    // Success with no records differs from failure: the optional holds an empty vector instead of
    // being empty itself.
    auto sections = PropertyListDecoder::decodeArray<Section>(xml(PlistArray {}), nullptr);
    ASSERT_TRUE(sections);
    EXPECT_TRUE(sections->empty());
}

} // namespace
