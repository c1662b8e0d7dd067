#include "job/favicon_messages.h"
#include "job_harness.h"
#include "testkit/local_http_server.h"
#include "testkit/temp_dir.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Abort while a worker waits on a server that sends one byte a second, far inside every time
// limit: the page analysis or the download in flight is cut short and the run ends at once,
// saying it was stopped.
TEST(AbortDuringAnExchange, RunEndsWithinASecondCountsNothingAndSaysItWasStopped) {
    test::LocalHttpServer slow;
    slow.ServeTrickling(".*", "application/octet-stream", '\0');
    slow.Start();
    struct Case {
        std::string name;
        bool analyze;
        std::uintptr_t abortAt;
    };
    const Case cases[] = {
        {"page analysis", true, STATUS_ANALYZE_BEGIN},
        {"download", false, ITEM_DOWNLOAD_BEGIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        test::WriteShortcut(dir / "Favorites" / "slow.url", slow.Url("/page.html"),
                            slow.Url("/favicon.ico"));
        FaviconSettings settings = test::SettingsFor(dir / "Favorites");
        settings.AnalyzeHtml = c.analyze ? 1 : 0;
        settings.AnalyzeFound = 1;
        test::FakeWorld browsers;
        JobServices services = RealJobServices();
        services.createBrowser = browsers.BrowserFactory();
        services.logFile = dir / "qelvari.log";
        std::chrono::steady_clock::time_point pressed;

        const test::JobOutcome outcome =
            test::RunJob(settings, std::move(services), {},
                         [&](NFaviconExchange& job, const tarn::Notification& notification) {
                             if (notification.wParam == c.abortAt && !job.m_bStop) {
                                 // Long enough for the exchange to be under way.
                                 std::this_thread::sleep_for(std::chrono::milliseconds(300));
                                 pressed = std::chrono::steady_clock::now();
                                 job.m_bStop = true;
                             }
                         });
        const auto waited = std::chrono::steady_clock::now() - pressed;

        EXPECT_TRUE(outcome.ended);
        EXPECT_EQ(outcome.result, JOB_STOPPED);
        EXPECT_EQ(outcome.processed, 0);
        EXPECT_EQ(outcome.found + outcome.notFound, 0);
        EXPECT_TRUE(browsers.Navigations().empty());
        EXPECT_LT(waited, std::chrono::seconds(1));
        std::cout << "Abort during the " << c.name << ": the run ended "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()
                  << " ms after it\n";
    }
}

} // namespace
