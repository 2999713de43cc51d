/*
 * Parses, builds and edits URLs held as separate parts plus one full text. Each construction path
 * ends in withParts, which assembles the text that equality and hashing use. The path is stored
 * percent-encoded: editing methods decode it with path(), change it with the path utilities and
 * encode it again through withDecodedPath. Edits return a new URL and leave the receiver as it
 * was; a URL without "//" after its scheme has no path to edit and gives null.
 */
#include <Foundation/NSURL.h>
#include <Foundation/NSPathUtilities.h>

#include "TextCoding.h"

#include <cctype>
#include <functional>

namespace {

using Foundation::detail::hexDigitValue;

// '%', '?' and '#' are absent from this set, so in a file name they are escaped and cannot be
// taken for an escape, a query or a fragment.
bool isUnreservedPathChar(unsigned char c)
{
    return std::isalnum(c) || std::string_view("-._~!$&'()*+,;=:@/").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isForbiddenInURL(unsigned char c)
{
    return c <= 0x20 || c >= 0x7f || std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) != std::string_view::npos;
}

// A path with exactly one trailing slash when it names a folder.
std::string withTrailingSlash(std::string path, bool directory)
{
    if (directory && (path.empty() || path.back() != '/'))
        path += '/';
    return path;
}

} // namespace

std::string percentEncodePath(std::string_view decoded)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : decoded) {
        if (isUnreservedPathChar(c)) {
            out += static_cast<char>(c);
        } else {
            // The high four bits come first, then the low four: a space, 0x20, becomes "%20".
            // Multi-byte characters are escaped byte by byte.
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::string percentDecode(std::string_view encoded)
{
    std::string out;
    for (size_t i = 0; i < encoded.size(); ++i) {
        // The bound requires two characters after the '%'. A cut-off or non-hex escape such as
        // "%4" or "%zz" is copied literally instead of failing.
        if (encoded[i] == '%' && i + 2 < encoded.size()) {
            int hi = hexDigitValue(encoded[i + 1]);
            int lo = hexDigitValue(encoded[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += encoded[i];
    }
    return out;
}

Ref<NSURL> NSURL::withParts(std::string scheme, bool hierarchical, std::string host, std::string rawPath,
    std::string query, std::string fragment, std::string opaque)
{
    auto url = make<NSURL>();
    url->m_scheme = std::move(scheme);
    url->m_hierarchical = hierarchical;
    url->m_host = std::move(host);
    url->m_rawPath = std::move(rawPath);
    url->m_query = std::move(query);
    url->m_fragment = std::move(fragment);
    url->m_opaque = std::move(opaque);
    std::string text = url->m_scheme + ":";
    if (hierarchical)
        text += "//" + url->m_host + url->m_rawPath;
    else
        text += url->m_opaque;
    if (!url->m_query.empty())
        text += "?" + url->m_query;
    if (!url->m_fragment.empty())
        text += "#" + url->m_fragment;
    url->m_text = std::move(text);
    return url;
}

Ref<NSURL> NSURL::fileURLWithPath(std::string_view path)
{
    return fileURLWithPath(path, !path.empty() && path.back() == '/');
}

Ref<NSURL> NSURL::fileURLWithPath(std::string_view path, bool isDirectory)
{
    std::string absolute(path);
    if (!absolute.starts_with('/'))
        absolute.insert(absolute.begin(), '/');
    // Appending an empty component only tidies slashes, which also drops a trailing one; the
    // isDirectory argument then decides whether it returns.
    std::string tidied = stringByAppendingPathComponent(absolute, "");
    return withParts("file", true, "", percentEncodePath(withTrailingSlash(tidied, isDirectory && tidied != "/")), "", "", "");
}

Ref<NSURL> NSURL::URLWithString(std::string_view text)
{
    if (text.empty())
        return nullptr;
    // '%' passes this check without a look at what follows it, while spaces, control characters
    // and non-ASCII bytes must already be escaped.
    for (unsigned char c : text)
        if (isForbiddenInURL(c) && c != '#')
            return nullptr;
    size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return nullptr;
    for (size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return nullptr;
    }
    std::string scheme(text.substr(0, colon));
    for (auto& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string_view rest = text.substr(colon + 1);

    std::string fragment;
    if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
        fragment = std::string(rest.substr(hash + 1));
        if (fragment.find('#') != std::string::npos)
            return nullptr;
        rest = rest.substr(0, hash);
    }
    std::string query;
    if (size_t q = rest.find('?'); q != std::string_view::npos) {
        query = std::string(rest.substr(q + 1));
        rest = rest.substr(0, q);
    }
    // Without "//" the remainder is opaque, as in "mailto:someone", and path() is empty.
    if (!rest.starts_with("//"))
        return withParts(scheme, false, "", "", query, fragment, std::string(rest));
    rest = rest.substr(2);
    size_t slash = rest.find('/');
    // With no slash, find gives npos and substr takes all the rest as host. A port stays in the
    // host text.
    std::string host(rest.substr(0, slash));
    std::string path = slash == std::string_view::npos ? "" : std::string(rest.substr(slash));
    if (scheme == "file" && path.empty())
        path.assign(1, '/');
    return withParts(scheme, true, host, path, query, fragment, "");
}

std::string NSURL::resourceSpecifier() const
{
    return m_text.substr(m_scheme.size() + 1);
}

std::string NSURL::path() const
{
    if (!m_hierarchical)
        return "";
    std::string decoded = percentDecode(m_rawPath);
    // Drops the folder's trailing slash but keeps the root "/", so editing methods must add the
    // slash back themselves.
    if (decoded.size() > 1 && decoded.back() == '/')
        decoded.pop_back();
    return decoded;
}

std::string NSURL::lastPathComponent() const
{
    return m_hierarchical ? ::lastPathComponent(path()) : "";
}

std::string NSURL::pathExtension() const
{
    return m_hierarchical ? ::pathExtension(path()) : "";
}

Ref<NSURL> NSURL::withDecodedPath(const std::string& decodedPath) const
{
    // The query and fragment are carried over unchanged. Callers check m_hierarchical first,
    // because the result is built as hierarchical and without opaque text.
    return withParts(m_scheme, true, m_host, percentEncodePath(decodedPath), m_query, m_fragment, "");
}

Ref<NSURL> NSURL::URLByAppendingPathComponent(std::string_view component) const
{
    return URLByAppendingPathComponent(component, !component.empty() && component.back() == '/');
}

Ref<NSURL> NSURL::URLByAppendingPathComponent(std::string_view component, bool isDirectory) const
{
    if (!m_hierarchical)
        return nullptr;
    std::string base = path();
    if (base.empty())
        base.assign(1, '/');
    std::string joined = stringByAppendingPathComponent(base, component);
    return withDecodedPath(withTrailingSlash(joined, isDirectory && joined != "/"));
}

Ref<NSURL> NSURL::URLByAppendingPathExtension(std::string_view extension) const
{
    if (!m_hierarchical)
        return nullptr;
    std::string extended = stringByAppendingPathExtension(path(), extension);
    // path() has lost the trailing slash, so the receiver's own folder state decides whether it is
    // restored.
    return withDecodedPath(withTrailingSlash(extended, hasDirectoryPath()));
}

Ref<NSURL> NSURL::URLByDeletingLastPathComponent() const
{
    if (!m_hierarchical)
        return nullptr;
    std::string parent = stringByDeletingLastPathComponent(path());
    if (parent.empty())
        parent.assign(1, '/');
    // A parent is always a folder, so "/a/b" becomes "/a/"; the root already ends in a slash.
    return withDecodedPath(withTrailingSlash(parent, parent != "/"));
}

Ref<NSURL> NSURL::URLByDeletingPathExtension() const
{
    if (!m_hierarchical)
        return nullptr;
    return withDecodedPath(withTrailingSlash(stringByDeletingPathExtension(path()), hasDirectoryPath()));
}

bool NSURL::isEqual(const NSObject* other) const
{
    auto* url = dynamic_cast<const NSURL*>(other);
    return url && url->m_text == m_text;
}

std::size_t NSURL::hash() const
{
    return std::hash<std::string> {}(m_text);
}
