#include "job/favicon_messages.h"
#include "job_harness.h"
#include "support/local_http_server.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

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
        int fromBrowser = 0;
        for (const test::LocalHttpServer::Request& request : site.Requests()) {
            const auto agent = request.headers.find("User-Agent");
            fromBrowser += request.target == path && agent != request.headers.end() &&
                           agent->second.find("HeadlessChrome") != std::string::npos;
        }
        EXPECT_GE(fromBrowser, 1) << path;
    }
}

} // namespace
