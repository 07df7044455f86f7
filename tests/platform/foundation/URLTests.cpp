#include <filesystem>

#include <gtest/gtest.h>

#include "platform/foundation/URL.h"

namespace url_tests {
namespace {

using ns::URL;
using std::nullopt;
using std::optional;
using std::string;

TEST(URL, PartsOfValidReferences) {
    struct Case {
        string text;
        optional<string> scheme, host;
        optional<int> port;
        string path;
        optional<string> query, fragment;
    };
    const Case cases[] = {
        {"http://feeds.example.com:8080/xml/articles/?a=1&b=%20#top", "http", "feeds.example.com", 8080,
         "/xml/articles", "a=1&b=%20", "top"},
        {"http://example.com", "http", "example.com", nullopt, "", nullopt, nullopt},
        {"http://example.com/", "http", "example.com", nullopt, "/", nullopt, nullopt},
        {"http://example.com/?", "http", "example.com", nullopt, "/", "", nullopt},
        {"https://[::1]:443/x", "https", "::1", 443, "/x", nullopt, nullopt},
        {"x-command://share", "x-command", "share", nullopt, "", nullopt, nullopt},
        {"x-bottombox://link~2", "x-bottombox", "link~2", nullopt, "", nullopt, nullopt},
        {"mailto:fans@example.com", "mailto", nullopt, nullopt, "fans@example.com", nullopt, nullopt},
        {"tel:_popup:0612;Call%20us", "tel", nullopt, nullopt, "_popup:0612;Call us", nullopt, nullopt},
        {"kplhttp://img.example.com/a%20b.jpg", "kplhttp", "img.example.com", nullopt, "/a b.jpg", nullopt, nullopt},
        {"articles/?id=3", nullopt, nullopt, nullopt, "articles", "id=3", nullopt},
        {"//cdn.example.com/p", nullopt, "cdn.example.com", nullopt, "/p", nullopt, nullopt},
        {"http://a/%FF", "http", "a", nullopt, "/%FF", nullopt, nullopt},  // escapes that are no UTF-8 stay
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto url = URL::withString(c.text);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->absoluteString(), c.text);
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->port(), c.port);
        EXPECT_EQ(url->path(), c.path);
        EXPECT_EQ(url->query(), c.query);
        EXPECT_EQ(url->fragment(), c.fragment);
    }
    const auto withUser = URL::withString("ftp://user:secret@files.example.com/");
    ASSERT_TRUE(withUser);
    EXPECT_EQ(withUser->user(), "user");
    EXPECT_EQ(withUser->password(), "secret");
    EXPECT_EQ(withUser->host(), "files.example.com");
}

TEST(URL, TextsThatAreNoURLGiveNil) {
    const string texts[] = {"", " http://a/", "http://a/ ", "http://a/b c", "http://a/caf\xc3\xa9", "http://a/b%zz",
                              "http://a/b%", "http://a/b%4", "http://a/#x#y", "http://a/x[1]", "http://a/?q=[x]",
                              "http://a/{x}", "http://a/b|c", "http://a/\"q\"", "http://a/<b>", "http://a/b\\c", "http://a/b^c",
                              "http://a/`b`", "http://a/\tb", "http://a:port/", "http://a:70000/", "http://[::1/",
                              string("http://a/\0b", 11)};
    for (const string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(URL::withString(text));
    }
}

TEST(URL, AcceptsAbsoluteAddressesByTheirWholeSyntax) {
    // Addresses close to the common "scheme://host/path" shape, on either side of what the RFC 3986
    // reader accepts: a port needs a digit; a host that begins like an IPv4 address still reads.
    const std::pair<string, bool> cases[] = {
        {"http://img.feeds.example.net/thumbs/m/40300.jpg", true},
        {"http://a.b-c.d:8080/p/q;r=s,t/@u:v?w=x&y=z/?#f/?g", true},
        {"svn+ssh.1-x://host", true},
        {"http://host?q", true},
        {"http://host#f", true},
        {"http://h/a%41%2f", true},
        {"http://127.0.0.1:80/x", true},
        {"http://1.2.3.example.net/", true},
        {"http://a_b.example.net/", true},
        {"http://~a!$&'()*+,;=/", true},
        {"http://user@host/", true},
        {"http:///path", true},
        {"http://host:/x", false},
        {"http://host:8a/x", false},
        {"http://1.2.3.4x/", true},
        {"http://1.2.3.4.5/", true},
        {"http://1.2.3.4-a/", true},
        {"1http://host/", false},
        {"http://ho st/", false},
        {"http://host/a#b#c", false},
        {"http://host/a]", false},
    };
    for (const auto& [text, valid] : cases) {
        SCOPED_TRACE(text);
        const auto url = URL::withString(text);
        EXPECT_EQ(url.has_value(), valid);
        if (url) {
            EXPECT_EQ(url->absoluteString(), text);
        }
    }
}

TEST(URL, ResolvesReferencesAsRFC3986) {
    const auto base = URL::withString("http://a/b/c/d;p?q");
    ASSERT_TRUE(base);
    struct Case { string reference, resolved; };
    const Case cases[] = {
        {"g:h", "g:h"}, {"g", "http://a/b/c/g"}, {"./g", "http://a/b/c/g"}, {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"}, {"//g", "http://g"}, {"?y", "http://a/b/c/d;p?y"}, {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"}, {"g#s", "http://a/b/c/g#s"}, {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"}, {"g;x", "http://a/b/c/g;x"}, {"", "http://a/b/c/d;p?q"}, {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"}, {"..", "http://a/b/"}, {"../", "http://a/b/"}, {"../g", "http://a/b/g"},
        {"../..", "http://a/"}, {"../../", "http://a/"}, {"../../g", "http://a/g"},
        // abnormal examples
        {"../../../g", "http://a/g"}, {"../../../../g", "http://a/g"}, {"/./g", "http://a/g"},
        {"/../g", "http://a/g"}, {"g.", "http://a/b/c/g."}, {".g", "http://a/b/c/.g"}, {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"}, {"./../g", "http://a/b/g"}, {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"}, {"g/../h", "http://a/b/c/h"}, {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"}, {"g?y/./x", "http://a/b/c/g?y/./x"}, {"g#s/../x", "http://a/b/c/g#s/../x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        const auto url = URL::withStringRelativeTo(c.reference, *base);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->absoluteString(), c.resolved);
    }
}

TEST(URL, ResolvingAgainstAFeedBase) {
    const auto base = URL::withString("http://feeds.example.com/xml/");
    ASSERT_TRUE(base);
    EXPECT_EQ(URL::withStringRelativeTo("articles/?a=1", *base)->absoluteString(), "http://feeds.example.com/xml/articles/?a=1");
    EXPECT_EQ(URL::withStringRelativeTo("live/v1/", *base)->host(), "feeds.example.com");
    EXPECT_EQ(URL::withStringRelativeTo("articles", *URL::withString("http://feeds.example.com"))->absoluteString(),
              "http://feeds.example.com/articles");
    EXPECT_FALSE(URL::withStringRelativeTo("bad path", *base));
    EXPECT_FALSE(URL::withStringRelativeTo("g", *URL::withString("relative/base")));
}

TEST(URL, PathComponentsAndExtensions) {
    struct Case { string text, last, extension; };
    const Case cases[] = {
        {"http://a/b/c.tar.gz", "c.tar.gz", "gz"}, {"http://a/dir/", "dir", ""}, {"http://a/", "/", ""},
        {"http://a", "", ""}, {"http://a/.hidden", ".hidden", ""}, {"http://a/%E2%82%AC.pdf?x=1.2", "\u20ac.pdf", "pdf"},
        {"http://a/teamBigIcon_Roma.png", "teamBigIcon_Roma.png", "png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto url = URL::withString(c.text);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->lastPathComponent(), c.last);
        EXPECT_EQ(url->pathExtension(), c.extension);
    }
    struct Append { string base, component, result; };
    const Append appends[] = {
        {"http://a/b", "c d", "http://a/b/c%20d"}, {"http://a/b/", "c", "http://a/b/c"}, {"http://a", "c", "http://a/c"},
        {"http://a/b?x=1", "c", "http://a/b/c?x=1"}, {"http://a/b", "what?#", "http://a/b/what%3F%23"},
    };
    for (const auto& c : appends) {
        SCOPED_TRACE(c.base);
        EXPECT_EQ(URL::withString(c.base)->appendingPathComponent(c.component).absoluteString(), c.result);
    }
}

TEST(URL, FileURLs) {
    const URL file = URL::fileURLWithPath("/tmp/KPL Magazine #3/issue?.pdf", false);
    EXPECT_EQ(file.absoluteString(), "file:///tmp/KPL%20Magazine%20%233/issue%3F.pdf");
    EXPECT_TRUE(file.isFileURL());
    EXPECT_EQ(file.path(), "/tmp/KPL Magazine #3/issue?.pdf");
    EXPECT_EQ(file.pathExtension(), "pdf");
    EXPECT_FALSE(URL::withString("http://a/b")->isFileURL());
    EXPECT_TRUE(URL::withString("FILE:///x")->isFileURL());

    EXPECT_EQ(URL::fileURLWithPath("/var/caches", true).absoluteString(), "file:///var/caches/");
    const auto folder = std::filesystem::temp_directory_path();
    EXPECT_TRUE(URL::fileURLWithPath(folder.string()).absoluteString().ends_with("/"));
    const URL relative = URL::fileURLWithPath("some-file.txt");
    EXPECT_EQ(relative.path(), (std::filesystem::current_path() / "some-file.txt").string());
}

TEST(URL, EqualityIsByText) {
    EXPECT_EQ(*URL::withString("http://a/b"), *URL::withString("http://a/b"));
    EXPECT_FALSE(*URL::withString("http://a/b") == *URL::withString("http://A/b"));
}

}  // namespace
}  // namespace url_tests
