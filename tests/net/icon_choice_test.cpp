/*
 * Checks which icon URLs FindFaviconUrl offers for a page, and in what order. Each case's head is
 * served as a page by one local HTTP server. The function's chosen URL and code are then joined
 * with its fallbacks into one list. That list is compared with the case's expected list after the
 * SITE and OTHER placeholders are expanded to real addresses. Every route is registered in a first
 * loop, the server started, and all cases checked in a second loop. A second test serves a head of
 * twenty thousand links and expects a short list whose best entries come from the page's end.
 */
#include "net/find_favicon_url.h"
#include "testkit/local_http_server.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

// Lets gtest print an IconCandidate in a failed EXPECT_EQ as its URL followed by its code in
// parentheses.
void PrintTo(const IconCandidate& candidate, std::ostream* out) {
    *out << candidate.url << " (" << candidate.code << ")";
}

namespace {

// Wraps head markup in a minimal document with a title and an empty body; every served page has
// this form.
std::string Page(const std::string& head) {
    return "<html><head><title>t</title>\n" + head + "\n</head>\n<body>\n</body></html>\n";
}

// The more text is appended verbatim after href, so it must begin with a space: Link("icon",
// "/i.png", " sizes=\"16x16\"") yields <link rel="icon" href="/i.png" sizes="16x16">.
std::string Link(const std::string& rel, const std::string& href, const std::string& more = "") {
    return "<link rel=\"" + rel + "\" href=\"" + href + "\"" + more + ">\n";
}

// What the analysis of one page offers, best first: its code and URL, then its fallbacks.
// "SITE" stands for the page's site, "OTHER" for the same server under another name.
struct Case {
    std::string name;
    std::string path;
    std::string head;
    // The whole offered list: the first entry is the chosen URL with its code, then the fallbacks
    // in order.
    std::vector<IconCandidate> expected;
};

TEST(IconChoice, DeclaredIconsAreTriedInTheOrderABrowserPicksThemThenTheGuesses) {
    // Every case page lives under /c, so the guess in the page's own folder is SITE/c/favicon.ico;
    // the root guess is always expected last.
    const IconCandidate guess{"SITE/c/favicon.ico", ICON_URL_GUESSED};
    const IconCandidate root{"SITE/favicon.ico", ICON_URL_GUESSED};
    const auto found = [](const std::string& path) {
        return IconCandidate{"SITE" + path, ICON_URL_FOUND};
    };
    // Icon links in scrambled size order with any and unsized entries mixed in; from these alone
    // the sized case expects /32.png then /48.png.
    const std::string sized =
        Link("icon", "/16.png", " sizes=\"16x16\"") + Link("icon", "/any.svg", " sizes=\"any\"") +
        Link("icon", "/192.png", " sizes=\"192x192\"") +
        Link("icon", "/48.png", " sizes=\"48x48\"") + Link("icon", "/plain.png") +
        Link("icon", "/32.png", " sizes=\"32x32\"");
    // Both touch icons are above 192, so on their own the smaller one, /512.png, is expected.
    const std::string touch = Link("apple-touch-icon", "/512.png", " sizes=\"512x512\"") +
                              Link("apple-touch-icon", "/1024.png", " sizes=\"1024x1024\"");
    // Across all expectations the ranking is the first shortcut icon, then icon links by size,
    // then a touch icon, then SVG, then the folder and root guesses. At the root both guesses
    // coincide, so one is left. A declared URL equal to the guess keeps the FOUND code and
    // replaces that guess.
    const Case cases[] = {
        {"only rel icon", "/c/icon.html", Link("icon", "/i.png"), {found("/i.png"), guess, root}},
        {"rel in capitals", "/c/caps.html", Link("ICON", "/i.png"), {found("/i.png"), guess, root}},
        {"icon shortcut",
         "/c/swapped.html",
         Link("icon shortcut", "/i.ico"),
         {found("/i.ico"), guess, root}},
        {"sizes: the two smallest of at least 32",
         "/c/sized.html",
         sized,
         {found("/32.png"), found("/48.png"), guess, root}},
        {"sizes: then the largest below 32",
         "/c/below.html",
         Link("icon", "/16.png", " sizes=\"16x16\"") + Link("icon", "/any.png", " sizes=\"any\"") +
             Link("icon", "/24.png", " sizes=\"24x24\"") + Link("icon", "/plain.png"),
         {found("/24.png"), found("/16.png"), guess, root}},
        {"sizes: then unsized, then any",
         "/c/unsized-any.html",
         Link("icon", "/any.png", " sizes=\"any\"") + Link("icon", "/plain.png"),
         {found("/plain.png"), found("/any.png"), guess, root}},
        {"several sizes in one link",
         "/c/small.html",
         Link("icon", "/16.png", " sizes=\"16x16\"") + Link("icon", "/24.png", " sizes=\"24x24\"") +
             Link("icon", "/multi.ico", " sizes=\"16x16 64x64\""),
         {found("/multi.ico"), found("/24.png"), guess, root}},
        {"unsized: an .ico first, ties in page order",
         "/c/unsized.html",
         Link("icon", "/a.png") + Link("icon", "/b.ico") +
             Link("icon", "/c.png", " type=\"image/x-icon\""),
         {found("/b.ico"), found("/c.png"), guess, root}},
        {"only touch icons: the largest not above 192",
         "/c/touch.html",
         touch + Link("apple-touch-icon", "/57.png", " sizes=\"57x57\"") +
             Link("apple-touch-icon-precomposed", "/180.png", " sizes=\"180x180\"") +
             Link("apple-touch-icon", "/unsized.png"),
         {found("/180.png"), guess, root}},
        {"only touch icons: one without sizes counts as a small one",
         "/c/touch-unsized.html",
         touch + Link("apple-touch-icon", "/unsized.png"),
         {found("/unsized.png"), guess, root}},
        {"only touch icons: else the smallest above 192",
         "/c/touch-large.html",
         touch,
         {found("/512.png"), guess, root}},
        {"the first shortcut icon, two icon links and one touch icon are kept",
         "/c/many.html",
         sized + Link("shortcut icon", "/first.ico") + Link("shortcut icon", "/second.ico") +
             touch + Link("apple-touch-icon", "/180.png", " sizes=\"180x180\""),
         {found("/first.ico"), found("/32.png"), found("/48.png"), found("/180.png"), guess, root}},
        {"an icon linked twice takes one place",
         "/c/twice.html",
         Link("icon", "/32.png", " sizes=\"32x32\"") + Link("icon", "/32.png", " sizes=\"48x48\"") +
             Link("icon", "/16.png", " sizes=\"16x16\""),
         {found("/32.png"), found("/16.png"), guess, root}},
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
    // OTHER is this same server reached under the name localhost, so a base href pointing there
    // yields a different host in the found URL.
    test::LocalHttpServer server;
    const std::string other = server.UrlOn("localhost", "");
    for (const Case& c : cases) {
        std::string head = c.head;
        // Only the first OTHER in a head is replaced, and 5 is its length; the base case is the
        // only one that uses it.
        if (const std::size_t at = head.find("OTHER"); at != std::string::npos) {
            head.replace(at, 5, other);
        }
        // The handler captures head by value because the loop's copy is gone before any request
        // arrives.
        server.Server().Get(c.path, [head](const httplib::Request&, httplib::Response& res) {
            res.set_content(Page(head), "text/html");
        });
    }
    server.Start();
    // Turns a placeholder into a real URL. SITE (4 characters) becomes the server's base URL and
    // OTHER (5) the localhost form; any other URL passes unchanged.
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
        // The returned code pairs with iconUrl as the first offered entry; fallbacks receives the
        // remaining candidates in order.
        const int code = FindFaviconUrl(server.Url(c.path), iconUrl, nullptr, &fallbacks);
        std::vector<IconCandidate> offered{{iconUrl, code}};
        offered.insert(offered.end(), fallbacks.begin(), fallbacks.end());
        std::vector<IconCandidate> expected;
        for (const IconCandidate& candidate : c.expected) {
            expected.push_back({expand(candidate.url), candidate.code});
        }
        // Whole lists are compared, so order, count and codes all matter; an extra or repeated
        // fallback fails the case.
        EXPECT_EQ(offered, expected);
    }
}

} // namespace

// Every declared icon used to be offered: a page of thousands of links held a worker for
// thousands of downloads. The best ones stand last, where a cut in page order would miss them.
TEST(IconChoice, KeepsAFewDeclaredIconsOfAHugePage) {
    std::string head;
    // The links cycle through four kinds by i % 4, so shortcut icons fall on i = 2, 6, 10 and so
    // on, making /s2.ico the first one.
    for (std::size_t i = 0; i < 20000; ++i) {
        const std::string n = std::to_string(i);
        const std::string links[] = {
            Link("icon", "/i" + n + ".png", " sizes=\"16x16\""),
            Link("apple-touch-icon", "/t" + n + ".png", " sizes=\"57x57\""),
            Link("shortcut icon", "/s" + n + ".ico"), Link("icon", "/u" + n + ".png")};
        head += links[i % std::size(links)];
    }
    // The best icon links and touch icon come after all the filler, so the expectation holds only
    // if the whole page is ranked.
    head += Link("icon", "/48.png", " sizes=\"48x48\"") +
            Link("icon", "/32.png", " sizes=\"32x32\"") +
            Link("apple-touch-icon", "/180.png", " sizes=\"180x180\"");
    test::LocalHttpServer server;
    // head is captured by reference; it is declared before the server, so it outlives the handler.
    server.Server().Get("/huge.html", [&head](const httplib::Request&, httplib::Response& res) {
        res.set_content(Page(head), "text/html");
    });
    server.Start();

    std::string iconUrl;
    std::vector<IconCandidate> fallbacks;
    const int code = FindFaviconUrl(server.Url("/huge.html"), iconUrl, nullptr, &fallbacks);

    std::vector<IconCandidate> offered{{iconUrl, code}};
    offered.insert(offered.end(), fallbacks.begin(), fallbacks.end());
    // Expected are the first shortcut icon, the two smallest icon links of at least 32, and the
    // best touch icon not above 192. The page sits at the root, so there is a single guess, and
    // none of the 16x16, 57x57 or unsized filler remains.
    const std::vector<IconCandidate> expected = {{server.Url("/s2.ico"), ICON_URL_FOUND},
                                                 {server.Url("/32.png"), ICON_URL_FOUND},
                                                 {server.Url("/48.png"), ICON_URL_FOUND},
                                                 {server.Url("/180.png"), ICON_URL_FOUND},
                                                 {server.Url("/favicon.ico"), ICON_URL_GUESSED}};
    EXPECT_EQ(offered, expected);
}
