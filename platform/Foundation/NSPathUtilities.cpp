/*
 * Splits and joins paths as plain text. Each function runs its input or its joined result through
 * tidy, so later steps can rely on single slashes and on no trailing one except in "/" itself. "."
 * and ".." are treated as ordinary components.
 */
#include <Foundation/NSPathUtilities.h>
#include <Foundation/NSSearchPaths.h>

namespace {

// Collapses runs of '/' and drops a trailing one (but keeps "/").
std::string tidy(std::string_view path)
{
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out += c;
    }
    if (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

// Index of the '.' starting the extension of the last component, or npos.
size_t extensionDot(const std::string& tidied)
{
    size_t slash = tidied.rfind('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = tidied.rfind('.');
    // A dot in a parent folder, at the start of the name or at its end does not count: "a.b/c",
    // ".profile" and "name." have no extension, while "a.tar.gz" gives index 5, the last dot.
    if (dot == std::string::npos || dot < start || dot == start || dot + 1 == tidied.size())
        return std::string::npos;
    return dot;
}

} // namespace

std::string stringByAppendingPathComponent(std::string_view path, std::string_view component)
{
    if (path.empty())
        return tidy(component);
    std::string joined(path);
    joined += '/';
    joined += component;
    return tidy(joined);
}

std::string stringByAppendingPathExtension(std::string_view path, std::string_view extension)
{
    std::string base = tidy(path);
    // Neither an empty path nor the root has a name to extend, so the extension is dropped.
    if (base.empty() || base == "/")
        return base;
    return base + "." + std::string(extension);
}

std::string lastPathComponent(std::string_view path)
{
    std::string t = tidy(path);
    if (t == "/")
        return t;
    size_t slash = t.rfind('/');
    return slash == std::string::npos ? t : t.substr(slash + 1);
}

std::string stringByDeletingLastPathComponent(std::string_view path)
{
    std::string t = tidy(path);
    if (t == "/")
        return t;
    size_t slash = t.rfind('/');
    if (slash == std::string::npos)
        return "";
    // In "/a" the slash is at 0, and cutting there would lose the root.
    if (slash == 0)
        return "/";
    return t.substr(0, slash);
}

std::string pathExtension(std::string_view path)
{
    std::string t = tidy(path);
    size_t dot = extensionDot(t);
    return dot == std::string::npos ? "" : t.substr(dot + 1);
}

std::string stringByDeletingPathExtension(std::string_view path)
{
    std::string t = tidy(path);
    size_t dot = extensionDot(t);
    return dot == std::string::npos ? t : t.substr(0, dot);
}

std::string stringByExpandingTildeInPath(std::string_view path)
{
    // A form like "~name/x" is not expanded. Dropping only the "~" keeps the slash that joins the
    // rest to the home folder.
    if (path == "~" || path.starts_with("~/"))
        return tidy(NSHomeDirectory() + std::string(path.substr(1)));
    return tidy(path);
}

std::vector<std::string> pathComponents(std::string_view path)
{
    std::vector<std::string> parts;
    std::string t = tidy(path);
    if (t.starts_with('/'))
        parts.emplace_back("/");
    // Starts past the root slash, which would otherwise yield an empty part: "/a/b" gives "/",
    // "a", "b".
    size_t i = t.starts_with('/') ? 1 : 0;
    while (i < t.size()) {
        size_t j = t.find('/', i);
        if (j == std::string::npos)
            j = t.size();
        parts.push_back(t.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}
