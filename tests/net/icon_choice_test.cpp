#include "net/find_favicon_url.h"
#include "testkit/local_http_server.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string Page(const std::string& head) {
    return "<html><head><title>t</title>\n" + head + "\n</head>\n<body>\n</body></html>\n";
}

std::string Link(const std::string& rel, const std::string& href, const std::string& more = "") {
    return "<link rel=\"" + rel + "\" href=\"" + href + "\"" + more + ">\n";
}

// What the analysis of one page offers, best first: its code and URL, then its fallbacks.
// "SITE" stands for the page's site, "OTHER" for the same server under another name.
struct Case {
    std::string name;
    std::string path;
    std::string head;
    std::vector<IconCandidate> expected;
};

TEST(IconChoice, DeclaredIconsAreTriedInTheOrderABrowserPicksThemThenTheGuesses) {
    const IconCandidate guess{"SITE/c/favicon.ico", ICON_URL_GUESSED};
    const IconCandidate root{"SITE/favicon.ico", ICON_URL_GUESSED};
    const auto found = [](const std::string& path) {
        return IconCandidate{"SITE" + path, ICON_URL_FOUND};
    };
    const std::string sized =
        Link("icon", "/16.png", " sizes=\"16x16\"") + Link("icon", "/any.svg", " sizes=\"any\"") +
        Link("icon", "/192.png", " sizes=\"192x192\"") +
        Link("icon", "/48.png", " sizes=\"48x48\"") + Link("icon", "/plain.png") +
        Link("icon", "/32.png", " sizes=\"32x32\"");
    const Case cases[] = {
        {"only rel icon", "/c/icon.html", Link("icon", "/i.png"), {found("/i.png"), guess, root}},
        {"rel in capitals", "/c/caps.html", Link("ICON", "/i.png"), {found("/i.png"), guess, root}},
        {"icon shortcut",
         "/c/swapped.html",
         Link("icon shortcut", "/i.ico"),
         {found("/i.ico"), guess, root}},
        {"sizes: smallest of at least 32, then the largest below, unsized, any",
         "/c/sized.html",
         sized,
         {found("/32.png"), found("/48.png"), found("/192.png"), found("/16.png"),
          found("/plain.png"), found("/any.svg"), guess, root}},
        {"several sizes in one link, and only small ones",
         "/c/small.html",
         Link("icon", "/16.png", " sizes=\"16x16\"") + Link("icon", "/24.png", " sizes=\"24x24\"") +
             Link("icon", "/multi.ico", " sizes=\"16x16 64x64\""),
         {found("/multi.ico"), found("/24.png"), found("/16.png"), guess, root}},
        {"unsized: an .ico first, ties in page order",
         "/c/unsized.html",
         Link("icon", "/a.png") + Link("icon", "/b.ico") +
             Link("icon", "/c.png", " type=\"image/x-icon\""),
         {found("/b.ico"), found("/c.png"), found("/a.png"), guess, root}},
        {"only touch icons: the largest not above 192, then the smallest above",
         "/c/touch.html",
         Link("apple-touch-icon", "/512.png", " sizes=\"512x512\"") +
             Link("apple-touch-icon", "/57.png", " sizes=\"57x57\"") +
             Link("apple-touch-icon-precomposed", "/180.png", " sizes=\"180x180\"") +
             Link("apple-touch-icon", "/1024.png", " sizes=\"1024x1024\"") +
             Link("apple-touch-icon", "/unsized.png"),
         {found("/180.png"), found("/57.png"), found("/unsized.png"), found("/512.png"),
          found("/1024.png"), guess, root}},
        {"a shortcut icon wins over better icon links",
         "/c/shortcut.html",
         Link("icon", "/32.png", " sizes=\"32x32\"") + Link("shortcut icon", "/legacy.ico") +
             Link("apple-touch-icon", "/touch.png"),
         {found("/legacy.ico"), found("/32.png"), found("/touch.png"), guess, root}},
        {"icon links before touch icons, scalable pictures last",
         "/c/mixed.html",
         Link("icon", "/logo.svg", " type=\"image/svg+xml\"") +
             Link("apple-touch-icon", "/touch.png") + Link("icon", "/16.png", " sizes=\"16x16\"") +
             Link("mask-icon", "/mask.svg") + Link("stylesheet", "/s.css"),
         {found("/16.png"), found("/touch.png"), found("/logo.svg"), guess, root}},
        {"only a scalable picture",
         "/c/svg.html",
         Link("icon", "/logo.svg", " type=\"image/svg+xml\""),
         {found("/logo.svg"), guess, root}},
        {"base on another host",
         "/c/based.html",
         "<base href=\"OTHER/static/\">\n" + Link("icon", "/favicon.ico"),
         {{"OTHER/favicon.ico", ICON_URL_FOUND}, guess, root}},
        {"deep page without links",
         "/home/a/b/21920/",
         "",
         {{"SITE/home/a/b/21920/favicon.ico", ICON_URL_GUESSED}, root}},
        {"page at the root: one guess", "/top.html", "", {root}},
        {"a declared icon that is the guess is tried once",
         "/c/same.html",
         Link("icon", "favicon.ico") + Link("apple-touch-icon", "/t.png"),
         {{"SITE/c/favicon.ico", ICON_URL_FOUND}, found("/t.png"), root}},
        {"links without a usable value are left out",
         "/c/empty.html",
         Link("shortcut icon", "") + Link("icon", "data:image/png;base64,AAAA") +
             Link("icon", "/ok.png"),
         {found("/ok.png"), guess, root}},
    };
    test::LocalHttpServer server;
    const std::string other = server.UrlOn("localhost", "");
    for (const Case& c : cases) {
        std::string head = c.head;
        if (const std::size_t at = head.find("OTHER"); at != std::string::npos) {
            head.replace(at, 5, other);
        }
        server.Server().Get(c.path, [head](const httplib::Request&, httplib::Response& res) {
            res.set_content(Page(head), "text/html");
        });
    }
    server.Start();
    const auto expand = [&](std::string url) {
        if (url.starts_with("SITE")) {
            url.replace(0, 4, server.Url(""));
        } else if (url.starts_with("OTHER")) {
            url.replace(0, 5, other);
        }
        return url;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string iconUrl;
        std::vector<IconCandidate> fallbacks;
        const int code = FindFaviconUrl(server.Url(c.path), iconUrl, nullptr, &fallbacks);
        std::vector<IconCandidate> offered{{iconUrl, code}};
        offered.insert(offered.end(), fallbacks.begin(), fallbacks.end());
        std::vector<IconCandidate> expected;
        for (const IconCandidate& candidate : c.expected) {
            expected.push_back({expand(candidate.url), candidate.code});
        }
        EXPECT_EQ(offered, expected);
    }
}

} // namespace
