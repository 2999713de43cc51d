// The binary property-list format ("bplist00"): a reader that checks every offset, count and
// reference against the input before using it, and a writer.
#include "PlistCodec.h"
#include "TextCoding.h"

#include <cstring>
#include <limits>
#include <vector>

namespace Foundation::detail {

namespace {

// The signature takes the first 8 bytes and the trailer the last 32; objects and then the offset
// table lie between them.
constexpr size_t headerSize = 8;
constexpr size_t trailerSize = 32;

// Takes at most 8 bytes; with more, the leading ones would be shifted out. The bytes 01 2c give
// 300.
std::uint64_t bigEndian(const std::uint8_t* p, size_t size)
{
    std::uint64_t v = 0;
    for (size_t i = 0; i < size; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Reads one list from borrowed bytes. read() checks the trailer and then calls object() on the top
// index; containers call it again for their references. An index leads through the offset table to
// a marker byte, whose high half is the kind and low half a size or count. Object bytes must end
// before m_tableOffset, the limit that the bounds checks share.
class BinaryReader {
public:
    BinaryReader(const std::uint8_t* bytes, size_t length) : m_bytes(bytes), m_length(length) { }

    PlistReadResult read()
    {
        PlistReadResult result;
        // Makes sure the trailer can be addressed and does not overlap the header.
        if (m_length < headerSize + trailerSize + 1) {
            result.failure = "damaged binary property list";
            return result;
        }
        // Bytes 6 and 7 hold the widths of offsets and references; the object count, top index and
        // table position follow as 8-byte integers. The first six bytes are ignored.
        const std::uint8_t* trailer = m_bytes + m_length - trailerSize;
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        m_objectCount = bigEndian(trailer + 8, 8);
        std::uint64_t top = bigEndian(trailer + 16, 8);
        m_tableOffset = bigEndian(trailer + 24, 8);
        const std::uint64_t tableEnd = m_length - trailerSize;
        // The order matters: the width is known to be nonzero before it divides, and the table to
        // start before its end before the subtraction. Dividing avoids the overflow that count
        // times width could cause. With tableEnd 68, a table at 60 and one-byte offsets, at most 8
        // objects are accepted.
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8 || m_objectCount == 0
            || top >= m_objectCount || m_tableOffset < headerSize + 1 || m_tableOffset > tableEnd
            || m_objectCount > (tableEnd - m_tableOffset) / m_offsetSize) {
            result.failure = "damaged binary property list";
            return result;
        }
        // Shared references can multiply: ten levels of arrays, each naming the next level ten
        // times, would expand to ten billion values from a tiny input.
        m_budget = m_length + 1;
        result.value = object(top, 0);
        if (!result.value)
            result.failure = m_failure ? m_failure : "damaged binary property list";
        return result;
    }

private:
    std::optional<PlistValue> fail(const char* why)
    {
        // The first reason is kept, so a later failure cannot hide it.
        if (!m_failure)
            m_failure = why;
        return std::nullopt;
    }

    bool offsetOf(std::uint64_t index, std::uint64_t& offset)
    {
        if (index >= m_objectCount)
            return false;
        // The index check keeps this read inside the table that read() has measured.
        offset = bigEndian(m_bytes + m_tableOffset + index * m_offsetSize, m_offsetSize);
        // An accepted offset has at least its marker byte before the table.
        return offset >= headerSize && offset < m_tableOffset;
    }

    // The object count of a marker, reading the following integer for 0xF; `at` moves past it.
    bool count(std::uint8_t marker, std::uint64_t& at, std::uint64_t& n)
    {
        // Counts 0 to 14 sit in the marker itself; 15 means that an integer object with the real
        // count follows. For 5f 10 14 the marker is 5f, 10 announces a one-byte integer, and the
        // count is 20.
        n = marker & 0x0f;
        if (n != 0x0f)
            return true;
        // The marker may have been the last byte before the table, leaving no integer to read.
        if (at >= m_tableOffset)
            return false;
        std::uint8_t intMarker = m_bytes[at];
        if ((intMarker & 0xf0) != 0x10 || (intMarker & 0x0f) > 3)
            return false;
        size_t size = size_t(1) << (intMarker & 0x0f);
        if (at + 1 + size > m_tableOffset)
            return false;
        n = bigEndian(m_bytes + at + 1, size);
        at += 1 + size;
        return true;
    }

    // True when n items of `unit` bytes fit between `at` and the offset table. `unit` must not be
    // zero. The division avoids overflow for huge counts: with the table at 100, `at` 90 and unit
    // 2, n may be at most 5.
    bool fits(std::uint64_t at, std::uint64_t n, std::uint64_t unit) const
    {
        return at <= m_tableOffset && n <= (m_tableOffset - at) / unit;
    }

    // Builds the value at `index`, recursing for containers. An object reached by several
    // references is decoded again for each, and each visit takes one from the budget. That also
    // ends a reference cycle, if the depth limit does not stop it first.
    std::optional<PlistValue> object(std::uint64_t index, int depth)
    {
        if (m_budget == 0)
            return fail("too many values");
        --m_budget;
        std::uint64_t at;
        if (!offsetOf(index, at))
            return fail("damaged binary property list");
        const std::uint8_t marker = m_bytes[at++];
        const std::uint8_t low = marker & 0x0f;
        switch (marker >> 4) {
        case 0x0:
            if (marker == 0x08 || marker == 0x09)
                return PlistValue(marker == 0x09);
            return fail("unsupported value type");
        case 0x1: {
            if (low > 4)
                return fail("damaged binary property list");
            // The low half is a power of two: 0 to 4 mean 1, 2, 4, 8 or 16 bytes.
            size_t size = size_t(1) << low;
            if (!fits(at, size, 1))
                return fail("damaged binary property list");
            // A 16-byte integer is accepted if it fits 64 bits: a zero high half gives an unsigned
            // value, while a high half of all ones needs the low half's top bit set and gives a
            // negative one. Sixteen ff bytes read as -1.
            if (size == 16) {
                std::uint64_t high = bigEndian(m_bytes + at, 8), value = bigEndian(m_bytes + at + 8, 8);
                if (high == 0)
                    return PlistValue(value);
                if (high == ~std::uint64_t(0) && (value >> 63))
                    return PlistValue(static_cast<std::int64_t>(value));
                return fail("integer out of range");
            }
            // bigEndian() fills with zeros, so a single ff is 255, while eight ff bytes become -1
            // in the cast.
            std::uint64_t value = bigEndian(m_bytes + at, size);
            // 8-byte integers are signed; shorter ones are unsigned.
            return PlistValue(static_cast<std::int64_t>(value));
        }
        case 0x2: {
            if (low == 2 && fits(at, 4, 1)) {
                std::uint32_t bits = static_cast<std::uint32_t>(bigEndian(m_bytes + at, 4));
                float f;
                // Copies the bit pattern; a numeric cast would convert the integer's value
                // instead.
                std::memcpy(&f, &bits, 4);
                return PlistValue(static_cast<double>(f));
            }
            if (low == 3 && fits(at, 8, 1)) {
                std::uint64_t bits = bigEndian(m_bytes + at, 8);
                double d;
                std::memcpy(&d, &bits, 8);
                return PlistValue(d);
            }
            return fail("damaged binary property list");
        }
        case 0x3: {
            // Dates have a single valid marker, an 8-byte real.
            if (marker != 0x33 || !fits(at, 8, 1))
                return fail("damaged binary property list");
            std::uint64_t bits = bigEndian(m_bytes + at, 8);
            double d;
            std::memcpy(&d, &bits, 8);
            return PlistValue(NSDate { d });
        }
        case 0x4:
        case 0x5:
        case 0x6: {
            std::uint64_t n;
            // The count of a 0x6 string is in UTF-16 units, so it needs twice as many bytes.
            const std::uint64_t unit = (marker >> 4) == 0x6 ? 2 : 1;
            if (!count(marker, at, n) || !fits(at, n, unit))
                return fail("damaged binary property list");
            const std::uint8_t* p = m_bytes + at;
            if ((marker >> 4) == 0x4)
                return PlistValue(PlistData(p, p + n));
            // The bytes are not checked to be ASCII. The writer stores text that is not valid
            // UTF-8 under this marker, and it comes back unchanged.
            if ((marker >> 4) == 0x5)
                return PlistValue(std::string(reinterpret_cast<const char*>(p), n));
            std::string text;
            text.reserve(n);
            for (std::uint64_t i = 0; i < n; ++i) {
                std::uint32_t c = (p[2 * i] << 8) | p[2 * i + 1];
                // Joins a surrogate pair into one character: d83d de00 becomes U+1F600, and the
                // extra ++i skips the second unit. The test on i + 1 keeps the look-ahead inside
                // the string. A surrogate without its partner is passed on as it is.
                if (isHighSurrogate(c) && i + 1 < n) {
                    std::uint32_t next = (p[2 * i + 2] << 8) | p[2 * i + 3];
                    if (isLowSurrogate(next)) {
                        c = fromSurrogates(c, next);
                        ++i;
                    }
                }
                appendUTF8(text, c);
            }
            return PlistValue(std::move(text));
        }
        case 0x8: {
            // The low half is the byte count less one, so 0x80 has one byte. The result is a plain
            // unsigned integer that no longer shows its original kind.
            size_t size = low + 1u;
            if (size > 8 || !fits(at, size, 1))
                return fail("damaged binary property list");
            return PlistValue(bigEndian(m_bytes + at, size));
        }
        case 0xa:
        case 0xd: {
            const bool isDictionary = (marker >> 4) == 0xd;
            std::uint64_t n;
            // A dictionary has two references per entry, an array one.
            if (!count(marker, at, n) || !fits(at, n, m_refSize * (isDictionary ? 2u : 1u)))
                return fail("damaged binary property list");
            // Tested for empty containers too. The root is at depth 0, so containers at depths 0
            // to 511 pass, and a scalar may still sit at 512.
            if (depth >= maxNesting)
                return fail("nested too deeply");
            // Refuses a count that the budget cannot cover before memory is reserved for it. A
            // dictionary may need twice n; the test at the top of object() catches the rest.
            if (n > m_budget)
                return fail("too many values");
            const std::uint8_t* refs = m_bytes + at;
            auto ref = [&](std::uint64_t i) { return bigEndian(refs + i * m_refSize, m_refSize); };
            if (!isDictionary) {
                PlistArray array;
                array.reserve(n);
                for (std::uint64_t i = 0; i < n; ++i) {
                    auto item = object(ref(i), depth + 1);
                    if (!item)
                        return std::nullopt;
                    array.push_back(std::move(*item));
                }
                return PlistValue(std::move(array));
            }
            PlistDictionary dictionary;
            for (std::uint64_t i = 0; i < n; ++i) {
                // Keys are ordinary objects and use up budget as well. All n key references come
                // before the n value references, so with three entries the key at 1 has its value
                // at 4.
                auto key = object(ref(i), depth + 1);
                if (!key)
                    return std::nullopt;
                // `name` points into `key`, which must therefore live until the insertion below.
                const std::string* name = key->asString();
                if (!name)
                    return fail("dictionary key is not a string");
                auto item = object(ref(n + i), depth + 1);
                if (!item)
                    return std::nullopt;
                // For a repeated key the last value wins.
                dictionary.insert_or_assign(*name, std::move(*item));
            }
            return PlistValue(std::move(dictionary));
        }
        default:
            return fail("unsupported value type");
        }
    }

    const std::uint8_t* m_bytes;
    size_t m_length;
    unsigned m_offsetSize = 0;
    unsigned m_refSize = 0;
    std::uint64_t m_objectCount = 0;
    // Start of the offset table and end of the area where objects may lie.
    std::uint64_t m_tableOffset = 0;
    // Values that may still be built, counting repeated visits.
    std::uint64_t m_budget = 0;
    // Points to a string literal, so it outlives the reader.
    const char* m_failure = nullptr;
};

// Decodes UTF-8 into UTF-16 units; false for bytes that are not valid UTF-8.
bool utf16(const std::string& text, std::vector<std::uint16_t>& out)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        std::uint32_t c = p[i];
        // Number of continuation bytes the lead byte announces; 4 stands for a byte that cannot
        // start a character, such as a stray continuation byte.
        size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : 4;
        // Also refuses a character cut off by the end of the text. On failure `out` may already
        // hold units, so the caller must not use it.
        if (extra == 4 || i + extra >= n)
            return false;
        c &= extra == 0 ? 0x7f : extra == 1 ? 0x1f : extra == 2 ? 0x0f : 0x07;
        for (size_t k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xc0) != 0x80)
                return false;
            c = (c << 6) | (p[i + k] & 0x3f);
        }
        // The smallest value each length may encode. It rejects overlong forms: c0 80 decodes to
        // 0, below the 0x80 needed for two bytes.
        const std::uint32_t minimum[] = { 0, 0x80, 0x800, 0x10000 };
        if (c < minimum[extra] || c > 0x10ffff || (c >= 0xd800 && c < 0xe000))
            return false;
        if (c >= 0x10000) {
            // Splits the 20 remaining bits into two units: U+1F600 leaves 0xf600, giving d83d and
            // de00.
            c -= 0x10000;
            out.push_back(static_cast<std::uint16_t>(0xd800 + (c >> 10)));
            out.push_back(static_cast<std::uint16_t>(0xdc00 + (c & 0x3ff)));
        } else {
            out.push_back(static_cast<std::uint16_t>(c));
        }
        i += extra + 1;
    }
    return true;
}

// Writes in two passes. collect() flattens the tree into m_objects, where the position is the
// object number, and encode() then writes the objects in that order. The first pass must finish
// first because the number of objects sets the reference width used in containers. m_objects is
// not cleared, so an instance serves one write.
class BinaryWriter {
public:
    const char* write(const PlistValue& value, std::string& out)
    {
        // A value nested too deeply is refused before `out` is touched.
        if (const char* failure = collect(&value, nullptr, 0))
            return failure;
        const std::uint64_t count = m_objects.size();
        m_refSize = count <= 0xff ? 1 : count <= 0xffff ? 2 : count <= 0xffffffffu ? 4 : 8;
        // Replaces earlier content; the offsets below are positions in `out`, so the signature
        // must be at 0.
        out = "bplist00";
        std::vector<std::uint64_t> offsets;
        offsets.reserve(m_objects.size());
        for (const Object& object : m_objects) {
            offsets.push_back(out.size());
            encode(object, out);
        }
        const std::uint64_t tableOffset = out.size();
        // Object offsets are smaller than the table's, so a width that holds the table offset
        // holds them too.
        const unsigned offsetSize = tableOffset <= 0xff ? 1 : tableOffset <= 0xffff ? 2 : tableOffset <= 0xffffffffu ? 4 : 8;
        for (std::uint64_t offset : offsets)
            appendBigEndian(out, offset, offsetSize);
        // The trailer, in the layout read() expects. The top index is 0 because collect() adds the
        // root first.
        out.append(6, '\0');
        out += static_cast<char>(offsetSize);
        out += static_cast<char>(m_refSize);
        appendBigEndian(out, count, 8);
        appendBigEndian(out, 0, 8);
        appendBigEndian(out, tableOffset, 8);
        return nullptr;
    }

private:
    // Borrows from the caller's tree, which must stay unchanged until write() returns. `refs` is
    // filled for containers.
    struct Object {
        const PlistValue* value = nullptr; // or a dictionary key:
        const std::string* key = nullptr;
        std::vector<std::uint64_t> refs;
    };

    // Adds one object and, depth first, what lies below it. Equal values are not merged. For {"a":
    // 1, "b": 2} the dictionary is 0, the keys 1 and 2, the values 3 and 4, and its refs are 1, 2,
    // 3, 4.
    const char* collect(const PlistValue* value, const std::string* key, int depth)
    {
        if (depth > maxNesting)
            return "nested too deeply";
        const size_t index = m_objects.size();
        m_objects.push_back(Object { value, key, {} });
        if (!value)
            return nullptr;
        // Kept apart from m_objects, because the recursion grows that vector and may move its
        // elements; the result is stored by index at the end.
        std::vector<std::uint64_t> refs;
        if (auto* array = value->asArray()) {
            for (auto& item : *array) {
                // The size now is the number the next object will get, so it is noted before the
                // call.
                refs.push_back(m_objects.size());
                if (const char* failure = collect(&item, nullptr, depth + 1))
                    return failure;
            }
        } else if (auto* dictionary = value->asDictionary()) {
            for (auto& [k, item] : *dictionary) {
                refs.push_back(m_objects.size());
                // The result can be dropped: a key fails only by its depth, and its value, at the
                // same depth, then fails in the loop below.
                collect(nullptr, &k, depth + 1);
            }
            // Walks the unchanged dictionary in the same order as the keys, which is what pairs
            // them up in the reader.
            for (auto& [k, item] : *dictionary) {
                refs.push_back(m_objects.size());
                if (const char* failure = collect(&item, nullptr, depth + 1))
                    return failure;
            }
        }
        m_objects[index].refs = std::move(refs);
        return nullptr;
    }

    static void appendBigEndian(std::string& out, std::uint64_t v, unsigned size)
    {
        for (unsigned i = size; i-- > 0;)
            out += static_cast<char>((v >> (8 * i)) & 0xff);
    }

    static void appendInteger(std::string& out, std::uint64_t v)
    {
        // Picks the shortest form, which is read back as unsigned: 300 becomes 11 01 2c.
        if (v <= 0xff) {
            out += '\x10';
            appendBigEndian(out, v, 1);
        } else if (v <= 0xffff) {
            out += '\x11';
            appendBigEndian(out, v, 2);
        } else if (v <= 0xffffffffu) {
            out += '\x12';
            appendBigEndian(out, v, 4);
        } else {
            // Eight bytes are read back as signed, so v must not exceed INT64_MAX.
            out += '\x13';
            appendBigEndian(out, v, 8);
        }
    }

    static void appendMarker(std::string& out, std::uint8_t kind, std::uint64_t n)
    {
        // 15 is the sign for a separate count, so a count of exactly 15 needs one too: an array of
        // 15 starts af 10 0f.
        if (n < 15) {
            out += static_cast<char>((kind << 4) | n);
        } else {
            out += static_cast<char>((kind << 4) | 0x0f);
            appendInteger(out, n);
        }
    }

    static void appendString(std::string& out, const std::string& text)
    {
        bool ascii = true;
        for (unsigned char c : text)
            ascii = ascii && c < 0x80;
        std::vector<std::uint16_t> units;
        // Units are counted, not bytes: "é" has two bytes in UTF-8 but is written as 61 00 e9.
        if (!ascii && utf16(text, units)) {
            appendMarker(out, 0x6, units.size());
            for (std::uint16_t u : units)
                appendBigEndian(out, u, 2);
            return;
        }
        // ASCII, or bytes that are not UTF-8: kept as they are.
        appendMarker(out, 0x5, text.size());
        out += text;
    }

    void encode(const Object& object, std::string& out) const
    {
        if (object.key) {
            appendString(out, *object.key);
            return;
        }
        const PlistValue& value = *object.value;
        switch (value.type()) {
        case PlistValue::Type::boolean:
            out += *value.asBool() ? '\x09' : '\x08';
            return;
        case PlistValue::Type::integer: {
            std::int64_t v = *value.asInteger();
            // Negative numbers need the full 8 bytes, since shorter integers are read as unsigned:
            // -1 in one byte would come back as 255.
            if (v < 0) {
                out += '\x13';
                appendBigEndian(out, static_cast<std::uint64_t>(v), 8);
            } else {
                appendInteger(out, static_cast<std::uint64_t>(v));
            }
            return;
        }
        case PlistValue::Type::unsignedInteger:
            // Sixteen bytes with a zero high half keep values above INT64_MAX positive; in 8 bytes
            // they would be read as negative.
            out += '\x14';
            appendBigEndian(out, 0, 8);
            appendBigEndian(out, *value.asUnsignedInteger(), 8);
            return;
        case PlistValue::Type::real:
        case PlistValue::Type::date: {
            double d = value.type() == PlistValue::Type::real ? *value.asReal() : value.asDate()->timeIntervalSinceReferenceDate;
            std::uint64_t bits;
            std::memcpy(&bits, &d, 8);
            out += value.type() == PlistValue::Type::real ? '\x23' : '\x33';
            appendBigEndian(out, bits, 8);
            return;
        }
        case PlistValue::Type::string:
            appendString(out, *value.asString());
            return;
        case PlistValue::Type::data:
            appendMarker(out, 0x4, value.asData()->size());
            out.append(reinterpret_cast<const char*>(value.asData()->data()), value.asData()->size());
            return;
        case PlistValue::Type::array:
        case PlistValue::Type::dictionary: {
            const bool isDictionary = value.type() == PlistValue::Type::dictionary;
            // refs holds keys and values together, so a dictionary's count is half its length.
            appendMarker(out, isDictionary ? 0xd : 0xa, isDictionary ? object.refs.size() / 2 : object.refs.size());
            for (std::uint64_t ref : object.refs)
                appendBigEndian(out, ref, m_refSize);
            return;
        }
        }
    }

    std::vector<Object> m_objects;
    unsigned m_refSize = 1;
};

} // namespace

bool isBinaryPlist(const std::uint8_t* bytes, size_t length)
{
    // The length is tested first, so memcmp() does not read past a short input.
    return length >= headerSize && std::memcmp(bytes, "bplist00", headerSize) == 0;
}

PlistReadResult readBinaryPlist(const std::uint8_t* bytes, size_t length)
{
    return BinaryReader(bytes, length).read();
}

const char* writeBinaryPlist(const PlistValue& value, std::string& out)
{
    return BinaryWriter().write(value, out);
}

} // namespace Foundation::detail
