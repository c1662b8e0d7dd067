#include "job/favicon_messages.h"
#include "job_harness.h"
#include "support/bare_port.h"
#include "support/short_http_timeouts.h"
#include "testkit/temp_dir.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>

namespace {

// Eight favorites on a host that drops every connection attempt, each with its page and the
// site's root icon to try: the run waits for the host once, not once for each, and every
// favorite still ends as not found.
TEST(UnansweringHost, FavoritesOnADeadHostCostTheRunOneWait) {
    const test::ShortHttpTimeouts timeouts;
    const test::BarePort dropping(test::BarePort::Mode::Dropping);
    test::TempDir dir;
    constexpr int FAVORITES = 8;
    for (int i = 0; i < FAVORITES; ++i) {
        test::WriteShortcut(dir / "Favorites" / ("dead" + std::to_string(i) + ".url"),
                            dropping.Url("/page" + std::to_string(i) + ".html"));
    }
    FaviconSettings settings = test::SettingsFor(dir / "Favorites");
    settings.AnalyzeHtml = 1;
    settings.Connect = 4;
    test::FakeWorld browser;

    const auto start = std::chrono::steady_clock::now();
    const test::JobOutcome outcome =
        test::RunJob(settings, browser.RealNetworkServices(dir / "qelvari.log"));
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(outcome.result, JOB_DONE);
    EXPECT_EQ(outcome.found, 0);
    EXPECT_EQ(outcome.notFound, FAVORITES);
    // A wait per favorite, two favorites to a worker, would take four.
    EXPECT_LT(elapsed, 3 * tarn::GetHttpTimeouts().connect);
}

} // namespace
