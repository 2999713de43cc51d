/*
 * Turns the bytes of a strings table into a map from key to text. parseStringsFile brings the
 * input to UTF-8 without its byte-order mark, then looks at the first visible characters to pick
 * fromPlist or Parser. Parser walks the text once with a single cursor, m_pos, which its helpers
 * share and move only forwards. A helper that fails returns nothing and parse gives up, except
 * skipSpace, which records its failure in m_ok.
 */
#include <Foundation/NSPropertyListSerialization.h>
#include <Foundation/StringsFile.h>

#include "TextCoding.h"

#include <cctype>
#include <cstdint>
#include <string_view>

namespace {

using Foundation::detail::appendUTF8;
using Foundation::detail::fromSurrogates;
using Foundation::detail::isHighSurrogate;
using Foundation::detail::isLowSurrogate;

// UTF-16 (with its byte-order mark) to UTF-8; nothing for an odd length. Unpaired surrogates
// become U+FFFD.
std::optional<std::string> fromUTF16(const PlistData& bytes, bool bigEndian)
{
    if (bytes.size() % 2)
        return std::nullopt;
    std::string out;
    auto unit = [&](size_t i) -> std::uint32_t {
        return bigEndian ? (bytes[i] << 8 | bytes[i + 1]) : (bytes[i + 1] << 8 | bytes[i]);
    };
    // Starts at 2 to step over the byte-order mark.
    for (size_t i = 2; i < bytes.size(); i += 2) {
        std::uint32_t u = unit(i);
        // The length is even, so i + 2 being in range makes i + 3 valid too. D83D followed by DE00
        // becomes the single character U+1F600, and the extra step skips the second unit.
        if (isHighSurrogate(u) && i + 2 < bytes.size() && isLowSurrogate(unit(i + 2))) {
            appendUTF8(out, fromSurrogates(u, unit(i + 2)));
            i += 2;
        } else {
            appendUTF8(out, isHighSurrogate(u) || isLowSurrogate(u) ? 0xFFFD : u);
        }
    }
    return out;
}

// Holds only a view, so the text must outlive it. The cursor is not reset, so one object serves
// one parse.
class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) { }

    // Empty or comment-only input gives an empty table, not a failure. Every entry needs its
    // semicolon, the last one included, and a repeated key keeps its later value.
    std::optional<StringsTable> parse()
    {
        StringsTable table;
        skipSpace();
        bool braced = peek() == '{';
        if (braced) {
            ++m_pos;
            skipSpace();
        }
        while (m_ok) {
            skipSpace();
            if (atEnd())
                break;
            if (braced && peek() == '}') {
                ++m_pos;
                skipSpace();
                // Only space and comments may follow the closing brace.
                if (!atEnd())
                    return std::nullopt;
                braced = false;
                break;
            }
            auto key = word();
            if (!key)
                return std::nullopt;
            skipSpace();
            std::string value = *key;
            if (peek() == '=') {
                ++m_pos;
                skipSpace();
                auto v = word();
                if (!v)
                    return std::nullopt;
                value = std::move(*v);
                skipSpace();
            }
            if (peek() != ';')
                return std::nullopt;
            ++m_pos;
            table.insert_or_assign(std::move(*key), std::move(value));
        }
        // braced is still true here when the text ended before its closing brace. m_ok is false
        // after an unclosed comment, which also moved the cursor to the end.
        if (!m_ok || braced)
            return std::nullopt;
        return table;
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    // The zero at the end matches none of the characters tested for, so callers can peek without a
    // bounds check.
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }

    // Comments count as space, and the loop goes round again after each so that mixed runs are
    // consumed. A // comment on the last line may lack its newline.
    void skipSpace()
    {
        while (!atEnd()) {
            char c = m_text[m_pos];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++m_pos;
            } else if (m_text.substr(m_pos, 2) == "//") {
                size_t end = m_text.find('\n', m_pos);
                m_pos = end == std::string_view::npos ? m_text.size() : end + 1;
            } else if (m_text.substr(m_pos, 2) == "/*") {
                size_t end = m_text.find("*/", m_pos + 2);
                if (end == std::string_view::npos) {
                    m_ok = false;
                    m_pos = m_text.size();
                    return;
                }
                m_pos = end + 2;
            } else {
                return;
            }
        }
    }

    // The slash belongs to a word, so in a//b the two slashes are text; a comment starts only
    // where skipSpace is looking.
    static bool isBareChar(char c)
    {
        return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("_$+/:.-").find(c) != std::string_view::npos;
    }

    // A quoted word may be empty, while a bare one needs at least one character, which is how
    // stray punctuation becomes a syntax error.
    std::optional<std::string> word()
    {
        if (peek() == '"')
            return quoted();
        size_t start = m_pos;
        while (!atEnd() && isBareChar(m_text[m_pos]))
            ++m_pos;
        if (m_pos == start)
            return std::nullopt;
        return std::string(m_text.substr(start, m_pos - start));
    }

    // Needs exactly four digits: 00e9 gives 0xE9. On a bad digit the cursor has already moved,
    // which does not matter because the whole parse is then abandoned.
    std::optional<std::uint32_t> hex4()
    {
        if (m_pos + 4 > m_text.size())
            return std::nullopt;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = m_text[m_pos++];
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return std::nullopt;
            v = v * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10));
        }
        return v;
    }

    std::optional<std::string> quoted()
    {
        ++m_pos; // opening quote
        std::string out;
        while (!atEnd()) {
            char c = m_text[m_pos++];
            if (c == '"')
                return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (atEnd())
                return std::nullopt;
            char e = m_text[m_pos++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'v': out += '\v'; break;
            case 'U':
            case 'u': {
                auto u = hex4();
                if (!u)
                    return std::nullopt;
                std::uint32_t cp = *u;
                // A character beyond U+FFFF takes two escapes: \UD83D\UDE00 gives U+1F600. A half
                // on its own becomes U+FFFD, since UTF-8 cannot carry surrogates.
                if (isHighSurrogate(cp) && m_text.substr(m_pos, 2) == "\\U") {
                    m_pos += 2;
                    auto low = hex4();
                    if (!low)
                        return std::nullopt;
                    cp = isLowSurrogate(*low) ? fromSurrogates(cp, *low) : 0xFFFD;
                } else if (isHighSurrogate(cp) || isLowSurrogate(cp)) {
                    cp = 0xFFFD;
                }
                appendUTF8(out, cp);
                break;
            }
            default:
                // Takes up to three octal digits: \101 runs through 1, 8 and 65 and gives A.
                if (e >= '0' && e <= '7') {
                    int v = e - '0';
                    for (int i = 0; i < 2 && peek() >= '0' && peek() <= '7'; ++i)
                        v = v * 8 + (m_text[m_pos++] - '0');
                    out += static_cast<char>(v);
                } else {
                    out += e; // \" \\ \' and any other character stand for themselves
                }
            }
        }
        return std::nullopt; // unterminated
    }

    std::string_view m_text;
    size_t m_pos = 0;
    bool m_ok = true;
};

std::optional<StringsTable> fromPlist(const PlistData& bytes)
{
    auto value = NSPropertyListSerialization::propertyListWithBytes(bytes.data(), bytes.size(), nullptr, nullptr);
    if (!value || !value->asDictionary())
        return std::nullopt;
    StringsTable table;
    for (auto& [key, item] : *value->asDictionary()) {
        auto* text = item.asString();
        // One value that is not a string rejects the whole table.
        if (!text)
            return std::nullopt;
        table.emplace(key, *text);
    }
    return table;
}

} // namespace

std::optional<StringsTable> parseStringsFile(const PlistData& bytes)
{
    std::string text;
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        auto t = fromUTF16(bytes, false);
        if (!t)
            return std::nullopt;
        text = std::move(*t);
    } else if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        auto t = fromUTF16(bytes, true);
        if (!t)
            return std::nullopt;
        text = std::move(*t);
    } else {
        // Left in, the UTF-8 mark would hide a property-list header from the test below.
        size_t skip = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
        text.assign(bytes.begin() + static_cast<long>(skip), bytes.end());
    }
    std::string_view view = text;
    size_t first = view.find_first_not_of(" \t\r\n");
    std::string_view head = first == std::string_view::npos ? std::string_view {} : view.substr(first);
    // Leading blanks are skipped only for this test; the text passed on still has them.
    if (head.starts_with("bplist") || head.starts_with("<?xml") || head.starts_with("<plist") || head.starts_with("<!DOCTYPE")) {
        PlistData converted(text.begin(), text.end());
        return fromPlist(converted);
    }
    return Parser(text).parse();
}
