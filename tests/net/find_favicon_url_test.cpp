#include "net/find_favicon_url.h"
#include "net/page_head.h"
#include "support/bare_port.h"
#include "support/short_http_timeouts.h"
#include "tarn/text/code_page.h"
#include "testkit/local_http_server.h"

#include <gtest/gtest.h>
#include <string>

namespace {

constexpr const char* UNCHANGED = "unchanged";

const std::string NO_LINK =
    "<html><head><title>No icon</title></head>\n<body>\n<p>text</p>\n</body></html>\n";

std::string PageWithLink(const std::string& value) {
    return "<html><head>\n<link rel=\"shortcut icon\" href=\"" + value +
           "\">\n</head>\n<body>\n</body></html>\n";
}

// An absolute icon URL of the length.
std::string IconUrlOfLength(std::size_t length) {
    const std::string start = "http://other.example/";
    return start + std::string(length - start.size(), 'a');
}

// Each character followed by a zero byte, behind a byte order mark.
std::string Utf16(const std::string& ascii) {
    std::string wide = "\xFF\xFE";
    for (const char c : ascii) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

class FindFaviconUrlTest : public ::testing::Test {
protected:
    void Serve(const std::string& pattern, const std::string& body, int status = 200) {
        m_server.Server().Get(pattern,
                              [body, status](const httplib::Request&, httplib::Response& res) {
                                  res.status = status;
                                  res.set_content(body, "text/html");
                              });
    }

    // The page URL's own start, port included.
    std::string Site() const { return m_server.Url(""); }

    struct Found {
        int code;
        std::string iconUrl;
    };

    static Found Find(const std::string& pageUrl) {
        Found found{ICON_URL_NONE, UNCHANGED};
        found.code = FindFaviconUrl(pageUrl, found.iconUrl);
        return found;
    }

    test::LocalHttpServer m_server;
};

TEST_F(FindFaviconUrlTest, FindsTheLinkOrGuessesAsThePageSays) {
    struct Case {
        std::string page; // after the site
        std::string body;
        int status;
        int code;
        std::string iconUrl; // "SITE" stands for the page's site with its port
    };
    // A marker cut in two by the 4094-byte piece limit, followed by a link on a later line.
    const std::string splitMarker = "<html><head>" + std::string(4094 - 12 - 3, ' ') + "<BO" +
                                    "DY>\n<link rel=\"shortcut icon\" href=\"/split.ico\">\n";
    const Case cases[] = {
        // The guess keeps the page's own directory, scheme and port.
        {"/dir/page.html?x=1", NO_LINK, 200, ICON_URL_GUESSED, "SITE/dir/favicon.ico"},
        {"/", NO_LINK, 200, ICON_URL_GUESSED, "SITE/favicon.ico"},
        {"", NO_LINK, 200, ICON_URL_GUESSED, "SITE/favicon.ico"},
        {"/a/", NO_LINK, 200, ICON_URL_GUESSED, "SITE/a/favicon.ico"},
        // A link is resolved against the page's URL, port included.
        {"/p1.html", PageWithLink("/images/fav.ico"), 200, ICON_URL_FOUND, "SITE/images/fav.ico"},
        {"/dir/p.html", PageWithLink("img/fav.ico"), 200, ICON_URL_FOUND, "SITE/dir/img/fav.ico"},
        {"/dir/sub/up.html", PageWithLink("../up.ico"), 200, ICON_URL_FOUND, "SITE/dir/up.ico"},
        {"/p2.html", PageWithLink("http://other.example/f.ico"), 200, ICON_URL_FOUND,
         "http://other.example/f.ico"},
        {"/https-value.html", PageWithLink("https://other.example/f.ico"), 200, ICON_URL_FOUND,
         "https://other.example/f.ico"},
        {"/protocol-relative.html", PageWithLink("//other.example/f.ico"), 200, ICON_URL_FOUND,
         "http://other.example/f.ico"},
        {"/png.html", PageWithLink("/favicon.png"), 200, ICON_URL_FOUND, "SITE/favicon.png"},
        {"/based.html",
         "<head><base href=\"/assets/\"><link rel=\"shortcut icon\" href=\"f.ico\"><body>\n", 200,
         ICON_URL_FOUND, "SITE/assets/f.ico"},
        // A value that names nothing fetchable, or nothing at all, gives the guess.
        {"/data.html", PageWithLink("data:image/png;base64,AAAA"), 200, ICON_URL_GUESSED,
         "SITE/favicon.ico"},
        {"/empty-value.html", PageWithLink(""), 200, ICON_URL_GUESSED, "SITE/favicon.ico"},
        {"/no-href.html", "<link rel=\"shortcut icon\">\n<body>\n", 200, ICON_URL_GUESSED,
         "SITE/favicon.ico"},
        // A link longer than a shortcut's value can be read back is no link: recorded, it would
        // come back cut.
        {"/longest.html", PageWithLink(IconUrlOfLength(8191)), 200, ICON_URL_FOUND,
         IconUrlOfLength(8191)},
        {"/too-long.html", PageWithLink(IconUrlOfLength(8192)), 200, ICON_URL_GUESSED,
         "SITE/favicon.ico"},
        {"/megabytes.html", PageWithLink(IconUrlOfLength(3 << 20)), 200, ICON_URL_GUESSED,
         "SITE/favicon.ico"},
        // How the link is written: the value is that of the link's own href, in its own case.
        {"/capitals.html", "<LINK REL=\"SHORTCUT ICON\" HREF=\"/Fav.ICO\">\n<BODY>\n", 200,
         ICON_URL_FOUND, "SITE/Fav.ICO"},
        {"/href-first.html",
         "<link href=\"/first.ico\" rel=\"shortcut icon\">\n<link rel=\"stylesheet\" "
         "href=\"/style.css\">\n<body>\n",
         200, ICON_URL_FOUND, "SITE/first.ico"},
        {"/rel-icon.html", "<link rel=\"icon\" href=\"/icon.png\">\n<body>\n", 200, ICON_URL_FOUND,
         "SITE/icon.png"},
        {"/blank.html", "<link rel=\"shortcut icon\" href= \"/f.ico\">\n<body>\n", 200,
         ICON_URL_FOUND, "SITE/f.ico"},
        {"/single.html",
         "<link rel=\"shortcut icon\" href='/f.ico' type=\"x\">\n<meta name=\"x\">\n", 200,
         ICON_URL_FOUND, "SITE/f.ico"},
        {"/unquoted.html", "<link rel=\"shortcut icon\" href=/f.ico type=x>\n<meta name=\"x\">\n",
         200, ICON_URL_FOUND, "SITE/f.ico"},
        {"/entity.html", PageWithLink("/f.ico?a=1&amp;b=&#50;"), 200, ICON_URL_FOUND,
         "SITE/f.ico?a=1&b=2"},
        {"/no-quote-after.html", "<link rel=shortcut icon href=/f.ico>\n<body>\n", 200,
         ICON_URL_GUESSED, "SITE/favicon.ico"},
        {"/ends-at-equals.html", "<link rel=\"shortcut icon\" href=", 200, ICON_URL_GUESSED,
         "SITE/favicon.ico"},
        {"/blanks.html", "<link rel=\"shortcut icon\" href=\" \t/spaced.ico \t\">\n", 200,
         ICON_URL_FOUND, "SITE/spaced.ico"},
        // Where reading stops.
        {"/after-body.html",
         "<html><head></head><body>\n<link rel=\"shortcut icon\" href=\"/late.ico\">\n", 200,
         ICON_URL_GUESSED, "SITE/favicon.ico"},
        {"/on-body-line.html",
         "<html><head></head><body><link rel=\"shortcut icon\" href=\"/same.ico\">\n", 200,
         ICON_URL_FOUND, "SITE/same.ico"},
        {"/split-marker.html", splitMarker, 200, ICON_URL_FOUND, "SITE/split.ico"},
        // The text after a zero byte in a piece is lost, so the tag runs on into the next line.
        {"/zero.html",
         "<link rel=\"shortcut icon\" " + std::string(1, '\0') +
             "href=\"/hidden.ico\">\n<link rel=\"x\" href=\"/visible.ico\">\n",
         200, ICON_URL_FOUND, "SITE/visible.ico"},
        {"/empty.html", "", 200, ICON_URL_GUESSED, "SITE/favicon.ico"},
        {"/wide.html", Utf16(PageWithLink("/wide.ico")), 200, ICON_URL_GUESSED, "SITE/favicon.ico"},
        // Error pages are analysed like any other.
        {"/missing.html", PageWithLink("/from-404.ico"), 404, ICON_URL_FOUND, "SITE/from-404.ico"},
        {"/missing-plain.html", NO_LINK, 404, ICON_URL_GUESSED, "SITE/favicon.ico"},
        // A "/" in the fragment is not a directory of the page.
        {"/app/#/home", NO_LINK, 200, ICON_URL_GUESSED, "SITE/app/favicon.ico"},
    };
    for (const Case& c : cases) {
        const std::string path = c.page.substr(0, c.page.find_first_of("?#"));
        Serve(path.empty() ? "/" : path, c.body, c.status);
    }
    m_server.Server().Get("/moved.html", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/target.html");
    });
    Serve("/target.html", PageWithLink("/moved.ico"));
    m_server.Start();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const Found found = Find(Site() + c.page);
        EXPECT_EQ(found.code, c.code);
        std::string expected = c.iconUrl;
        if (expected.starts_with("SITE")) {
            expected.replace(0, 4, Site());
        }
        EXPECT_EQ(found.iconUrl, expected);
    }
    const Found moved = Find(Site() + "/moved.html");
    EXPECT_EQ(moved.code, ICON_URL_FOUND);
    EXPECT_EQ(moved.iconUrl, Site() + "/moved.ico");

    for (const auto& request : m_server.Requests()) {
        ASSERT_EQ(request.headers.count("User-Agent"), 1u);
        EXPECT_EQ(request.headers.find("User-Agent")->second, "Qelvari V1.0");
    }
}

TEST_F(FindFaviconUrlTest, OtherSchemesGiveNothingWithoutConnecting) {
    const test::ShortHttpTimeouts timeouts;
    test::BarePort port(test::BarePort::Mode::Silent);
    const std::string pages[] = {"ftp" + port.Url("/").substr(4), "not a url", "",
                                 "mailto:someone@example.com"};
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        const Found found = Find(page);
        EXPECT_EQ(found.code, ICON_URL_NONE);
        EXPECT_EQ(found.iconUrl, UNCHANGED);
    }
    EXPECT_FALSE(port.TakeConnection());
}

TEST_F(FindFaviconUrlTest, FailedFetchGivesNothingEvenFromASilentServer) {
    const test::ShortHttpTimeouts timeouts;
    const test::BarePort refusing(test::BarePort::Mode::Refusing);
    const test::BarePort silent(test::BarePort::Mode::Silent);
    for (const std::string& page : {refusing.Url("/"), silent.Url("/")}) {
        SCOPED_TRACE(page);
        const Found found = Find(page);
        EXPECT_EQ(found.code, ICON_URL_NONE);
        EXPECT_EQ(found.iconUrl, UNCHANGED);
    }
}

TEST_F(FindFaviconUrlTest, EndlessPageIsReadOnlyUpToTheCap) {
    struct Case {
        std::string path;
        std::string firstLine;
        std::string filler;
        int code;
        std::string iconUrl;
    };
    std::string filler;
    for (int i = 0; i < 500; ++i) {
        filler += "<p>filler</p>\n";
    }
    const Case cases[] = {
        {"/endless", "<link rel=\"shortcut icon\" href=\"/early.ico\">\n", filler, ICON_URL_FOUND,
         "SITE/early.ico"},
        {"/endless-wide", Utf16("<html>\n"), Utf16(filler), ICON_URL_GUESSED, "SITE/favicon.ico"},
    };
    for (const Case& c : cases) {
        m_server.Server().Get(c.path, [c](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(
                "text/html", [c](std::size_t offset, httplib::DataSink& sink) {
                    const std::string& text = offset == 0 ? c.firstLine : c.filler;
                    return sink.write(text.data(), text.size());
                });
        });
    }
    m_server.Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Found found = Find(Site() + c.path);
        EXPECT_EQ(found.code, c.code);
        EXPECT_EQ(found.iconUrl, Site() + c.iconUrl.substr(4));
    }
}

TEST_F(FindFaviconUrlTest, DoubleByteTrailBytesNeitherMatchNorChangeCase) {
    struct Case {
        tarn::CodePage codePage;
        std::string katakanaA;  // its Shift-JIS trail byte is "A"
        std::string hyo;        // its Shift-JIS trail byte is "\"
        std::string katakanaDo; // its Shift-JIS trail byte is "h"
    };
    const Case cases[] = {
        {tarn::CodePage::Cp932, "\x83\x41", "\x95\x5C", "\x83\x68"},
        {tarn::CodePage::Utf8, "ア", "表", "ド"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // A byte-wise search would take the "h" of the katakana DO for the start of "href".
        Serve("/page" + std::to_string(i),
              "<html><head><title>" + c.katakanaA + c.hyo + "</title>\n" +
                  "<link rel=\"shortcut icon\" title=\"" + c.katakanaDo + "ref=x\" href=\"/" +
                  c.katakanaA + c.hyo + "/" + c.katakanaA + ".ico\">\n</head><body>\n");
    }
    m_server.Start();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        const tarn::ScopedCodePage codePage(c.codePage);
        const Found found = Find(Site() + "/page" + std::to_string(i));
        EXPECT_EQ(found.code, ICON_URL_FOUND);
        EXPECT_EQ(found.iconUrl, Site() + "/" + c.katakanaA + c.hyo + "/" + c.katakanaA + ".ico");
    }
}

TEST_F(FindFaviconUrlTest, BytesOfOtherEncodingsHideNoMarkupInUtf8Text) {
    const tarn::ScopedCodePage utf8(tarn::CodePage::Utf8);
    struct Case {
        std::string page;
        std::string body;
        int code;
        std::string iconUrl; // after the site
    };
    // Latin-1 "é" (0xE9) and the Shift-JIS "日本" (0x93 0xFA 0x96 0x7B) and "ア" (0x83 0x41) each
    // look like the start of a longer UTF-8 sequence or stray inside one.
    const Case cases[] = {
        // Before the body start tag: the link written after it must stay unseen.
        {"/latin1-marker.html",
         "<title>Caf\xE9</title></head>\xE9<body>\n<link rel=\"shortcut icon\" "
         "href=\"/late.ico\">\n",
         ICON_URL_GUESSED, "/favicon.ico"},
        {"/sjis-marker.html",
         "<title>\x93\xFA\x96\x7B</title></head>\xE8<body>\n"
         "<link rel=\"shortcut icon\" href=\"/late.ico\">\n",
         ICON_URL_GUESSED, "/favicon.ico"},
        // Inside the link's value: the value ends at its own quote, bytes kept as they are.
        {"/latin1-value.html",
         "<link rel=\"shortcut icon\" href=\"/caf\xE9\"><link rel=\"stylesheet\" "
         "href=\"/s.css\">\n",
         ICON_URL_FOUND, "/caf\xE9"},
        {"/sjis-value.html",
         "<link rel=\"shortcut icon\" href=\"/\x83\x41\xE8\"><link rel=\"stylesheet\" "
         "href=\"/s.css\">\n",
         ICON_URL_FOUND, "/\x83\x41\xE8"},
    };
    for (const Case& c : cases) {
        Serve(c.page, c.body);
    }
    m_server.Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const Found found = Find(Site() + c.page);
        EXPECT_EQ(found.code, c.code);
        EXPECT_EQ(found.iconUrl, Site() + c.iconUrl);
    }
}

} // namespace
