#include "job/favicon_messages.h"
#include "job_harness.h"
#include "local_certificates.h"
#include "support/local_http_server.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

int FetchesFromTheBrowser(const test::LocalHttpServer& site, const std::string& path) {
    int fetches = 0;
    for (const test::LocalHttpServer::Request& request : site.Requests()) {
        const auto agent = request.headers.find("User-Agent");
        fetches += request.target == path && agent != request.headers.end() &&
                   agent->second.find("HeadlessChrome") != std::string::npos;
    }
    return fetches;
}

// The one run with every collaborator real: favorites on disk, pages and icons on a local site
// and the headless browser, which must fetch each new icon itself so that it lands in its cache.
TEST(RealCollaborators, BrowserOfEachWorkerFetchesEveryNewIcon) {
    test::TempDir dir;
    // A browser profile of this test's own, since tests run side by side.
    test::ScopedEnv home("HOME", dir.Path().string());
    test::ScopedEnv cache("XDG_CACHE_HOME", (dir / "cache").string());
    test::LocalHttpServer site;
    for (const std::string name : {"a", "b"}) {
        const std::string icon = site.Url("/" + name + "/icon.ico");
        site.Server().Get(
            "/" + name + "/", [icon](const httplib::Request&, httplib::Response& response) {
                response.set_content("<html><head><link rel=\"shortcut icon\" href=\"" + icon +
                                         "\"></head>\n<body></body></html>\n",
                                     "text/html");
            });
        site.Server().Get("/" + name + "/icon.ico",
                          [](const httplib::Request&, httplib::Response& response) {
                              response.set_content(std::string("\0\0\1\0", 4), "image/x-icon");
                          });
        test::WriteShortcut(dir / "Favorites" / (name + ".url"), site.Url("/" + name + "/"));
    }
    site.Start();
    FaviconSettings settings = test::SettingsFor(dir / "Favorites");
    settings.AnalyzeHtml = 1;
    settings.Connect = 2;
    JobServices services = RealJobServices();
    services.logFile = dir / "qelvari.log";

    const test::JobOutcome outcome = test::RunJob(settings, std::move(services));

    EXPECT_EQ(outcome.result, JOB_DONE);
    EXPECT_EQ(outcome.found, 2);
    for (const std::string path : {"/a/icon.ico", "/b/icon.ico"}) {
        EXPECT_GE(FetchesFromTheBrowser(site, path), 1) << path;
    }
}

// Every Chromium build takes the authorities a user trusts from the NSS database in the home
// folder, which is where this test puts the one it makes.
TEST(RealCollaborators, BrowserFetchesAnHttpsIconFromATrustedAuthority) {
    test::TempDir dir;
    test::ScopedEnv home("HOME", dir.Path().string());
    test::ScopedEnv cache("XDG_CACHE_HOME", (dir / "cache").string());
    const LocalCertificates certificates = MakeLocalCertificates(dir / "tls");
    test::ScopedEnv trust("SSL_CERT_FILE", certificates.authority.string());
    const std::string database = "sql:" + (dir / ".pki" / "nssdb").string();
    std::filesystem::create_directories(dir / ".pki" / "nssdb");
    ASSERT_EQ(std::system(("certutil -d '" + database + "' -N --empty-password").c_str()), 0);
    ASSERT_EQ(std::system(("certutil -d '" + database + "' -A -t C,, -n qelvari-local -i '" +
                           certificates.authority.string() + "'")
                              .c_str()),
              0);
    test::LocalHttpServer site({certificates.certificate, certificates.key});
    site.Server().Get("/page.html", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html><head><link rel=\"shortcut icon\" href=\"/secure.ico\">"
                             "</head>\n<body></body></html>\n",
                             "text/html");
    });
    site.Server().Get("/secure.ico", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string("\0\0\1\0", 4), "image/x-icon");
    });
    site.Start();
    test::WriteShortcut(dir / "Favorites" / "secure.url", site.Url("/page.html"));
    FaviconSettings settings = test::SettingsFor(dir / "Favorites");
    settings.AnalyzeHtml = 1;
    JobServices services = RealJobServices();
    services.logFile = dir / "qelvari.log";

    const test::JobOutcome outcome = test::RunJob(settings, std::move(services));

    EXPECT_EQ(outcome.found, 1);
    EXPECT_GE(FetchesFromTheBrowser(site, "/secure.ico"), 1);
}

} // namespace
