#include "job_harness.h"
#include "support/private_namespaces.h"
#include "support/scoped_env.h"
#include "testkit/local_http_server.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string ICO("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0", 14);

void ServePage(test::LocalHttpServer& site, const std::string& path, const std::string& iconUrl) {
    site.Server().Get(path, [iconUrl](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html><head><link rel=\"icon\" href=\"" + iconUrl +
                            "\"></head>\n<body></body>\n",
                        "text/html");
    });
}

// A stranger's page on a public address names an icon on the loopback, and another redirects
// there; a favorite on the loopback names the same icon. Only the last one may have it, whichever
// of them comes first: the outcome of one favorite's download is not another's. The links are
// recorded as found, and a later run that does not look at the pages again must not take the
// stranger's recorded link for the user's own.
TEST(PrivateNetwork, StrangersPagesGetNoIconFromItAndTheUsersOwnStillDo) {
    const test::ScopedEnv httpProxy("http_proxy", std::nullopt);
    const test::ScopedEnv allProxy("all_proxy", std::nullopt);
    const test::ScopedEnv allProxyUpper("ALL_PROXY", std::nullopt);
    test::JobOutcome outcome;
    test::JobOutcome laterOutcome;
    std::size_t iconRequests = 0;
    std::size_t laterIconRequests = 0;
    std::size_t intranetRequests = 0;
    std::vector<std::string> navigations;
    std::string sharedIcon;
    const std::string skipped = test::RunInPrivateNamespaces(true, [&] {
        test::AddLoopbackAddress("192.0.2.1");
        test::LocalHttpServer publicSite("192.0.2.1");
        test::LocalHttpServer privateSite;
        sharedIcon = privateSite.Url("/shared.ico");
        privateSite.Server().Get("/shared.ico",
                                 [](const httplib::Request&, httplib::Response& res) {
                                     res.set_content(ICO, "image/x-icon");
                                 });
        ServePage(privateSite, "/intranet.html", sharedIcon);
        ServePage(publicSite, "/stranger.html", sharedIcon);
        publicSite.Server().Get("/moved.html",
                                [&](const httplib::Request&, httplib::Response& res) {
                                    res.set_redirect(privateSite.Url("/intranet.html"));
                                });
        publicSite.Start();
        privateSite.Start();
        test::TempDir dir;
        test::WriteShortcut(dir / "Favorites" / "stranger.url", publicSite.Url("/stranger.html"));
        test::WriteShortcut(dir / "Favorites" / "intranet.url", privateSite.Url("/intranet.html"));
        test::WriteShortcut(dir / "Favorites" / "moved.url", publicSite.Url("/moved.html"));
        FaviconSettings settings = test::SettingsFor(dir / "Favorites");
        settings.AnalyzeHtml = 1;
        settings.SaveFaviconURL = 1;
        test::FakeWorld browser;
        const JobServices services = browser.RealNetworkServices(dir / "qelvari.log");

        outcome = test::RunJob(settings, services);

        iconRequests = privateSite.CountRequests("/shared.ico");
        intranetRequests = privateSite.CountRequests("/intranet.html");
        navigations = browser.Navigations();

        settings.AnalyzeHtml = 0;
        laterOutcome = test::RunJob(settings, services);
        laterIconRequests = privateSite.CountRequests("/shared.ico") - iconRequests;
    });
    if (!skipped.empty()) {
        GTEST_SKIP() << "A public address beside the loopback needs a private network namespace, "
                        "as root: "
                     << skipped;
    }
    EXPECT_EQ(outcome.found, 1);
    EXPECT_EQ(outcome.notFound, 2);
    EXPECT_EQ(iconRequests, 1u);
    EXPECT_EQ(intranetRequests, 1u);
    EXPECT_EQ(navigations, std::vector<std::string>{sharedIcon});
    // Only the intranet favorite's own icon is fetched again.
    EXPECT_EQ(laterOutcome.found, 1);
    EXPECT_EQ(laterIconRequests, 1u);
}

} // namespace
