// Property lists: every type survives a round trip, binary lists read, and damaged input is an
// error result, never a crash.
#include <support/TemporaryDevice.h>

#include <Foundation/NSPropertyListSerialization.h>
#include <Foundation/PropertyListFiles.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// Builds the value anew on each call, so the round-trip test compares what it read with a copy
// that never went through the serializer.
PlistValue everyType()
{
    // The values sit at the edges of their types: markup characters that XML must escape, both
    // ends of the signed 64-bit range, 0.1, which has no exact binary form, a zero byte in the
    // data, and empty strings, data, arrays and dictionaries.
    return PlistDictionary {
        { "string", "Tavik ✓ <&>" },
        { "empty", "" },
        { "integer", std::int64_t(-42) },
        { "max", std::numeric_limits<std::int64_t>::max() },
        { "min", std::numeric_limits<std::int64_t>::min() },
        { "real", 0.1 },
        { "yes", true },
        { "no", false },
        { "data", PlistData { 0x00, 0xff, 0x10 } },
        { "emptyData", PlistData {} },
        { "date", NSDate::dateWithTimeIntervalSince1970(1700000000) },
        { "array", PlistArray { 1, "two", PlistArray {}, PlistDictionary { { "x", 3.5 } } } },
        { "dict", PlistDictionary { { "nested", PlistDictionary {} } } },
    };
}

// Passes the length explicitly, so bytes after a NUL still reach the parser; the binary lists
// built below are full of them. The format found is not reported.
std::optional<PlistValue> parse(const std::string& text, Ref<NSError>* error = nullptr)
{
    return NSPropertyListSerialization::propertyListWithBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), nullptr, error);
}

TEST(PropertyListTests, EveryTypeRoundTripsThroughXMLAndBinary)
{
    for (auto format : { NSPropertyListXMLFormat_v1_0, NSPropertyListBinaryFormat_v1_0 }) {
        SCOPED_TRACE(format);
        auto data = NSPropertyListSerialization::dataWithPropertyList(everyType(), format, nullptr);
        ASSERT_TRUE(data);
        // Filled in by the reader from the bytes themselves, then compared with the format that
        // was asked for when writing.
        NSPropertyListFormat read {};
        auto back = NSPropertyListSerialization::propertyListWithData(data, &read, nullptr);
        ASSERT_TRUE(back);
        EXPECT_EQ(read, format);
        EXPECT_EQ(*back, everyType());
    }
}

// Two-, three- and four-byte UTF-8: binary lists keep such text as UTF-16 (the emoji as a
// surrogate pair), XML as it is or as character references.
TEST(PropertyListTests, TextBeyondASCIISurvivesBothFormats)
{
    const std::string text = "\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80"; // é ✓ 😀
    for (auto format : { NSPropertyListXMLFormat_v1_0, NSPropertyListBinaryFormat_v1_0 }) {
        SCOPED_TRACE(format);
        auto data = NSPropertyListSerialization::dataWithPropertyList(PlistArray { text }, format, nullptr);
        ASSERT_TRUE(data);
        auto back = NSPropertyListSerialization::propertyListWithData(data, nullptr, nullptr);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, PlistValue(PlistArray { text }));
    }
    // Hexadecimal and decimal references are mixed on purpose: &#128512; is U+1F600, the emoji,
    // and &#65; is "A". There is also no XML declaration, which the parser accepts.
    auto references = parse("<plist version=\"1.0\"><string>&#xE9;&#x2713;&#128512;&#65;</string></plist>");
    ASSERT_TRUE(references);
    // The "A" is a literal of its own because a hexadecimal escape takes every hex digit that
    // follows: "\x80A" would be read as one escape.
    EXPECT_EQ(*references, PlistValue(std::string("\xC3\xA9\xE2\x9C\x93\xF0\x9F\x98\x80" "A")));
}

TEST(PropertyListTests, XMLIsWhatIsWritten)
{
    auto data = NSPropertyListSerialization::dataWithPropertyList(PlistDictionary { { "toggleEditor", false } }, NSPropertyListXMLFormat_v1_0, nullptr);
    ASSERT_TRUE(data);
    // Built from pointer and length, so the data needs no terminating NUL.
    std::string text(reinterpret_cast<const char*>(data->bytes()), data->length());
    EXPECT_TRUE(text.starts_with("<?xml"));
    EXPECT_NE(text.find("<key>toggleEditor</key>"), std::string::npos);
    EXPECT_NE(text.find("<false/>"), std::string::npos);
}

TEST(PropertyListTests, ReadsABinaryListWrittenElsewhere)
{
    // Written by another property-list writer: {name, count -3, big 2^40, ratio 0.25, on, off,
    // blob 00 01 fe, when 2021-01-01T00:00:00Z, list [1, "two", {x: 3.5}]}.
    const std::uint8_t fixture[] = {
        0x62, 0x70, 0x6c, 0x69, 0x73, 0x74, 0x30, 0x30, 0xd9, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
        0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x13, 0x14, 0x15, 0x16, 0x17, 0x53, 0x62, 0x69, 0x67, 0x54,
        0x62, 0x6c, 0x6f, 0x62, 0x55, 0x63, 0x6f, 0x75, 0x6e, 0x74, 0x54, 0x6c, 0x69, 0x73, 0x74, 0x54,
        0x6e, 0x61, 0x6d, 0x65, 0x53, 0x6f, 0x66, 0x66, 0x52, 0x6f, 0x6e, 0x55, 0x72, 0x61, 0x74, 0x69,
        0x6f, 0x54, 0x77, 0x68, 0x65, 0x6e, 0x13, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x43,
        0x00, 0x01, 0xfe, 0x13, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfd, 0xa3, 0x0e, 0x0f, 0x10,
        0x10, 0x01, 0x53, 0x74, 0x77, 0x6f, 0xd1, 0x11, 0x12, 0x51, 0x78, 0x23, 0x40, 0x0c, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x55, 0x54, 0x61, 0x76, 0x69, 0x6b, 0x08, 0x09, 0x23, 0x3f, 0xd0, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x33, 0x41, 0xc2, 0xcf, 0x4e, 0xc0, 0x00, 0x00, 0x00, 0x08, 0x1b,
        0x1f, 0x24, 0x2a, 0x2f, 0x34, 0x38, 0x3b, 0x41, 0x46, 0x4f, 0x53, 0x5c, 0x60, 0x62, 0x66, 0x69,
        0x6b, 0x74, 0x7a, 0x7b, 0x7c, 0x85, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x8e,
    };
    // Starts as a zero value and is set by the reader, which recognises the binary format without
    // being told.
    NSPropertyListFormat format {};
    auto value = NSPropertyListSerialization::propertyListWithBytes(fixture, sizeof fixture, &format, nullptr);
    ASSERT_TRUE(value);
    EXPECT_EQ(format, NSPropertyListBinaryFormat_v1_0);
    // For "big", the 1 is widened before the shift, because shifting a plain 32-bit int by 40 is
    // undefined.
    PlistValue expected = PlistDictionary {
        { "name", "Tavik" },
        { "count", -3 },
        { "big", std::int64_t(1) << 40 },
        { "ratio", 0.25 },
        { "on", true },
        { "off", false },
        { "blob", PlistData { 0x00, 0x01, 0xfe } },
        { "when", NSDate::dateWithTimeIntervalSince1970(1609459200) },
        { "list", PlistArray { 1, "two", PlistDictionary { { "x", 3.5 } } } },
    };
    EXPECT_EQ(*value, expected);

    // Every cut of it is an error, never a crash or a partial value.
    for (size_t length = 0; length < sizeof fixture; ++length) {
        // The lengths run from zero to one byte short of the whole. A binary list is read from the
        // trailer in its last 32 bytes, so a cut anywhere shifts or removes what the reader starts
        // from.
        SCOPED_TRACE(length);
        Ref<NSError> error;
        EXPECT_FALSE(NSPropertyListSerialization::propertyListWithBytes(fixture, length, nullptr, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), NSPropertyListReadCorruptError);
    }
}

TEST(PropertyListTests, DamagedInputIsAnErrorResult)
{
    // A correct opening shared by the XML cases, so that the failure comes from what follows it.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">";
    struct Case {
        std::string bytes;
        const char* why;
    };
    // The explicit 10 keeps the two NUL bytes after the 8-byte magic, which a plain C string would
    // lose. The 40 bytes of 0xff are more than a 32-byte trailer, so that case gets past a simple
    // size check and fails on its contents.
    const Case cases[] = {
        { "", "empty" },
        { "not a property list", "plain text" },
        { head + "<dict><key>a</key><integer>1</integer>", "XML cut before the end" },
        { head + "<dict><key>a</key><integer>1</integer></array></plist>", "mismatched closing tag" },
        { head + "<array><string>x</array></plist>", "unclosed string" },
        { head + "<unknown/></plist>", "unknown element" },
        { std::string("bplist00") + std::string(40, '\xff'), "binary magic over garbage" },
        { std::string("bplist00\x00\x00", 10), "binary magic with nothing after" },
        { head + std::string(600, '<') + "array>", "runaway tags" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Fresh for each case, so an error from an earlier row cannot pass for this one.
        Ref<NSError> error;
        EXPECT_FALSE(parse(c.bytes, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), NSCocoaErrorDomain);
        EXPECT_EQ(error->code(), NSPropertyListReadCorruptError);
    }
}

// A binary list of `depth` one-element arrays, each holding the next, written by hand so that
// the writer's own limit does not stop it.
std::string nestedBinary(int depth)
{
    std::string out = "bplist00";
    // Where each object starts in the file, in object order; this becomes the offset table.
    std::vector<std::uint32_t> offsets;
    // Array i refers to object i + 1, so the objects form a single chain with the scalar at its
    // end.
    for (int i = 0; i < depth; ++i) {
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        // The high half of the byte means array, the low half is its count of one.
        out += '\xa1';
        // References are four bytes, highest byte first, because 180,000 does not fit in two. It
        // is written as 00 02 BF 20.
        for (int b = 3; b >= 0; --b)
            out += static_cast<char>(((i + 1) >> (8 * b)) & 0xff);
    }
    // The bottom object needs an entry too, so there are depth + 1 offsets. Each array takes 5
    // bytes after the 8 of the magic, which puts this one at 8 + 5 * depth.
    offsets.push_back(static_cast<std::uint32_t>(out.size()));
    out += '\x09'; // true at the bottom
    // Taken before any entry is appended, since the trailer must point at the first byte of the
    // table.
    std::uint64_t table = out.size();
    for (auto o : offsets)
        for (int b = 3; b >= 0; --b)
            out += static_cast<char>((o >> (8 * b)) & 0xff);
    // The trailer is 32 bytes. Those not set below stay zero, among them the index of the top
    // object in bytes 16 to 23, which makes object 0, the outermost array, the root.
    std::string trailer(32, '\0');
    // Byte 6 is the width of a table entry and byte 7 the width of a reference; both must match
    // the four-byte loops above.
    trailer[6] = 4;
    trailer[7] = 4;
    // Writes the object count to bytes 8 to 15 and the table position to bytes 24 to 31, highest
    // byte first: b = 0, the lowest byte, lands in 15 and 31.
    for (int b = 0; b < 8; ++b) {
        trailer[8 + 7 - b] = static_cast<char>((std::uint64_t(offsets.size()) >> (8 * b)) & 0xff);
        trailer[24 + 7 - b] = static_cast<char>((table >> (8 * b)) & 0xff);
    }
    return out + trailer;
}

// Opens every level before closing any, so the depth is reached whatever the element. The pair can
// be replaced, which lets the same limit be tried with dictionaries.
std::string nestedXML(int depth, const char* open = "<array>", const char* close = "</array>")
{
    std::string s = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < depth; ++i)
        s += open;
    for (int i = 0; i < depth; ++i)
        s += close;
    return s + "</plist>";
}

TEST(PropertyListTests, NestingDepthIsBoundedBeforeAnythingIsBuilt)
{
    // 512 containers are the most that is accepted and 513 the first depth refused. The scalar at
    // the bottom of the binary chain does not count as a level.
    EXPECT_TRUE(parse(nestedXML(512)));
    EXPECT_TRUE(parse(nestedBinary(512)));
    // 180,000 levels (a few megabytes) used to build and free the whole tree recursively.
    const std::string deep[] = {
        nestedXML(513),
        nestedXML(180000),
        nestedXML(180000, "<dict><key>k</key>", "</dict>"),
        nestedBinary(513),
        nestedBinary(180000),
    };
    for (const std::string& bytes : deep) {
        Ref<NSError> error;
        EXPECT_FALSE(parse(bytes, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), NSPropertyListReadCorruptError);
        // Damage of other kinds has the same code, so the message is checked as well to prove that
        // the depth limit was what stopped it.
        EXPECT_NE(error->localizedDescription().find("nested too deeply"), std::string::npos) << error->localizedDescription();
    }
}

TEST(PropertyListTests, SharedBinaryObjectsCannotExpandWithoutBound)
{
    // Each array holds its child twice: 60 levels would expand to 2^60 values.
    std::string out = "bplist00";
    // Far below the depth limit of 512, so the refusal has to come from the number of values, not
    // from the nesting.
    const int levels = 60;
    // One byte per offset is enough: the last object starts at 8 + 3 * 60 = 188 and the table at
    // 189, both below 256.
    std::vector<std::uint8_t> offsets;
    for (int i = 0; i < levels; ++i) {
        offsets.push_back(static_cast<std::uint8_t>(out.size()));
        // An array of two, followed by two one-byte references to the same next object. The file
        // grows by 3 bytes per level while the expanded tree doubles.
        out += '\xa2';
        out += static_cast<char>(i + 1);
        out += static_cast<char>(i + 1);
    }
    offsets.push_back(static_cast<std::uint8_t>(out.size()));
    out += '\x08';
    std::uint8_t table = static_cast<std::uint8_t>(out.size());
    for (auto o : offsets)
        out += static_cast<char>(o);
    std::string trailer(32, '\0');
    // Offsets and references are one byte wide here. The count of 61 objects and the table
    // position also fit in the lowest byte of their eight-byte fields, bytes 15 and 31.
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = static_cast<char>(offsets.size());
    trailer[31] = static_cast<char>(table);
    Ref<NSError> error;
    EXPECT_FALSE(parse(out + trailer, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSPropertyListReadCorruptError);
}

TEST(PropertyListTests, ValuesSurviveARewriteExactly)
{
    // Values that a simple writer would change. XML 1.0 has no way to spell NUL or \x01 and turns
    // a carriage return with line feed into a line feed, and its usual date text stops at whole
    // seconds. The lengths 6 and 12 keep the characters after the embedded NUL; negative dates lie
    // before the 2001 reference.
    const PlistValue faithful = PlistDictionary {
        { "uint64max", std::numeric_limits<std::uint64_t>::max() },
        { "aboveSigned", std::uint64_t(1) << 63 },
        { "int64min", std::numeric_limits<std::int64_t>::min() },
        { "withNUL", std::string("a\0b\x01\r\n", 6) },
        { std::string("key\0with NUL", 12), "x" },
        { "fraction", NSDate { 1.0 / 3.0 } },
        { "beforeReference", NSDate { -86400.25 } },
        { "microseconds", NSDate { 725846400.123456789 } },
        { "smallestFraction", NSDate { 5e-324 } },
        { "real", 0.1 },
    };
    for (auto format : { NSPropertyListXMLFormat_v1_0, NSPropertyListBinaryFormat_v1_0 }) {
        SCOPED_TRACE(format);
        auto data = NSPropertyListSerialization::dataWithPropertyList(faithful, format, nullptr);
        ASSERT_TRUE(data);
        auto back = NSPropertyListSerialization::propertyListWithData(data, nullptr, nullptr);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, faithful);
    }
    EXPECT_EQ(faithful.find("uint64max")->asUnsignedInteger(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(faithful.find("uint64max")->asInteger(), std::nullopt); // not squeezed into a signed -1
}

TEST(PropertyListTests, DatesReadAsTheFormatSpellsThem)
{
    // Gives the seconds since the 2001 reference date, or nothing both when parsing fails and when
    // the value is not a date.
    auto date = [](const std::string& text) {
        auto v = parse("<plist><date>" + text + "</date></plist>");
        return v && v->asDate() ? std::optional<double>(v->asDate()->timeIntervalSinceReferenceDate) : std::nullopt;
    };
    EXPECT_EQ(date("2001-01-01T00:00:00Z"), 0.0);
    // The expected value is known from 1970, so the distance between the two epochs is taken off:
    // 631152000 seconds remain.
    EXPECT_EQ(date("2021-01-01T00:00:00Z"), 1609459200.0 - NSDate::timeIntervalBetween1970AndReferenceDate);
    // Half a second before the reference date, which shows that fractions are read and that the
    // result may be negative.
    EXPECT_EQ(date("2000-12-31T23:59:59.5Z"), -0.5);
    // A month of 13 is refused rather than carried over into the next year.
    EXPECT_EQ(date("2021-13-01T00:00:00Z"), std::nullopt);
    EXPECT_EQ(date("yesterday"), std::nullopt);
}

TEST(PropertyListTests, WritingAValueDeeperThanAReadAcceptsFails)
{
    // 600 wraps around an empty array make 601 levels, past the 512 that a read accepts. The
    // writer refuses it, so it does not produce a list that could not be read back.
    PlistValue deep = PlistArray {};
    for (int i = 0; i < 600; ++i)
        deep = PlistArray { std::move(deep) };
    Ref<NSError> error;
    EXPECT_FALSE(NSPropertyListSerialization::dataWithPropertyList(deep, NSPropertyListXMLFormat_v1_0, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSPropertyListWriteInvalidError);
}

// Two families are compared: the "as" accessors give nothing for another type, apart from integers
// read as reals, while boolValue, intValue and integerValue convert and fall back to false or
// zero.
TEST(PlistValueTests, TypedAccessorsAnswerOnlyForTheirType)
{
    PlistValue number = 7;
    EXPECT_EQ(number.asInteger(), 7);
    EXPECT_EQ(number.asReal(), 7.0); // integers widen
    // No answer, because 7 is not stored as a boolean; boolValue() below still converts it to true
    // as a non-zero number.
    EXPECT_FALSE(number.asBool());
    EXPECT_EQ(number.asString(), nullptr);
    EXPECT_TRUE(number.boolValue());

    PlistValue real = 2.9;
    EXPECT_FALSE(real.asInteger());
    EXPECT_EQ(real.integerValue(), 2); // truncates like NSNumber
    EXPECT_EQ(PlistValue(-2.9).intValue(), -2);
    EXPECT_EQ(PlistValue(1e300).integerValue(), std::numeric_limits<std::int64_t>::max()); // saturates
    // The value is 4294967301. Dropping everything above the low 32 bits leaves 5, unlike the real
    // above, which stops at the largest integer.
    EXPECT_EQ(PlistValue((std::int64_t(1) << 32) + 5).intValue(), 5); // low 32 bits

    PlistValue text = "1";
    EXPECT_FALSE(text.boolValue()); // a string is not a number
    EXPECT_EQ(text.intValue(), 0);

    PlistValue dict = PlistDictionary { { "k", PlistArray { "a" } } };
    ASSERT_TRUE(dict.find("k"));
    EXPECT_EQ(*dict.find("k")->at(0)->asString(), "a");
    // A missing key, an index past the end and a lookup in something that is not a dictionary all
    // give null, so each step of a chain needs its check.
    EXPECT_EQ(dict.find("missing"), nullptr);
    EXPECT_EQ(dict.find("k")->at(1), nullptr);
    EXPECT_EQ(text.find("k"), nullptr);
}

using PropertyListFileTests = TemporaryDevice;

TEST_F(PropertyListFileTests, ReadModifyWriteOfADictionaryFile)
{
    const std::string path = "/var/mobile/Documents/TavikSettings.plist";
    EXPECT_FALSE(NSDictionary::dictionaryWithContentsOfFile(path)); // missing
    // Writing any file through the fixture creates its parent folders, so Documents exists before
    // the first list is saved.
    writeHost("/var/mobile/Documents/.keep", "");

    PlistDictionary settings;
    settings["toggleEditor"] = true;
    ASSERT_TRUE(NSDictionary::writeToFile(settings, path, true));
    // The result is a copy in memory: adding "count" to it changes the file only once it is
    // written back.
    auto read = NSDictionary::dictionaryWithContentsOfFile(path);
    ASSERT_TRUE(read);
    (*read)["count"] = 3;
    ASSERT_TRUE(NSDictionary::writeToFile(*read, path, true));

    auto again = NSDictionary::dictionaryWithContentsOfFile(path);
    ASSERT_TRUE(again);
    // The old key has to survive next to the new one, and keep its type: true stays a boolean, not
    // a 1.
    EXPECT_EQ(*again, (PlistDictionary { { "toggleEditor", true }, { "count", 3 } }));
    // Files are saved as XML, not in the binary format.
    EXPECT_EQ(readHost(path).substr(0, 5), "<?xml");
}

TEST_F(PropertyListFileTests, WrongTopLevelOrCorruptFileReadsAsNothing)
{
    // A sound list whose root is an array, so the dictionary reader turns it down for its type
    // alone; the array reader accepts the same file.
    writeHost("/a/array.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><true/></array></plist>");
    writeHost("/a/corrupt.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>x</key>");
    EXPECT_FALSE(NSDictionary::dictionaryWithContentsOfFile("/a/array.plist"));
    EXPECT_EQ(NSArray::arrayWithContentsOfFile("/a/array.plist"), (PlistArray { true }));
    EXPECT_FALSE(NSDictionary::dictionaryWithContentsOfFile("/a/corrupt.plist"));

    Ref<NSError> error;
    // The dictionary reader gives nothing for every failure. This call also tells why, separating
    // a corrupt file from a missing one.
    EXPECT_FALSE(PlistFile::read("/a/corrupt.plist", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSPropertyListReadCorruptError);
    // Cleared so that the next check cannot pass on the error left by the corrupt file.
    error = nullptr;
    EXPECT_FALSE(PlistFile::read("/a/missing.plist", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFileReadNoSuchFileError);
}

} // namespace
