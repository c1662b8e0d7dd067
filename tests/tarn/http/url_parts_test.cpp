/*
 * Checks ParseUrl, which splits text into UrlParts: a lower-cased scheme, the host as written, a
 * port taken from the URL or from the scheme, the request object, and the url as sent on the wire.
 * One test walks a table of accepted URLs and compares every field; the other passes text that
 * must give no parts.
 */
#include "tarn/http/url_parts.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseUrl, SplitsHostPortAndObjectAsTheRequestUsesThem) {
    struct Case {
        std::string url;
        std::string scheme;
        std::string host;
        std::uint16_t port;
        std::string object;
        std::string wire;
    };
    // Each row traces one rule: the scheme is lowered but the host keeps its case, an empty path
    // becomes "/", a fragment is dropped, dot segments collapse (/a/../b/./c.ico gives /b/c.ico),
    // a blank becomes %20, high bytes are percent-encoded while ASCII bytes beside them stay, and
    // the default ports follow the scheme (80, 443, 21).
    const Case cases[] = {
        {"http://HOST/dir/page.html?x=1", "http", "HOST", 80, "/dir/page.html?x=1",
         "http://HOST/dir/page.html?x=1"},
        {"HTTP://host:81", "http", "host", 81, "/", "http://host:81/"},
        {"http://host/f.ico#part", "http", "host", 80, "/f.ico", "http://host/f.ico"},
        {"http://host/a/../b/./c.ico", "http", "host", 80, "/b/c.ico", "http://host/b/c.ico"},
        {"http://host/my icon.ico", "http", "host", 80, "/my%20icon.ico",
         "http://host/my%20icon.ico"},
        {"http://host/\x83\x41\x95\x5C.ico", "http", "host", 80, "/%83A%95\\.ico",
         "http://host/%83A%95\\.ico"},
        {"https://host/", "https", "host", 443, "/", "https://host/"},
        {"ftp://host/f.ico", "ftp", "host", 21, "/f.ico", "ftp://host/f.ico"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const std::optional<tarn::UrlParts> parts = tarn::ParseUrl(c.url);
        ASSERT_TRUE(parts);
        EXPECT_EQ(parts->scheme, c.scheme);
        // IsHttpOrHttps is checked against the scheme, so ftp parses but reports false.
        EXPECT_EQ(parts->IsHttpOrHttps(), c.scheme.starts_with("http"));
        EXPECT_EQ(parts->host, c.host);
        EXPECT_EQ(parts->port, c.port);
        EXPECT_EQ(parts->object, c.object);
        EXPECT_EQ(parts->url, c.wire);
    }
}

TEST(ParseUrl, RefusesTextThatIsNoUrl) {
    using namespace std::string_literals;
    // The last entry holds an embedded NUL; the s literal keeps it, where a plain char pointer
    // would end at the NUL.
    for (const std::string& text : {""s, "not a url"s, "http://"s, "http://ho st/"s,
                                    "www.example.com/"s, "http://host/a\0b"s}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(tarn::ParseUrl(text));
    }
}

} // namespace
