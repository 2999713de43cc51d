// The XML property-list format: a reader with its open containers on a heap stack (no
// recursion on input), and a writer in the device's layout.
#include "PlistCodec.h"
#include "TextCoding.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace Foundation::detail {

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last in its year. January 2001 gives y = 2000.
    y -= m <= 2;
    // An era is 400 years or 146097 days, after which the calendar repeats. Taking 399 off first
    // makes the division round down for negative years, so yoe stays within 0 to 399: y = -1 gives
    // era -1 and yoe 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, (153 * month + 2) / 5 is the number of days before that month: 31 for
    // April (1), 306 for January (10).
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 2001-01-01 the era is 5 and
    // doe is 306, so the result is 730485 + 306 - 719468 = 11323, which is referenceDateDays.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil, used for writing dates. Day 11323 shifts to 730791, which is era 5
// and doe 306; that gives yoe 0, doy 306 and mp 10, and so day 1 of month 1 in year 2000 + 1.
void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. The last term matters for doe 146096, the
    // final day of an era: without it the result would be 400 instead of 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

constexpr double referenceDateDays = 11323; // 2001-01-01 in days since 1970-01-01

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Narrows the view without copying; text made up of whitespace alone becomes empty.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Takes an optional sign, then decimal digits or 0x and hexadecimal digits. The magnitude is read
// as unsigned so that values above INT64_MAX fit; overflow, a second sign and empty text give
// nothing.
std::optional<PlistValue> parseInteger(std::string_view text)
{
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // from_chars stops quietly at the first character it cannot use, so the end is compared as
    // well: "12a" parses 12 but is rejected here.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // The PlistValue constructor picks the type: integer up to INT64_MAX, unsignedInteger above
    // it.
    if (!negative)
        return PlistValue(magnitude);
    // A negative number may have the magnitude 2^63, one more than INT64_MAX. Subtracting it from
    // 0 in unsigned arithmetic and then casting gives INT64_MIN without negating a signed value,
    // which would overflow.
    if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1)
        return std::nullopt;
    return PlistValue(static_cast<std::int64_t>(0 - magnitude));
}

std::optional<double> parseReal(std::string_view text)
{
    text = trimmed(text);
    // from_chars takes a leading minus but no plus. Without this step the "+infinity" that
    // appendReal writes could not be read back.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || end != text.data() + text.size() || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return std::nullopt;
    return v;
}

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Collects six bits per character and emits a byte whenever eight are there. Whitespace is skipped
// anywhere, and a data character after '=' is an error. "TWE=" supplies 18 bits: the bytes 0x4D
// and 0x61, with the two bits left over dropped.
std::optional<PlistData> parseBase64(std::string_view text)
{
    PlistData out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t buffer = 0;
    int bits = 0;
    bool padding = false;
    for (char c : text) {
        if (isSpace(c))
            continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        int v = base64Value(c);
        if (v < 0 || padding)
            return std::nullopt;
        buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // Bits already emitted stay in the upper part of buffer; the cast to eight bits cuts
            // them off.
            out.push_back(static_cast<std::uint8_t>(buffer >> bits));
        }
    }
    return out;
}

// Reads exactly `count` decimal digits from position `at`. It checks the bounds itself, so
// parseDate can call it before testing the length; after a failure `value` may be partly changed.
bool digits(std::string_view s, size_t at, size_t count, int& value)
{
    if (at + count > s.size())
        return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

// "YYYY-MM-DDTHH:MM:SS[.fraction]Z"
std::optional<NSDate> parseDate(std::string_view text)
{
    text = trimmed(text);
    int year, month, day, hour, minute, second;
    // The fixed fields take 19 characters and the Z one more, hence the minimum of 20. That test
    // has to stand before the first direct index into text.
    if (!digits(text, 0, 4, year) || text.size() < 20 || text[4] != '-' || !digits(text, 5, 2, month) || text[7] != '-'
        || !digits(text, 8, 2, day) || text[10] != 'T' || !digits(text, 11, 2, hour) || text[13] != ':'
        || !digits(text, 14, 2, minute) || text[16] != ':' || !digits(text, 17, 2, second) || text.back() != 'Z')
        return std::nullopt;
    // Second 60 is let through for leap seconds and simply counts on into the next minute.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    double fraction = 0;
    // What lies between the seconds and the Z: ".5" for "2001-01-01T00:00:00.5Z", empty when there
    // is no fraction.
    std::string_view rest = text.substr(19, text.size() - 20);
    if (!rest.empty()) {
        if (rest.front() != '.' || rest.size() < 2)
            return std::nullopt;
        std::string f = "0";
        f += rest;
        // Only digits may follow the point. parseReal alone would also take an exponent, so ".5e3"
        // would add 500 seconds.
        for (size_t i = 2; i < f.size(); ++i)
            if (f[i] < '0' || f[i] > '9')
                return std::nullopt;
        auto v = parseReal(f);
        if (!v)
            return std::nullopt;
        fraction = *v;
    }
    double days = static_cast<double>(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day))) - referenceDateDays;
    // Seconds since 2001-01-01: "2001-01-02T00:00:01Z" is 1 day and 1 second, so 86401.
    double whole = days * 86400 + hour * 3600 + minute * 60 + second;
    return NSDate { whole + fraction };
}

// Reads one document in a single forward pass, with m_pos as the position in m_text. m_text is a
// view of the caller's bytes, which must stay alive while the reader works. Helpers that fail
// return false, mostly leaving a reason in m_failure, and read() turns that into a result. m_pos
// is not reset, so a reader serves one read() call.
class XMLReader {
public:
    XMLReader(const std::uint8_t* bytes, size_t length) : m_text(reinterpret_cast<const char*>(bytes), length) { }

    PlistReadResult read()
    {
        PlistReadResult result;
        if (m_text.starts_with("\xef\xbb\xbf"))
            m_pos = 3;
        if (!skipMisc())
            return fail("damaged XML property list");
        bool wrapped = false;
        Tag tag;
        if (!readTag(tag))
            return fail(m_failure);
        // The plist element is optional: a bare value is accepted as root too. When the wrapper
        // was opened, its closing tag is required further down.
        if (tag.name == "plist" && !tag.closing) {
            wrapped = true;
            if (tag.empty)
                return fail("empty property list");
            if (!skipMisc() || !readTag(tag))
                return fail(m_failure);
        }
        std::optional<PlistValue> root;
        // readValue starts from the tag already read and consumes the input up to the end of that
        // one value, so a second value is caught by the checks below.
        if (!readValue(tag, root))
            return fail(m_failure);
        if (!skipMisc())
            return fail("damaged XML property list");
        if (wrapped) {
            Tag end;
            if (!readTag(end) || !end.closing || end.name != "plist")
                return fail("damaged XML property list");
            if (!skipMisc())
                return fail("damaged XML property list");
        }
        if (m_pos != m_text.size())
            return fail("text after the property list");
        result.value = std::move(root);
        return result;
    }

private:
    // One tag as readTag found it. The name is a view into m_text; `closing` marks </x>, `empty`
    // marks <x/>, and the two are not set together.
    struct Tag {
        std::string_view name;
        bool closing = false;
        bool empty = false;
    };
    // A container whose closing tag has not been read yet. isDictionary tells which of the two
    // collections is filled; `key` holds a key that still waits for its value.
    struct Frame {
        bool isDictionary = false;
        PlistArray array;
        PlistDictionary dictionary;
        std::optional<std::string> key;
    };

    // skipMisc can fail without setting m_failure, so a null reason is replaced by the general
    // one.
    PlistReadResult fail(const char* why)
    {
        PlistReadResult r;
        r.failure = why ? why : "damaged XML property list";
        return r;
    }

    // Keeps the first reason, which is the most specific: a later "damaged XML property list" from
    // a caller does not replace "unknown entity". Returning false lets callers fail in one
    // statement.
    bool failWith(const char* why)
    {
        if (!m_failure)
            m_failure = why;
        return false;
    }

    // Moves m_pos behind the terminator, or leaves it alone when there is none.
    bool skipPast(std::string_view terminator)
    {
        size_t end = m_text.find(terminator, m_pos);
        if (end == std::string_view::npos)
            return false;
        m_pos = end + terminator.size();
        return true;
    }

    // Whitespace, comments, processing instructions and the document type between elements.
    bool skipMisc()
    {
        // Repeats because these items can follow each other in any order. The end of the text also
        // counts as success, so a caller that needs a tag must still have readTag check for it.
        for (;;) {
            while (m_pos < m_text.size() && isSpace(m_text[m_pos]))
                ++m_pos;
            std::string_view rest = m_text.substr(m_pos);
            if (rest.starts_with("<!--")) {
                if (!skipPast("-->"))
                    return false;
            } else if (rest.starts_with("<?")) {
                if (!skipPast("?>"))
                    return false;
            } else if (rest.starts_with("<!DOCTYPE")) {
                // An internal subset in brackets may hold '>'.
                int brackets = 0;
                size_t i = m_pos + 9;
                for (; i < m_text.size(); ++i) {
                    char c = m_text[i];
                    if (c == '[')
                        ++brackets;
                    else if (c == ']')
                        --brackets;
                    else if (c == '>' && brackets <= 0)
                        break;
                }
                if (i >= m_text.size())
                    return false;
                m_pos = i + 1;
            } else {
                return true;
            }
        }
    }

    // Needs m_pos on the '<' and moves it past the '>' only on success. Names are not judged here;
    // readValue and readLeaf reject the ones they do not know.
    bool readTag(Tag& tag)
    {
        if (m_pos >= m_text.size() || m_text[m_pos] != '<')
            return failWith("damaged XML property list");
        size_t i = m_pos + 1;
        tag = Tag {};
        if (i < m_text.size() && m_text[i] == '/') {
            tag.closing = true;
            ++i;
        }
        size_t nameStart = i;
        // isalnum is undefined for negative values, so bytes above 0x7F need the cast on platforms
        // where char is signed.
        while (i < m_text.size() && (std::isalnum(static_cast<unsigned char>(m_text[i])) || m_text[i] == '_' || m_text[i] == '-' || m_text[i] == ':'))
            ++i;
        tag.name = m_text.substr(nameStart, i - nameStart);
        if (tag.name.empty())
            return failWith("damaged XML property list");
        // Attributes are skipped; quoted values may hold '>'.
        char quote = 0;
        for (; i < m_text.size(); ++i) {
            char c = m_text[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (i >= m_text.size())
            return failWith("damaged XML property list");
        // The name scan stops before a '/', so the slash of <dict/> is found here, directly before
        // the '>'.
        tag.empty = !tag.closing && m_text[i - 1] == '/';
        m_pos = i + 1;
        return true;
    }

    // Character data up to the closing tag `name`, with entities and CDATA sections decoded.
    bool readText(std::string_view name, std::string& out)
    {
        out.clear();
        for (;;) {
            if (m_pos >= m_text.size())
                return failWith("damaged XML property list");
            char c = m_text[m_pos];
            if (c == '<') {
                std::string_view rest = m_text.substr(m_pos);
                if (rest.starts_with("<![CDATA[")) {
                    size_t end = m_text.find("]]>", m_pos + 9);
                    if (end == std::string_view::npos)
                        return failWith("damaged XML property list");
                    // CDATA content is copied as it stands: "&lt;" inside it stays four
                    // characters.
                    out.append(m_text.substr(m_pos + 9, end - m_pos - 9));
                    m_pos = end + 3;
                    continue;
                }
                if (rest.starts_with("<!--")) {
                    if (!skipPast("-->"))
                        return failWith("damaged XML property list");
                    continue;
                }
                // Any other '<' has to begin the matching closing tag, so an element nested inside
                // a leaf is an error.
                Tag tag;
                if (!readTag(tag) || !tag.closing || tag.name != name)
                    return failWith("damaged XML property list");
                return true;
            }
            if (c == '&') {
                size_t end = m_text.find(';', m_pos);
                // Limits how far the ';' may be from the '&'. The longest reference to a valid
                // code without leading zeros, "&#x10FFFF;", has a distance of 9.
                if (end == std::string_view::npos || end - m_pos > 12)
                    return failWith("damaged XML property list");
                std::string_view entity = m_text.substr(m_pos + 1, end - m_pos - 1);
                if (entity == "lt")
                    out += '<';
                else if (entity == "gt")
                    out += '>';
                else if (entity == "amp")
                    out += '&';
                else if (entity == "quot")
                    out += '"';
                else if (entity == "apos")
                    out += '\'';
                else if (entity.size() > 1 && entity[0] == '#') {
                    std::uint32_t code = 0;
                    bool hex = entity[1] == 'x' || entity[1] == 'X';
                    // "&#x41;" leaves "41", read in base 16 as 65, and "&#65;" gives the same
                    // character. "&#x;" leaves nothing and is rejected below.
                    std::string_view number = entity.substr(hex ? 2 : 1);
                    auto [p, ec] = std::from_chars(number.data(), number.data() + number.size(), code, hex ? 16 : 10);
                    if (number.empty() || ec != std::errc() || p != number.data() + number.size() || code > 0x10ffff)
                        return failWith("damaged XML property list");
                    appendUTF8(out, code);
                } else {
                    return failWith("unknown entity");
                }
                // Decoded characters go straight to out and are not scanned again, so "&amp;lt;"
                // becomes the text "&lt;".
                m_pos = end + 1;
                continue;
            }
            out += c;
            ++m_pos;
        }
    }

    // A leaf element's value; containers are handled by readValue.
    bool readLeaf(const Tag& tag, PlistValue& value)
    {
        std::string text;
        if (tag.name == "true" || tag.name == "false") {
            // <true/> and <true></true> mean the same; between the tags only whitespace and
            // comments may stand.
            if (!tag.empty && (!readText(tag.name, text) || !trimmed(text).empty()))
                return failWith("damaged XML property list");
            value = PlistValue(tag.name == "true");
            return true;
        }
        // An empty element goes on with empty text. That makes an empty string or empty data, but
        // integer, real and date then fail in their parsers. String text keeps its surrounding
        // whitespace.
        if (!tag.empty && !readText(tag.name, text))
            return false;
        if (tag.name == "string") {
            value = PlistValue(std::move(text));
        } else if (tag.name == "integer") {
            auto v = parseInteger(text);
            if (!v)
                return failWith("bad integer");
            value = std::move(*v);
        } else if (tag.name == "real") {
            auto v = parseReal(text);
            if (!v)
                return failWith("bad real");
            value = PlistValue(*v);
        } else if (tag.name == "data") {
            auto v = parseBase64(text);
            if (!v)
                return failWith("bad data");
            value = PlistValue(std::move(*v));
        } else if (tag.name == "date") {
            auto v = parseDate(text);
            if (!v)
                return failWith("bad date");
            value = PlistValue(*v);
        } else {
            return failWith("unsupported value type");
        }
        return true;
    }

    // Hands a finished value to the innermost open container, or makes it the root when none is
    // open. In a dictionary it uses up the pending key.
    bool attach(std::vector<Frame>& stack, std::optional<PlistValue>& root, PlistValue value)
    {
        if (stack.empty()) {
            root = std::move(value);
            return true;
        }
        Frame& top = stack.back();
        if (!top.isDictionary) {
            top.array.push_back(std::move(value));
            return true;
        }
        if (!top.key)
            return failWith("dictionary value without a key");
        // With a duplicate key the later value wins.
        top.dictionary.insert_or_assign(std::move(*top.key), std::move(value));
        // Moving from the string leaves the optional engaged, so without the reset the next value
        // would count as having a key.
        top.key.reset();
        return true;
    }

    // Works through tags until the root value is complete. An opening tag pushes a Frame, a
    // closing tag pops it and attaches the collected container to its parent, and leaves are
    // attached at once. When it returns true, root is set.
    bool readValue(Tag tag, std::optional<PlistValue>& root)
    {
        std::vector<Frame> stack;
        for (;;) {
            if (tag.closing) {
                // A closing tag must match the innermost container, and a key still waiting for
                // its value makes the dictionary incomplete.
                if (stack.empty() || tag.name != (stack.back().isDictionary ? "dict" : "array") || stack.back().key)
                    return failWith("damaged XML property list");
                // The frame is taken off before attach runs, because attach treats the top of the
                // stack as the parent.
                Frame done = std::move(stack.back());
                stack.pop_back();
                PlistValue value = done.isDictionary ? PlistValue(std::move(done.dictionary)) : PlistValue(std::move(done.array));
                if (!attach(stack, root, std::move(value)))
                    return false;
            } else if (tag.name == "dict" || tag.name == "array") {
                bool isDictionary = tag.name == "dict";
                if (tag.empty) {
                    if (!attach(stack, root, isDictionary ? PlistValue(PlistDictionary {}) : PlistValue(PlistArray {})))
                        return false;
                } else {
                    // attach would report the missing key only when the inner container closes.
                    // The parent's key stays pending until then.
                    if (!stack.empty() && stack.back().isDictionary && !stack.back().key)
                        return failWith("dictionary value without a key");
                    // Bounds the stack, and with it the depth of the value, whatever the input
                    // holds.
                    if (static_cast<int>(stack.size()) >= maxNesting)
                        return failWith("nested too deeply");
                    stack.emplace_back().isDictionary = isDictionary;
                }
            } else if (tag.name == "key") {
                if (stack.empty() || !stack.back().isDictionary || stack.back().key)
                    return failWith("misplaced key");
                std::string key;
                if (!tag.empty && !readText("key", key))
                    return false;
                stack.back().key = std::move(key);
            } else {
                PlistValue value;
                if (!readLeaf(tag, value) || !attach(stack, root, std::move(value)))
                    return false;
            }
            // Empty after a root leaf, an empty root container or the closing tag of the outermost
            // one: the value is complete.
            if (stack.empty())
                return true;
            // Loose text between the elements of a container fails here, since readTag insists on
            // a '<'.
            if (!skipMisc() || !readTag(tag))
                return failWith("damaged XML property list");
        }
    }

    std::string_view m_text;
    size_t m_pos = 0;
    const char* m_failure = nullptr;
};

// Escapes text for element content, where quotes can stay as they are. readText decodes what is
// written here.
void escape(std::string& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        default:
            // Control characters become references, so a carriage return is written as "&#xD;";
            // XML parsers may turn a literal one into a newline. The cast keeps UTF-8 bytes above
            // 0x7F from looking negative and being escaped.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') {
                char buffer[12];
                std::snprintf(buffer, sizeof buffer, "&#x%X;", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += buffer;
            } else {
                out += c;
            }
        }
    }
}

// Writes three bytes as four characters, without line breaks. The bytes 0x4D 0x61 form 0x4D6100,
// whose first three groups of six bits are 19, 22 and 4, giving "TWE=". Empty data writes nothing.
void appendBase64(std::string& out, const PlistData& data)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t i = 0;
    // Written as i + 2 < size because size() - 2 would wrap around for fewer than two bytes.
    for (; i + 2 < data.size(); i += 3) {
        std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    if (i + 1 == data.size()) {
        std::uint32_t v = data[i] << 16;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == data.size()) {
        std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8);
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
}

void appendReal(std::string& out, double v)
{
    if (std::isnan(v)) {
        out += "nan";
        return;
    }
    if (std::isinf(v)) {
        out += v > 0 ? "+infinity" : "-infinity";
        return;
    }
    // The shortest form of a double takes at most 24 characters, so the buffer suffices.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v); // shortest exact form
    out.append(buffer, end);
}

// Whole seconds as the format has them, then the fraction in full when there is one.
bool appendDate(std::string& out, double t)
{
    // Rejects NaN, infinities and magnitudes that would not fit the integer conversion below; the
    // year test afterwards sets the narrower limit.
    if (!std::isfinite(t) || std::fabs(t) > 3e11)
        return false;
    // Rounding down keeps the fraction from being negative before 2001. For t = -0.5, whole is -1
    // and fraction 0.5, which is written as 2000-12-31T23:59:59.5Z.
    double whole = std::floor(t);
    double fraction = t - whole; // exact
    auto seconds = static_cast<std::int64_t>(whole);
    // Division rounds toward zero, so negative seconds are shifted first. -1 gives day -1 and
    // second 86399 of that day rather than day 0.
    std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    std::int64_t secondOfDay = seconds - days * 86400;
    std::int64_t year;
    unsigned month, day;
    civilFromDays(days + static_cast<std::int64_t>(referenceDateDays), year, month, day);
    // parseDate reads exactly four year digits, so other years could not be read back.
    if (year < 0 || year > 9999)
        return false;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lld", static_cast<long long>(year), month, day,
        static_cast<long long>(secondOfDay / 3600), static_cast<long long>(secondOfDay / 60 % 60), static_cast<long long>(secondOfDay % 60));
    out += buffer;
    if (fraction > 0) {
        char f[1100]; // the fixed form of the smallest subnormal fraction
        // The fixed format avoids exponents, which parseDate rejects after the point.
        auto [end, ec] = std::to_chars(f, f + sizeof f, fraction, std::chars_format::fixed);
        if (ec != std::errc())
            return false;
        std::string_view digitsOnly(f, static_cast<size_t>(end - f));
        out.append(digitsOnly.substr(1)); // ".xxxx" without the leading 0
    }
    out += 'Z';
    return true;
}

// Appends one value and its line end, calling itself for the members of containers. It returns
// null on success and otherwise the reason, in which case out may hold an unfinished element.
const char* writeValue(const PlistValue& value, std::string& out, int depth)
{
    // Bounds the recursion. The root has depth 0, so the deepest permitted level can hold leaves
    // and empty containers but no container with members, which matches the reader's limit on open
    // containers.
    if (depth > maxNesting)
        return "nested too deeply";
    std::string indent(static_cast<size_t>(depth), '\t');
    out += indent;
    switch (value.type()) {
    case PlistValue::Type::boolean:
        out += *value.asBool() ? "<true/>\n" : "<false/>\n";
        return nullptr;
    case PlistValue::Type::integer:
        out += "<integer>" + std::to_string(*value.asInteger()) + "</integer>\n";
        return nullptr;
    case PlistValue::Type::unsignedInteger:
        out += "<integer>" + std::to_string(*value.asUnsignedInteger()) + "</integer>\n";
        return nullptr;
    case PlistValue::Type::real:
        out += "<real>";
        appendReal(out, *value.asReal());
        out += "</real>\n";
        return nullptr;
    case PlistValue::Type::string:
        out += "<string>";
        escape(out, *value.asString());
        out += "</string>\n";
        return nullptr;
    case PlistValue::Type::data:
        out += "<data>";
        appendBase64(out, *value.asData());
        out += "</data>\n";
        return nullptr;
    case PlistValue::Type::date:
        out += "<date>";
        if (!appendDate(out, value.asDate()->timeIntervalSinceReferenceDate))
            return "date out of range";
        out += "</date>\n";
        return nullptr;
    case PlistValue::Type::array: {
        if (value.asArray()->empty()) {
            out += "<array/>\n";
            return nullptr;
        }
        out += "<array>\n";
        for (auto& item : *value.asArray())
            if (const char* failure = writeValue(item, out, depth + 1))
                return failure;
        out += indent + "</array>\n";
        return nullptr;
    }
    case PlistValue::Type::dictionary: {
        if (value.asDictionary()->empty()) {
            out += "<dict/>\n";
            return nullptr;
        }
        out += "<dict>\n";
        // The map iterates in key order, so equal dictionaries give the same text.
        for (auto& [key, item] : *value.asDictionary()) {
            out += indent + "\t<key>";
            escape(out, key);
            out += "</key>\n";
            if (const char* failure = writeValue(item, out, depth + 1))
                return failure;
        }
        out += indent + "</dict>\n";
        return nullptr;
    }
    }
    return "unsupported value type";
}

} // namespace

PlistReadResult readXMLPlist(const std::uint8_t* bytes, size_t length)
{
    return XMLReader(bytes, length).read();
}

const char* writeXMLPlist(const PlistValue& value, std::string& out)
{
    out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
          "<plist version=\"1.0\">\n";
    // The values are collected apart from the header, so after a failure out holds the header and
    // no partial values.
    std::string body;
    if (const char* failure = writeValue(value, body, 0))
        return failure;
    out += body;
    out += "</plist>\n";
    return nullptr;
}

} // namespace Foundation::detail
