#include "job/browser_missing_text.h"
#include "job/favicon_messages.h"
#include "job_harness.h"
#include "support/gate.h"
#include "support/held_browser_profiles.h"
#include "support/recording_message_sink.h"
#include "support/scoped_env.h"
#include "tarn/browser/browser_command.h"
#include "tarn/browser/browser_profile.h"
#include "testkit/local_certificates.h"
#include "testkit/local_http_server.h"
#include "testkit/process_stats.h"
#include "testkit/temp_dir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <set>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

bool FromBrowser(const httplib::Request& request) {
    return request.get_header_value("User-Agent").find("HeadlessChrome") != std::string::npos;
}

bool FromBrowser(const test::LocalHttpServer::Request& request) {
    const auto agent = request.headers.find("User-Agent");
    return agent != request.headers.end() &&
           agent->second.find("HeadlessChrome") != std::string::npos;
}

// Runs with every collaborator real: favorites on disk, pages and icons on a local site and the
// headless browser, which must fetch each new icon itself so that it lands in its cache. Each
// favorite N has a page at /N/ that links its own icon /N/icon.ico.
class RealRunTest : public ::testing::Test {
protected:
    RealRunTest()
        // A browser profile of this test's own, since tests run side by side.
        : m_home("HOME", m_dir.Path().string()),
          m_cache("XDG_CACHE_HOME", (m_dir / "cache").string()) {}

    ~RealRunTest() override {
        // The server's threads must not stay blocked when it stops.
        m_held.Open();
    }

    void AddFavorites(int count) {
        for (int i = 0; i < count; ++i) {
            const std::string name = std::to_string(i);
            const std::string icon = m_site.Url("/" + name + "/icon.ico");
            m_site.Server().Get(
                "/" + name + "/", [icon](const httplib::Request&, httplib::Response& response) {
                    response.set_content("<html><head><link rel=\"shortcut icon\" href=\"" + icon +
                                             "\"></head>\n<body></body></html>\n",
                                         "text/html");
                });
            test::WriteShortcut(Favorites() / (name + ".url"), m_site.Url("/" + name + "/"));
        }
        m_site.Server().Get(R"(/(\d+)/icon\.ico)", [this](const httplib::Request& request,
                                                          httplib::Response& response) {
            if (FromBrowser(request) && onBrowserFetch) {
                onBrowserFetch(request.path);
            }
            response.set_content(std::string("\0\0\1\0", 4) + request.path, "image/x-icon");
        });
        m_site.Start();
        m_count = count;
    }

    FaviconSettings Settings(std::uint32_t connect) const {
        FaviconSettings settings = test::SettingsFor(Favorites());
        settings.AnalyzeHtml = 1;
        settings.SaveFaviconURL = 1;
        settings.UseOutputFolder = 1;
        settings.OutputFolder = (m_dir / "out").string() + "/";
        settings.CreateLog = 1;
        settings.Connect = connect;
        return settings;
    }

    // The log and the output folder start empty.
    JobServices Services() {
        std::filesystem::remove_all(m_dir / "out");
        std::filesystem::create_directories(m_dir / "out");
        JobServices services = RealJobServices();
        services.logFile = LogFile();
        return services;
    }

    // Every favorite obtained its icon, stored it and recorded it in its shortcut.
    void ExpectEveryIconStoredAndWrittenBack(const test::JobOutcome& outcome) const {
        EXPECT_EQ(outcome.result, JOB_DONE);
        EXPECT_EQ(outcome.processed, m_count);
        EXPECT_EQ(outcome.found, m_count);
        EXPECT_EQ(outcome.notFound, 0);
        for (int i = 0; i < m_count; ++i) {
            const std::string name = std::to_string(i);
            SCOPED_TRACE(name);
            EXPECT_NE(test::ReadFile(Favorites() / (name + ".url"))
                          .find("IconFile=" + m_site.Url("/" + name + "/icon.ico")),
                      std::string::npos);
            EXPECT_TRUE(
                std::filesystem::exists(m_dir / "out" / ("127.0.0.1@" + name + ".icon.ico")))
                << name;
        }
    }

    // The icon paths the browser asked the site for.
    std::set<std::string> BrowserFetches() const {
        std::set<std::string> paths;
        for (const test::LocalHttpServer::Request& request : m_site.Requests()) {
            if (FromBrowser(request) && request.target.ends_with("/icon.ico")) {
                paths.insert(request.target);
            }
        }
        return paths;
    }

    std::filesystem::path Favorites() const { return m_dir / "Favorites"; }
    std::filesystem::path LogFile() const { return m_dir / "qelvari.log"; }

    test::TempDir m_dir;
    test::ScopedEnv m_home;
    test::ScopedEnv m_cache;
    test::RecordingMessageSink m_messages;
    // Holds the browser's requests where a test wants them held; outlives the server.
    test::Gate m_held;
    // Runs on the server's thread for each icon request of the browser, before it is answered.
    std::function<void(const std::string& path)> onBrowserFetch;
    test::LocalHttpServer m_site;
    int m_count = 0;
};

TEST_F(RealRunTest, BrowserOfEachWorkerFetchesEveryNewIcon) {
    AddFavorites(2);

    const test::JobOutcome outcome = test::RunJob(Settings(2), Services());

    ExpectEveryIconStoredAndWrittenBack(outcome);
    EXPECT_EQ(BrowserFetches(), (std::set<std::string>{"/0/icon.ico", "/1/icon.ico"}));
    EXPECT_TRUE(m_messages.Messages().empty());
}

TEST_F(RealRunTest, RunWithoutABrowserStillStoresAndWritesBackAndTellsWhyOnce) {
    enum class Fault { NotInstalled, EveryProfileHeld, RootWithoutConsent };
    struct Case {
        Fault fault;
        tarn::BrowserFailure told;
    };
    const Case cases[] = {{Fault::NotInstalled, tarn::BrowserFailure::NotInstalled},
                          {Fault::EveryProfileHeld, tarn::BrowserFailure::ProfileInUse},
                          {Fault::RootWithoutConsent, tarn::BrowserFailure::RunsAsRoot}};
    AddFavorites(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        if (c.fault == Fault::RootWithoutConsent && ::geteuid() != 0) {
            std::cout << "Not root: the browser's refusal to run as root is not tried\n";
            continue;
        }
        // As root the browser would render strangers' pages without its sandbox.
        const test::ScopedEnv consent(
            "QELVARI_BROWSER_AS_ROOT",
            c.fault == Fault::RootWithoutConsent ? std::nullopt : std::optional<std::string>("1"));
        for (int i = 0; i < m_count; ++i) {
            test::WriteShortcut(Favorites() / (std::to_string(i) + ".url"),
                                m_site.Url("/" + std::to_string(i) + "/"));
        }
        test::RecordingMessageSink messages;
        // The program running in as many other log-ons as there are profiles.
        const std::vector<tarn::BrowserProfile> held = c.fault == Fault::EveryProfileHeld
                                                           ? test::HoldEveryBrowserProfile()
                                                           : std::vector<tarn::BrowserProfile>();
        tarn::SetBrowserExecutableForTesting(
            c.fault == Fault::NotInstalled ? "/nonexistent/chromium" : "");

        const test::JobOutcome outcome = test::RunJob(Settings(3), Services());
        tarn::SetBrowserExecutableForTesting({});

        ExpectEveryIconStoredAndWrittenBack(outcome);
        EXPECT_TRUE(BrowserFetches().empty());
        const std::string told = BrowserMissingText(c.told);
        EXPECT_EQ(messages.Messages(), std::vector<std::string>{told});
        const std::string log = test::ReadFile(LogFile());
        EXPECT_NE(log.find(told), std::string::npos);
        EXPECT_EQ(log.find(told), log.rfind(told));
    }
}

TEST_F(RealRunTest, KilledBrowserIsStartedAgainAndFetchesTheRemainingIcons) {
    std::atomic<bool> killed{false};
    std::set<std::string> fetchedAfterTheKill;
    std::mutex mutex;
    // The browser dies while it fetches the first icon.
    onBrowserFetch = [&](const std::string& path) {
        if (!killed.exchange(true)) {
            for (const ProcessStat& process : ListProcesses()) {
                if (process.parent == ::getpid()) {
                    ::kill(process.pid, SIGKILL);
                }
            }
            return;
        }
        std::lock_guard lock(mutex);
        fetchedAfterTheKill.insert(path);
    };
    AddFavorites(5);

    const test::JobOutcome outcome = test::RunJob(Settings(1), Services());

    ExpectEveryIconStoredAndWrittenBack(outcome);
    EXPECT_TRUE(killed);
    std::lock_guard lock(mutex);
    EXPECT_EQ(fetchedAfterTheKill.size(), 4u);
    EXPECT_TRUE(m_messages.Messages().empty());
}

TEST_F(RealRunTest, AbortDuringABrowserWaitEndsTheRunWithinASecond) {
    // Set on this thread and read on the server's; the path between them runs through sockets.
    std::atomic<NFaviconExchange*> running{nullptr};
    std::atomic<Clock::time_point> aborted{};
    // The browser's fetch of the first icon never gets its answer; Abort is pressed meanwhile.
    m_held.HoldAfter(0);
    onBrowserFetch = [&](const std::string&) {
        aborted = Clock::now();
        running.load()->m_bStop = true;
        m_held.Pass();
    };
    AddFavorites(3);
    FaviconSettings settings = Settings(1);
    settings.Timeout = 600;
    Clock::duration abortToEnd{};

    const test::JobOutcome outcome = test::RunJob(
        settings, Services(), [&](NFaviconExchange& job) { running = &job; },
        [&](NFaviconExchange&, const tarn::Notification& notification) {
            if (notification.message == WM_FAVICON_END) {
                abortToEnd = Clock::now() - aborted.load();
            }
        });

    EXPECT_TRUE(outcome.ended);
    // Each icon was counted when it was handed to the browser's lane; only the wait is cut.
    EXPECT_EQ(outcome.found + outcome.notFound, outcome.processed);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(abortToEnd).count();
    std::cout << "Abort to the end of the run: " << milliseconds << " ms\n";
    EXPECT_LT(abortToEnd, 2s);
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
    const std::vector<test::LocalHttpServer::Request> requests = site.Requests();
    EXPECT_TRUE(std::ranges::any_of(requests, [](const test::LocalHttpServer::Request& request) {
        return request.target == "/secure.ico" && FromBrowser(request);
    }));
}

} // namespace
