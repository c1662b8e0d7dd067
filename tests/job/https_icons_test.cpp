/*
 * Runs one favorite per case through the whole job against four local servers: two with a
 * certificate from an authority the test makes and trusts through SSL_CERT_FILE, one with an
 * untrusted certificate and one plain HTTP. All of them are set up and started before the run.
 * Each page exercises one way of writing or resolving an icon link, and a recording fake browser
 * takes the place of the real one. Afterwards every case is checked against the log lines, the
 * browser's navigations, the files in the output folder and the IconFile key written back into its
 * shortcut.
 */
#include "job/favicon_messages.h"
#include "job_harness.h"
#include "support/scoped_env.h"
#include "tarn/profile/private_profile.h"
#include "testkit/local_certificates.h"
#include "testkit/local_http_server.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>
#include <set>

namespace {

// A fixed four-byte header followed by the request path, so each icon's body differs while every
// stored file can be checked for the same header.
std::string IconBytes(const std::string& path) {
    return std::string("\0\0\1\0", 4) + path;
}

// The head markup is captured by value because the handler outlives this call.
void ServePage(test::LocalHttpServer& server, const std::string& path, const std::string& head) {
    server.Server().Get(path, [head](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html><head>" + head + "</head>\n<body>\n</body></html>\n",
                             "text/html");
    });
}

void ServeIcon(test::LocalHttpServer& server, const std::string& path) {
    server.Server().Get(path, [](const httplib::Request& request, httplib::Response& response) {
        // Uses request.path, which carries no query string, so the ampersand case needs its own
        // handler to see the query.
        response.set_content(IconBytes(request.path), "image/x-icon");
    });
}

// Puts rel before href in double quotes; the cases that need another order or quoting write their
// link by hand.
std::string IconLink(const std::string& value) {
    return "<link rel=\"shortcut icon\" href=\"" + value + "\">";
}

// One favorite per row, run through the whole job with the real page analysis and download
// against HTTPS servers whose authority the test makes and trusts.
TEST(HttpsIcons, EachLinkIsResolvedFetchedStoredAndWrittenBackSoundly) {
    test::TempDir dir;
    const LocalCertificates certificates = MakeLocalCertificates(dir / "tls");
    const test::ScopedEnv trust("SSL_CERT_FILE", certificates.authority.string());
    test::LocalHttpServer site({certificates.certificate, certificates.key});
    test::LocalHttpServer iconSite({certificates.certificate, certificates.key});
    test::LocalHttpServer untrusted({certificates.untrustedCertificate, certificates.untrustedKey});
    test::LocalHttpServer plain;
    const auto a = [&](const std::string& path) { return site.Url(path); };
    const auto b = [&](const std::string& path) { return site.UrlOn("localhost", path); };

    ServePage(site, "/rel/page.html", IconLink("icon.ico"));
    ServePage(site, "/port/page.html", IconLink(iconSite.Url("/port.ico")));
    ServePage(site, "/proto/page.html", IconLink(b("/proto.ico").substr(6)));
    ServePage(site, "/other/page.html", IconLink(iconSite.UrlOn("localhost", "/other.ico")));
    ServePage(site, "/mixed/page.html", IconLink("/Mixed/Case.ICO"));
    ServePage(site, "/dir/sub/page.html", IconLink("img/d.ico"));
    // From /dir/sub/up.html, "../up.ico" must resolve to /dir/up.ico, which is the only path
    // served for it.
    ServePage(site, "/dir/sub/up.html", IconLink("../up.ico"));
    // The href comes before rel here, and the stylesheet link that follows must not be taken for
    // the icon.
    ServePage(site, "/first/page.html",
              "<link href=\"/first.ico\" rel=\"shortcut icon\">\n"
              "<link rel=\"stylesheet\" href=\"/style.css\">");
    ServePage(site, "/blank/page.html", "<link rel=\"shortcut icon\" href= \"/blank.ico\">");
    ServePage(site, "/single/page.html",
              "<link rel='shortcut icon' href='/single.ico' type='image/x-icon'>");
    ServePage(site, "/unquoted/page.html",
              "<link rel=\"shortcut icon\" href=/unquoted.ico type=image/x-icon>");
    // The &amp; entity must be decoded. The handler below answers 404 unless the target is exactly
    // "/amp.ico?a=1&b=2".
    ServePage(site, "/amp/page.html", IconLink("/amp.ico?a=1&amp;b=2"));
    // The base element points relative links at localhost/base/, so "b.ico" must become
    // b("/base/b.ico") and not a URL under the page's own folder.
    ServePage(site, "/based/page.html", "<base href=\"" + b("/base/") + "\">" + IconLink("b.ico"));
    ServePage(site, "/moved/page.html", IconLink("m.ico"));
    // A trusted page links an icon on the untrusted server. The case expects that the link is
    // found and written back, but the download fails and nothing is stored or navigated to.
    ServePage(site, "/rogue/page.html", IconLink(untrusted.Url("/rogue.ico")));
    // Without any link, the job is expected to guess /guess/favicon.ico. That icon is stored but
    // not written back.
    ServePage(site, "/guess/page.html", "<title>no link</title>");
    // This page itself fails TLS verification, so its case expects no icon URL at all.
    ServePage(untrusted, "/page.html", IconLink("/rogue.ico"));
    for (const std::string path :
         {"/rel/icon.ico", "/proto.ico", "/Mixed/Case.ICO", "/dir/sub/img/d.ico", "/dir/up.ico",
          "/first.ico", "/blank.ico", "/single.ico", "/unquoted.ico", "/base/b.ico", "/moved/m.ico",
          "/guess/favicon.ico"}) {
        ServeIcon(site, path);
    }
    site.Server().Get("/amp.ico", [](const httplib::Request& request, httplib::Response& response) {
        if (request.target == "/amp.ico?a=1&b=2") {
            response.set_content(IconBytes(request.path), "image/x-icon");
        } else {
            response.status = 404;
        }
    });
    site.Server().Get("/style.css", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("body { color: black }", "text/css");
    });
    ServeIcon(iconSite, "/port.ico");
    ServeIcon(iconSite, "/other.ico");
    ServeIcon(untrusted, "/rogue.ico");
    // Plain HTTP redirect to the localhost page, so "m.ico" has to resolve against the final URL
    // and not against the shortcut's URL.
    plain.Server().Get("/moved", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(b("/moved/page.html"));
    });
    // Every route is registered before any server starts.
    for (test::LocalHttpServer* server : {&site, &iconSite, &untrusted, &plain}) {
        server->Start();
    }

    struct Case {
        std::string name;
        std::string pageUrl;
        std::string logCode;
        std::string iconUrl;    // empty: none
        std::string storedFile; // empty: nothing stored
        bool writtenBack;
    };
    // The log code, icon URL, stored file name and write-back flag expected for each favorite. The
    // stored name is the host, "@", and the path with its slashes turned to dots.
    const Case cases[] = {
        {"relative", a("/rel/page.html"), "Found!!", a("/rel/icon.ico"), "127.0.0.1@rel.icon.ico",
         true},
        {"other-port", a("/port/page.html"), "Found!!", iconSite.Url("/port.ico"),
         "127.0.0.1@port.ico", true},
        {"protocol-relative", a("/proto/page.html"), "Found!!", b("/proto.ico"),
         "localhost@proto.ico", true},
        {"other-host", a("/other/page.html"), "Found!!", iconSite.UrlOn("localhost", "/other.ico"),
         "localhost@other.ico", true},
        {"mixed-case", a("/mixed/page.html"), "Found!!", a("/Mixed/Case.ICO"),
         "127.0.0.1@Mixed.Case.ICO", true},
        {"directory", a("/dir/sub/page.html"), "Found!!", a("/dir/sub/img/d.ico"),
         "127.0.0.1@dir.sub.img.d.ico", true},
        {"parent", a("/dir/sub/up.html"), "Found!!", a("/dir/up.ico"), "127.0.0.1@dir.up.ico",
         true},
        {"href-first", a("/first/page.html"), "Found!!", a("/first.ico"), "127.0.0.1@first.ico",
         true},
        {"blank", a("/blank/page.html"), "Found!!", a("/blank.ico"), "127.0.0.1@blank.ico", true},
        {"single-quoted", a("/single/page.html"), "Found!!", a("/single.ico"),
         "127.0.0.1@single.ico", true},
        {"unquoted", a("/unquoted/page.html"), "Found!!", a("/unquoted.ico"),
         "127.0.0.1@unquoted.ico", true},
        {"ampersand", a("/amp/page.html"), "Found!!", a("/amp.ico?a=1&b=2"),
         "127.0.0.1@amp.ico?a=1&b=2", true},
        {"base", a("/based/page.html"), "Found!!", b("/base/b.ico"), "localhost@base.b.ico", true},
        {"redirected", plain.Url("/moved"), "Found!!", b("/moved/m.ico"), "localhost@moved.m.ico",
         true},
        {"untrusted-page", untrusted.Url("/page.html"), "Favicon URL Not Exist", "", "", false},
        {"untrusted-icon", a("/rogue/page.html"), "Found!!", untrusted.Url("/rogue.ico"), "", true},
        {"guess", a("/guess/page.html"), "Guess", a("/guess/favicon.ico"),
         "127.0.0.1@guess.favicon.ico", false},
    };
    for (const Case& c : cases) {
        // The case name is also the shortcut's file name, which is how its IconFile is read back
        // later.
        test::WriteShortcut(dir / "Favorites" / (c.name + ".url"), c.pageUrl);
    }
    FaviconSettings settings = test::SettingsFor(dir / "Favorites");
    settings.AnalyzeHtml = 1;
    settings.SaveFaviconURL = 1;
    settings.UseOutputFolder = 1;
    settings.OutputFolder = (dir / "icons").string() + "/";
    settings.CreateLog = 1;
    // The output folder is created up front, and the final listing of it needs the folder to
    // exist.
    std::filesystem::create_directories(dir / "icons");
    test::FakeWorld browsers;
    JobServices services = RealJobServices();
    // Real page analysis and download, but a browser that only records its navigations.
    services.createBrowser = browsers.BrowserFactory();
    services.logFile = dir / "qelvari.log";

    const test::JobOutcome outcome = test::RunJob(settings, std::move(services));

    EXPECT_EQ(outcome.result, JOB_DONE);
    const std::string log = test::ReadFile(dir / "qelvari.log");
    const std::vector<std::string> navigations = browsers.Navigations();
    std::set<std::string> expectedFiles;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The opening parenthesis right after the code makes the match stop at the whole code.
        EXPECT_NE(log.find("FavURL: " + c.pageUrl + " -> " + c.logCode + "("), std::string::npos);
        if (!c.iconUrl.empty()) {
            const bool stored = !c.storedFile.empty();
            // A stored icon must be logged as a download and a failed one as not found.
            EXPECT_NE(
                log.find("IconURL: " + c.iconUrl + " -> " + (stored ? "Download(" : "NotFound(")),
                std::string::npos);
            // Each stored icon is handed to the browser exactly once, and a failed one never is.
            EXPECT_EQ(std::count(navigations.begin(), navigations.end(), c.iconUrl),
                      stored ? 1 : 0);
        }
        if (!c.storedFile.empty()) {
            expectedFiles.insert(c.storedFile);
            EXPECT_TRUE(test::ReadFile(dir / "icons" / c.storedFile).starts_with(IconBytes("")));
        }
        const std::string shortcut = (dir / "Favorites" / (c.name + ".url")).string();
        // An absent key reads as the empty default, which is what cases without write-back expect.
        EXPECT_EQ(tarn::GetPrivateProfileString("InternetShortcut", "IconFile", "", 8192, shortcut),
                  c.writtenBack ? c.iconUrl : "");
    }
    std::set<std::string> storedFiles;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "icons")) {
        storedFiles.insert(entry.path().filename().string());
    }
    // Equality of the sets also proves that no file was stored for the untrusted icon or for any
    // other case.
    EXPECT_EQ(storedFiles, expectedFiles);
}

} // namespace
