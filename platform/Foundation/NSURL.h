#pragma once
// A URL: a file URL for a device path ("file:///var/mobile/…") or any other absolute URL
// ("prefs:root=General", "app-settings:", "https://host/path?query").
//
//  - absoluteString is the URL's text, percent-encoded; path() is percent-decoded and, for
//    file URLs, is a device path without a trailing slash (except "/").
//  - A URL is hierarchical when "//" follows the scheme (file URLs always are); only those
//    have a host and a path. "prefs:root=General" has no path; its resourceSpecifier is
//    "root=General".
//  - Path operations on a non-hierarchical URL answer nothing (null or empty), as on the device.
// Immutable; equal when their absoluteStrings are.
#include <ObjC/NSObject.h>

#include <string>
#include <string_view>

class NSURL : public NSObject {
public:
    OBJC_CLASS(NSURL, NSObject)

    // `path` is a device path; a relative one is taken from "/". The URL keeps a trailing slash
    // (a folder) when the path has one or `isDirectory` is true.
    static Ref<NSURL> fileURLWithPath(std::string_view path);
    static Ref<NSURL> fileURLWithPath(std::string_view path, bool isDirectory);
    // Null for text that is not an absolute URL: no scheme, an empty string, or characters a
    // URL cannot hold unescaped (spaces, control characters, quotes, '<', '>').
    static Ref<NSURL> URLWithString(std::string_view text);

    const std::string& absoluteString() const { return m_text; }
    const std::string& scheme() const { return m_scheme; }
    // Everything after "scheme:".
    std::string resourceSpecifier() const;
    const std::string& host() const { return m_host; }
    // Decoded path; empty when the URL has none. A trailing slash is dropped (except "/").
    std::string path() const;
    const std::string& query() const { return m_query; }
    const std::string& fragment() const { return m_fragment; }
    bool isFileURL() const { return m_scheme == "file"; }
    bool hasDirectoryPath() const { return m_rawPath.size() > 1 && m_rawPath.back() == '/'; }

    std::string lastPathComponent() const;
    std::string pathExtension() const;
    // Null for a non-hierarchical URL.
    Ref<NSURL> URLByAppendingPathComponent(std::string_view component) const;
    Ref<NSURL> URLByAppendingPathComponent(std::string_view component, bool isDirectory) const;
    Ref<NSURL> URLByAppendingPathExtension(std::string_view extension) const;
    // "file:///a/b.mov" -> "file:///a/"; "/" stays "/".
    Ref<NSURL> URLByDeletingLastPathComponent() const;
    Ref<NSURL> URLByDeletingPathExtension() const;

    std::string description() const override { return m_text; }
    bool isEqual(const NSObject* other) const override;
    std::size_t hash() const override;

    NSURL() = default;

private:
    static Ref<NSURL> withParts(std::string scheme, bool hierarchical, std::string host, std::string rawPath,
        std::string query, std::string fragment, std::string opaque);
    Ref<NSURL> withDecodedPath(const std::string& decodedPath) const;

    std::string m_text;
    std::string m_scheme;
    bool m_hierarchical = false;
    std::string m_host;     // authority as written (may include a port or user)
    std::string m_rawPath;  // percent-encoded
    std::string m_query;    // without '?'
    std::string m_fragment; // without '#'
    std::string m_opaque;   // the text after "scheme:" of a non-hierarchical URL, minus query and fragment
};

std::string percentEncodePath(std::string_view decoded);
std::string percentDecode(std::string_view encoded);
