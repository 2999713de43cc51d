// Path strings, URLs and UUIDs: pure text rules.
#include <support/TemporaryDevice.h>

#include <Foundation/NSPathUtilities.h>
#include <Foundation/NSSearchPaths.h>
#include <Foundation/NSURL.h>
#include <Foundation/NSUUID.h>

#include <cctype>
#include <set>

namespace {

// Each row of the table names one path and what the four functions must return for it, so a new
// edge case needs only a new row. The rows cover root, empty, relative, slash-ended and dotted
// names.
TEST(PathStringTests, ComponentOperations)
{
    struct Case {
        const char* path;
        const char* last;
        const char* deletingLast;
        const char* extension;
        const char* deletingExtension;
    };
    // Only the last extension counts: "/a//b.tar.gz" gives "gz", and removing it leaves
    // "/a/b.tar". A dot at the very end, as in "b.", gives no extension and stays in place. Root
    // is its own last component and its own parent, while a bare name such as "scratch" has an
    // empty parent.
    const Case cases[] = {
        { "/pics/scratch.tiff", "scratch.tiff", "/pics", "tiff", "/pics/scratch" },
        { "/pics/lock/", "lock", "/pics", "", "/pics/lock" },     // trailing slash ignored
        { "/pics", "pics", "/", "", "/pics" },
        { "/", "/", "/", "", "/" },
        { "scratch", "scratch", "", "", "scratch" },
        { "", "", "", "", "" },
        { "/a//b.tar.gz", "b.tar.gz", "/a", "gz", "/a/b.tar" }, // doubled slash collapsed
        { "/a/.hidden", ".hidden", "/a", "", "/a/.hidden" },   // a leading dot is not an extension
        { "/a.b/c", "c", "/a.b", "", "/a.b/c" },                // a dot in a folder name is not one either
        { "/a/b.", "b.", "/a", "", "/a/b." },
    };
    for (auto& c : cases) {
        // Names the path in a failure message, since the checks below run for every row from the
        // same lines.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(lastPathComponent(c.path), c.last);
        EXPECT_EQ(stringByDeletingLastPathComponent(c.path), c.deletingLast);
        EXPECT_EQ(pathExtension(c.path), c.extension);
        EXPECT_EQ(stringByDeletingPathExtension(c.path), c.deletingExtension);
    }
}

TEST(PathStringTests, Appending)
{
    EXPECT_EQ(stringByAppendingPathComponent("/pics", "scratch"), "/pics/scratch");
    // Slashes on both sides of the join become one, and the trailing slash is dropped.
    EXPECT_EQ(stringByAppendingPathComponent("/pics/", "/scratch/"), "/pics/scratch");
    EXPECT_EQ(stringByAppendingPathComponent("/", "pics"), "/pics");
    // An empty base adds no slash, so a relative name does not turn into an absolute path.
    EXPECT_EQ(stringByAppendingPathComponent("", "pics"), "pics");
    EXPECT_EQ(stringByAppendingPathExtension("/pics/ABC", "mov"), "/pics/ABC.mov");
    // The trailing slash has to go before the extension is added, or the result would be
    // "/pics/dir/.bundle".
    EXPECT_EQ(stringByAppendingPathExtension("/pics/dir/", "bundle"), "/pics/dir.bundle");
    // Root has no name to carry an extension, so it comes back unchanged.
    EXPECT_EQ(stringByAppendingPathExtension("/", "x"), "/");
    // The leading slash is a component of its own, while the doubled and trailing slashes add no
    // empty components.
    EXPECT_EQ(pathComponents("/var//mobile/"), (std::vector<std::string> { "/", "var", "mobile" }));
}

using TildeTests = TemporaryDevice;

// Expected values are built from NSHomeDirectory() rather than a fixed string, so they follow
// whatever home the device fixture gives. The tilde counts only as the first character and only
// when it stands alone or before a slash.
TEST_F(TildeTests, TildeBecomesTheHome)
{
    EXPECT_EQ(stringByExpandingTildeInPath("~"), NSHomeDirectory());
    EXPECT_EQ(stringByExpandingTildeInPath("~/Documents/"), NSHomeDirectory() + "/Documents");
    EXPECT_EQ(stringByExpandingTildeInPath("/a/~"), "/a/~");
    EXPECT_EQ(stringByExpandingTildeInPath("~other/x"), "~other/x");
}

TEST(URLTests, FileURLs)
{
    auto url = NSURL::fileURLWithPath("/var/mobile/My Movie.mov");
    EXPECT_TRUE(url->isFileURL());
    // The space is percent-encoded in the URL text only; path() and lastPathComponent() give it
    // back decoded.
    EXPECT_EQ(url->absoluteString(), "file:///var/mobile/My%20Movie.mov");
    EXPECT_EQ(url->path(), "/var/mobile/My Movie.mov");
    EXPECT_EQ(url->lastPathComponent(), "My Movie.mov");
    EXPECT_EQ(url->pathExtension(), "mov");

    // A parent folder ends in a slash as a URL but not as a path, so the two accessors differ by
    // that slash.
    auto folder = url->URLByDeletingLastPathComponent();
    EXPECT_EQ(folder->absoluteString(), "file:///var/mobile/");
    EXPECT_EQ(folder->path(), "/var/mobile");
    EXPECT_EQ(folder->URLByAppendingPathComponent("video")->URLByAppendingPathExtension("mp4")->absoluteString(),
        "file:///var/mobile/video.mp4");
    // Going up from root stays at root.
    EXPECT_EQ(NSURL::fileURLWithPath("/")->URLByDeletingLastPathComponent()->absoluteString(), "file:///");
    // The second argument marks the path as a folder, which adds the closing slash without "/a/b"
    // having to exist.
    EXPECT_EQ(NSURL::fileURLWithPath("/a/b", true)->absoluteString(), "file:///a/b/");
    // A URL built from a path and one parsed from text are equal by value, although they are
    // separate objects.
    EXPECT_TRUE(url->isEqual(NSURL::URLWithString("file:///var/mobile/My%20Movie.mov").get()));
    EXPECT_EQ(NSURL::URLWithString("file:///var/mobile/My%20Movie.mov")->path(), "/var/mobile/My Movie.mov");
}

TEST(URLTests, OtherSchemes)
{
    // There is no slash after the colon, so everything behind it is the resource specifier: path()
    // is empty and "path=About" is not taken for a path.
    auto prefs = NSURL::URLWithString("prefs:root=General&path=About");
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->scheme(), "prefs");
    EXPECT_EQ(prefs->resourceSpecifier(), "root=General&path=About");
    EXPECT_FALSE(prefs->isFileURL());
    EXPECT_EQ(prefs->path(), "");
    EXPECT_FALSE(prefs->URLByAppendingPathComponent("x")); // not hierarchical

    // A scheme with nothing after its colon is still a valid URL.
    auto settings = NSURL::URLWithString("app-settings:");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->scheme(), "app-settings");
    EXPECT_EQ(settings->absoluteString(), "app-settings:");

    // The "?" and "#" separators belong to neither the path, the query nor the fragment.
    auto web = NSURL::URLWithString("https://example.com/a/b.html?q=1#top");
    ASSERT_TRUE(web);
    EXPECT_EQ(web->host(), "example.com");
    EXPECT_EQ(web->path(), "/a/b.html");
    EXPECT_EQ(web->query(), "q=1");
    EXPECT_EQ(web->fragment(), "top");

    // Refused are texts without a scheme, a scheme that starts with a digit, a space before or
    // after the colon, and angle brackets.
    for (const char* bad : { "", "no scheme", "://x", "1abc:x", "has space:x", "a:b c", "x:<y>" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(NSURL::URLWithString(bad));
    }
}

// 8-4-4-4-12 upper-case hexadecimal digits, version 4, RFC 4122 variant.
bool isCanonicalVersion4(const std::string& text)
{
    // Checked first, because the fixed indexes used below, up to 23, need all 36 characters.
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        // Compares both ways at once: it fails when a hyphen is missing from its place and also
        // when one stands where a digit belongs.
        if (hyphen != (text[i] == '-'))
            return false;
        // The cast is needed because std::isdigit is undefined for negative char values.
        // Lower-case digits fail here.
        if (!hyphen && !std::isdigit(static_cast<unsigned char>(text[i])) && !(text[i] >= 'A' && text[i] <= 'F'))
            return false;
    }
    // Index 14 opens the third group and holds the version. Index 19 opens the fourth, where the
    // variant's top bits 10 leave just 8, 9, A or B.
    return text[14] == '4' && std::string_view("89AB").find(text[19]) != std::string_view::npos;
}

TEST(UUIDTests, CanonicalRandomVersion4)
{
    // A set drops duplicates, so 64 entries after 64 insertions mean that no identifier came
    // twice.
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        std::string text = NSUUID::UUID()->UUIDString();
        EXPECT_TRUE(isCanonicalVersion4(text)) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 64u);

    // Lower-case input is accepted, but the text form is upper case again.
    auto parsed = NSUUID::UUIDWithString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->UUIDString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    // Besides the empty text, these lack the hyphens, end in a non-hexadecimal G, or have an
    // underscore in place of the last hyphen.
    for (const char* bad : { "", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5G", "E621E1F8-C36C-495A-93FC_0C247A3E6E5F" })
        EXPECT_FALSE(NSUUID::UUIDWithString(bad)) << bad;
}

} // namespace
