/*
 * Writes JsonValue trees as text, reads them back, and looks up, changes and compares their parts.
 * Writing recurses through the tree and appends to one string. Reading is a single forward pass:
 * Parser's methods share the cursor m_pos and call one another down the nesting, and a failure
 * records a message and travels up as an empty optional until document() turns it into the
 * caller's error. Object members lie in a plain vector, so lookup is a linear scan and their order
 * survives a round trip.
 */
#include "Json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

void writeString(std::string& out, const std::string& text)
{
    out += '"';
    // Iterating as unsigned char keeps bytes of 0x80 and up out of the control-character branch
    // below, so UTF-8 text is copied through unchanged.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

void writeNumber(std::string& out, double number)
{
    if (!std::isfinite(number)) {
        out += "null"; // JSON has no infinities
        return;
    }
    if (number == 0)
        number = 0; // no "-0"
    char buffer[32];
    // Integral values below 1e15 are written in full, so 1234567 stays 1234567 where %.6g would
    // give 1.23457e+06. The rest take %.6g: 0.1234567 becomes 0.123457. The bound also keeps the
    // %.0f text well within the buffer.
    if (std::fabs(number) < 1e15 && number == std::floor(number))
        std::snprintf(buffer, sizeof buffer, "%.0f", number);
    else
        std::snprintf(buffer, sizeof buffer, "%.6g", number);
    out += buffer;
}

void writeValue(std::string& out, const JsonValue& value)
{
    if (value.isNull()) {
        out += "null";
    } else if (auto* b = value.asBool()) {
        out += *b ? "true" : "false";
    } else if (auto* n = value.asNumber()) {
        writeNumber(out, *n);
    } else if (auto* s = value.asString()) {
        writeString(out, *s);
    } else if (auto* array = value.asArray()) {
        out += '[';
        for (size_t i = 0; i < array->size(); ++i) {
            if (i)
                out += ", ";
            writeValue(out, (*array)[i]);
        }
        out += ']';
    } else if (auto* object = value.asObject()) {
        out += '{';
        for (size_t i = 0; i < object->size(); ++i) {
            if (i)
                out += ", ";
            writeString(out, (*object)[i].first);
            out += ": ";
            writeValue(out, (*object)[i].second);
        }
        out += '}';
    }
}

class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) { }

    // Success needs one value with nothing but white space after it. The outcome hangs on m_error
    // rather than on value, which works because the parse methods call fail() before they give up,
    // and because trailing text is a failure found after a good value.
    std::optional<JsonValue> document(std::string* error)
    {
        auto value = parseValue(0);
        skipSpace();
        if (value && m_pos != m_text.size())
            fail("unexpected text after the value");
        if (!m_error.empty()) {
            // The offset is where the cursor stopped: "[1 2]" gives "expected ',' or ']' at offset
            // 3". On success *error is left untouched.
            if (error)
                *error = m_error + " at offset " + std::to_string(m_pos);
            return std::nullopt;
        }
        return value;
    }

private:
    // Bounds the recursion, so a long run of '[' ends in an error instead of exhausting the stack.
    // The outermost value has depth 0, so depth 256 is still accepted and 257 is refused.
    static constexpr int maxDepth = 256;

    // Keeps the first message, the one closest to the cause, if a later call reports another.
    void fail(const char* message)
    {
        if (m_error.empty())
            m_error = message;
    }
    void skipSpace()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n' || m_text[m_pos] == '\r'))
            ++m_pos;
    }
    // Moves the cursor only on a match, so callers can try one word after another. substr clips at
    // the end of the text, so a remainder that is too short simply fails to match.
    bool literal(std::string_view word)
    {
        if (m_text.substr(m_pos, word.size()) != word)
            return false;
        m_pos += word.size();
        return true;
    }

    // Chooses the parser by the first character after white space and leaves the cursor just past
    // the value. What follows is the caller's business: "truex" yields true here, and document()
    // then refuses the x.
    std::optional<JsonValue> parseValue(int depth)
    {
        if (depth > maxDepth) {
            fail("nested too deeply");
            return std::nullopt;
        }
        skipSpace();
        if (m_pos >= m_text.size()) {
            fail("unexpected end of text");
            return std::nullopt;
        }
        char c = m_text[m_pos];
        if (c == '{')
            return parseObject(depth);
        if (c == '[')
            return parseArray(depth);
        if (c == '"') {
            auto s = parseString();
            return s ? std::optional<JsonValue>(JsonValue(std::move(*s))) : std::nullopt;
        }
        if (literal("true"))
            return JsonValue(true);
        if (literal("false"))
            return JsonValue(false);
        if (literal("null"))
            return JsonValue();
        if (c == '-' || (c >= '0' && c <= '9'))
            return parseNumber();
        fail("unexpected character");
        return std::nullopt;
    }

    // Checks the shape by hand before converting, since strtod alone would also take forms JSON
    // lacks, such as "0x10" or "inf".
    std::optional<JsonValue> parseNumber()
    {
        size_t start = m_pos;
        if (m_text[m_pos] == '-')
            ++m_pos;
        // Steps over a run of digits and tells whether there was at least one, which is what
        // refuses "-", "1." and "1e".
        auto digits = [&] {
            size_t from = m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9')
                ++m_pos;
            return m_pos > from;
        };
        if (!digits()) {
            fail("bad number");
            return std::nullopt;
        }
        if (m_pos < m_text.size() && m_text[m_pos] == '.') {
            ++m_pos;
            if (!digits()) {
                fail("bad number");
                return std::nullopt;
            }
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            ++m_pos;
            if (m_pos < m_text.size() && (m_text[m_pos] == '+' || m_text[m_pos] == '-'))
                ++m_pos;
            if (!digits()) {
                fail("bad number");
                return std::nullopt;
            }
        }
        // strtod needs a terminated string, which a view into the text does not give. A magnitude
        // beyond double's range, such as 1e999, comes back as infinity.
        std::string number(m_text.substr(start, m_pos - start));
        return JsonValue(std::strtod(number.c_str(), nullptr));
    }

    // Spreads the code over one to four bytes, six bits to each continuation byte: 0x20AC becomes
    // E2 82 AC. The callers' largest value is 0x10FFFF, from the highest surrogate pair, which
    // fits the last branch.
    static void appendUTF8(std::string& out, unsigned long code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Reads four hex digits, first digit highest, so "20ac" gives 0x20AC. It returns nothing
    // without calling fail(), because the caller picks the message.
    std::optional<unsigned long> hex4()
    {
        if (m_pos + 4 > m_text.size())
            return std::nullopt;
        unsigned long code = 0;
        for (int i = 0; i < 4; ++i) {
            char h = m_text[m_pos++];
            code <<= 4;
            if (h >= '0' && h <= '9')
                code |= h - '0';
            else if (h >= 'a' && h <= 'f')
                code |= h - 'a' + 10;
            else if (h >= 'A' && h <= 'F')
                code |= h - 'A' + 10;
            else
                return std::nullopt;
        }
        return code;
    }

    // Expects the cursor on the opening quote and leaves it after the closing one, returning the
    // text with its escapes resolved.
    std::optional<std::string> parseString()
    {
        ++m_pos; // opening quote
        std::string out;
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos++];
            if (c == '"')
                return out;
            // The cast matters where char is signed: UTF-8 bytes would be negative there and be
            // refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                fail("control character in a string");
                return std::nullopt;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash at the very end leaves the loop, not a switch, and so ends as
            // "unterminated string".
            if (m_pos >= m_text.size())
                break;
            char e = m_text[m_pos++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                auto code = hex4();
                if (!code) {
                    fail("bad \\u escape");
                    return std::nullopt;
                }
                if (*code >= 0xD800 && *code < 0xDC00 && literal("\\u")) {
                    auto low = hex4();
                    if (!low || *low < 0xDC00 || *low > 0xDFFF) {
                        fail("bad surrogate pair");
                        return std::nullopt;
                    }
                    *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
                }
                appendUTF8(out, *code);
                break;
            }
            default:
                fail("bad escape");
                return std::nullopt;
            }
        }
        fail("unterminated string");
        return std::nullopt;
    }

    // The empty array is settled before the loop, so inside it an element is required after each
    // comma: "[1,]" fails in parseValue at the ']'.
    std::optional<JsonValue> parseArray(int depth)
    {
        ++m_pos;
        JsonValue::Array array;
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == ']') {
            ++m_pos;
            return JsonValue(std::move(array));
        }
        while (true) {
            auto element = parseValue(depth + 1);
            if (!element)
                return std::nullopt;
            array.push_back(std::move(*element));
            skipSpace();
            if (m_pos < m_text.size() && m_text[m_pos] == ',') {
                ++m_pos;
                continue;
            }
            if (m_pos < m_text.size() && m_text[m_pos] == ']') {
                ++m_pos;
                return JsonValue(std::move(array));
            }
            fail("expected ',' or ']'");
            return std::nullopt;
        }
    }

    // Like parseArray, with a quoted key and a colon before each value; "{}" is settled first, so
    // a comma before '}' fails with "expected a key".
    std::optional<JsonValue> parseObject(int depth)
    {
        ++m_pos;
        JsonValue::Object object;
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == '}') {
            ++m_pos;
            return JsonValue(std::move(object));
        }
        while (true) {
            skipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != '"') {
                fail("expected a key");
                return std::nullopt;
            }
            auto key = parseString();
            if (!key)
                return std::nullopt;
            skipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != ':') {
                fail("expected ':'");
                return std::nullopt;
            }
            ++m_pos;
            auto value = parseValue(depth + 1);
            if (!value)
                return std::nullopt;
            // Keys are not compared with earlier ones. A repeated key is stored twice, and find()
            // answers with the first.
            object.emplace_back(std::move(*key), std::move(*value));
            skipSpace();
            if (m_pos < m_text.size() && m_text[m_pos] == ',') {
                ++m_pos;
                continue;
            }
            if (m_pos < m_text.size() && m_text[m_pos] == '}') {
                ++m_pos;
                return JsonValue(std::move(object));
            }
            fail("expected ',' or '}'");
            return std::nullopt;
        }
    }

    // A view, not a copy: the text must outlive the parser. The parsed values hold their own
    // strings.
    std::string_view m_text;
    // Moves forward only and stays within m_text.size(), which substr in literal() relies on.
    size_t m_pos = 0;
    // Empty as long as nothing has failed.
    std::string m_error;
};

} // namespace

// The pointer leads into this object's own vector, so adding a member with set() may invalidate
// it. A key stored with a null value gives a non-null pointer to a null JsonValue, which tells it
// from a missing key.
const JsonValue* JsonValue::find(std::string_view key) const
{
    auto* object = asObject();
    if (!object)
        return nullptr;
    for (const auto& [name, value] : *object) {
        if (name == key)
            return &value;
    }
    return nullptr;
}

// A null value becomes an empty object first, so a default-constructed JsonValue can be filled
// member by member. Any other kind ends the process.
void JsonValue::set(std::string key, JsonValue value)
{
    if (isNull())
        m_value = Object {};
    auto* object = asObject();
    if (!object) {
        std::fprintf(stderr, "JsonValue::set on a value that is not an object\n");
        std::abort();
    }
    // Replacing in place keeps the member's position in the written order.
    for (auto& [name, existing] : *object) {
        if (name == key) {
            existing = std::move(value);
            return;
        }
    }
    object->emplace_back(std::move(key), std::move(value));
}

std::string JsonValue::write() const
{
    std::string out;
    writeValue(out, *this);
    return out;
}

std::optional<JsonValue> JsonValue::parse(std::string_view text, std::string* error)
{
    return Parser(text).document(error);
}

bool JsonValue::equals(const JsonValue& other, double tolerance) const
{
    // Once the kinds are known to match, the pointers taken from other below cannot be null and
    // are dereferenced without a check.
    if (m_value.index() != other.m_value.index())
        return false;
    // The tolerance is an absolute difference, whatever the size of the numbers: at 1e-6, 0.1
    // equals 0.1000005. NaN equals nothing, itself included.
    if (auto* n = asNumber())
        return std::fabs(*n - *other.asNumber()) <= tolerance;
    if (auto* array = asArray()) {
        auto* theirs = other.asArray();
        if (array->size() != theirs->size())
            return false;
        for (size_t i = 0; i < array->size(); ++i) {
            if (!(*array)[i].equals((*theirs)[i], tolerance))
                return false;
        }
        return true;
    }
    if (auto* object = asObject()) {
        auto* theirs = other.asObject();
        if (object->size() != theirs->size())
            return false;
        // Members are matched by key, so two objects that differ only in order are equal, while
        // array elements are matched by position.
        for (const auto& [key, value] : *object) {
            auto* match = other.find(key);
            if (!match || !value.equals(*match, tolerance))
                return false;
        }
        return true;
    }
    if (auto* b = asBool())
        return *b == *other.asBool();
    if (auto* s = asString())
        return *s == *other.asString();
    return true; // both null
}
