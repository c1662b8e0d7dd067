// Measures the invisible browser against a server on 127.0.0.1: how long the browser takes to
// start, how long one icon navigation takes, how many navigations it sustains with several pages
// at once and at what CPU cost, and how much memory (PSS) the browser's process tree holds with a
// number of pages. Its profile lives in a temporary folder.
//
//   qelvari-browser-benchmark [navigations]

#include "process_stats.h"
#include "support/local_http_server.h"
#include "support/temp_dir.h"
#include "tarn/browser_lease.h"
#include "tarn/browser_page.h"
#include "tarn/internet_explorer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr int STARTS = 5;
constexpr std::uint32_t WAIT_LIMIT_MS = 30000;
constexpr int PAGE_COUNTS[] = {4, 16};
constexpr int THROUGHPUT_PAGES[] = {1, 4, 16};

// Serves /iconN.ico, an icon-sized body.
void ServeIcons(test::LocalHttpServer& server) {
    server.Server().Get(R"(/icon(\d+)\.ico)",
                        [](const httplib::Request&, httplib::Response& response) {
                            response.set_header("Cache-Control", "max-age=86400");
                            response.set_content(std::string(1150, '\x7f'), "image/x-icon");
                        });
    server.Start();
}

std::string IconUrl(const test::LocalHttpServer& server, int number) {
    return server.Url("/icon" + std::to_string(number) + ".ico");
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index =
        static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

void Report(const char* what, const std::vector<double>& seconds) {
    std::printf("%-34s median %.3f s  p95 %.3f s  max %.3f s  (%zu runs)\n", what,
                Percentile(seconds, 0.5), Percentile(seconds, 0.95),
                *std::max_element(seconds.begin(), seconds.end()), seconds.size());
}

void MeasureStart() {
    std::vector<double> toFirstReply;
    std::vector<double> toPage;
    for (int run = 0; run < STARTS; ++run) {
        auto start = Clock::now();
        {
            const std::optional<tarn::BrowserLease> lease = tarn::BrowserLease::Acquire();
            if (!lease) {
                throw std::runtime_error("the browser does not start");
            }
            toFirstReply.push_back(Seconds(Clock::now() - start).count());
        }
        start = Clock::now();
        tarn::NInternetExplorer browser(false);
        if (!browser.Create(false)) {
            throw std::runtime_error("no page can be opened");
        }
        toPage.push_back(Seconds(Clock::now() - start).count());
    }
    std::printf("start-up (first run on an empty profile): %.3f s to first reply\n",
                toFirstReply.front());
    Report("start-up, spawn to first reply", toFirstReply);
    Report("start-up, spawn to open page", toPage);
}

// Through Navigate and Wait, whose 100 ms polls round the time up.
void MeasureNavigation(const test::LocalHttpServer& server, int navigations) {
    tarn::NInternetExplorer browser(false);
    if (!browser.Create(false)) {
        throw std::runtime_error("no page can be opened");
    }
    std::vector<double> seconds;
    for (int number = 0; number < navigations; ++number) {
        const auto start = Clock::now();
        if (!browser.Navigate(IconUrl(server, number)) || !browser.Wait(WAIT_LIMIT_MS)) {
            throw std::runtime_error("an icon navigation did not complete");
        }
        seconds.push_back(Seconds(Clock::now() - start).count());
    }
    Report("one icon navigation, Navigate+Wait", seconds);
}

// The browser's own time: the page polled every millisecond.
void MeasureBrowserNavigation(const test::LocalHttpServer& server, int navigations) {
    std::optional<tarn::BrowserLease> lease = tarn::BrowserLease::Acquire();
    std::unique_ptr<tarn::BrowserPage> page =
        lease ? tarn::BrowserPage::Open(std::move(*lease)) : nullptr;
    if (!page) {
        throw std::runtime_error("no page can be opened");
    }
    std::vector<double> seconds;
    for (int number = 0; number < navigations; ++number) {
        const auto start = Clock::now();
        const auto deadline = start + std::chrono::milliseconds(WAIT_LIMIT_MS);
        if (!page->Navigate(IconUrl(server, navigations + number))) {
            throw std::runtime_error("a navigation was refused");
        }
        while (page->ReadyState(std::chrono::seconds(2)) != tarn::READYSTATE_COMPLETE) {
            if (Clock::now() > deadline) {
                throw std::runtime_error("an icon navigation did not complete");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        seconds.push_back(Seconds(Clock::now() - start).count());
    }
    Report("one icon navigation, browser only", seconds);
}

// Pages in one browser, as the workers of a run open them.
std::vector<std::unique_ptr<tarn::NInternetExplorer>> OpenPages(int count) {
    std::vector<std::unique_ptr<tarn::NInternetExplorer>> pages;
    for (int page = 0; page < count; ++page) {
        if (!pages.emplace_back(std::make_unique<tarn::NInternetExplorer>(false))->Create(false)) {
            throw std::runtime_error("no page can be opened");
        }
    }
    return pages;
}

// The renderers work on for a while after a page opens or loads.
void SettleRenderers() {
    std::this_thread::sleep_for(std::chrono::seconds(2));
}

double BrowserCpuSeconds() {
    double seconds = 0;
    for (const ProcessStat& process : ChildGroup(::getpid())) {
        seconds += process.cpuSeconds;
    }
    return seconds;
}

// What one browser sustains: pages navigating at the same time, each from one thread, as the
// workers do. The icons come without delay, so the figures are the browser's own.
void MeasureThroughput(const test::LocalHttpServer& server, int navigations) {
    int firstIcon = 2000;
    for (const int pages : THROUGHPUT_PAGES) {
        const std::vector<std::unique_ptr<tarn::NInternetExplorer>> browsers = OpenPages(pages);
        SettleRenderers();
        std::atomic<int> next{0};
        std::atomic<bool> failed{false};
        const double cpuBefore = BrowserCpuSeconds();
        const auto start = Clock::now();
        {
            std::vector<std::jthread> threads;
            for (auto& browser : browsers) {
                threads.emplace_back([&, page = browser.get()] {
                    for (int number = next++; number < navigations; number = next++) {
                        if (!page->Navigate(IconUrl(server, firstIcon + number)) ||
                            !page->Wait(WAIT_LIMIT_MS)) {
                            failed = true;
                        }
                    }
                });
            }
        }
        const double wall = Seconds(Clock::now() - start).count();
        const double cpu = BrowserCpuSeconds() - cpuBefore;
        if (failed) {
            throw std::runtime_error("an icon navigation did not complete");
        }
        std::printf("%2d %s at once: %5.1f navigations/s, browser CPU %.0f ms per navigation\n",
                    pages, pages == 1 ? "page " : "pages", navigations / wall,
                    cpu * 1000 / navigations);
        firstIcon += navigations;
    }
}

void MeasureMemory(const test::LocalHttpServer& server) {
    for (const int pages : PAGE_COUNTS) {
        const std::vector<std::unique_ptr<tarn::NInternetExplorer>> browsers = OpenPages(pages);
        int number = 1000;
        for (const auto& browser : browsers) {
            if (!browser->Navigate(IconUrl(server, number++)) || !browser->Wait(WAIT_LIMIT_MS)) {
                throw std::runtime_error("a page did not load");
            }
        }
        SettleRenderers();
        const std::vector<ProcessStat> browser = ChildGroup(::getpid());
        std::printf("PSS of the browser tree with %2d pages: %.0f MiB in %zu processes\n", pages,
                    PssMiB(browser), browser.size());
    }
}

} // namespace

int main(int argc, char** argv) {
    try {
        const int navigations = argc > 1 ? std::max(2, std::atoi(argv[1])) : 100;
        const test::TempDir cacheHome;
        ::setenv("XDG_CACHE_HOME", cacheHome.Path().c_str(), 1);
        test::LocalHttpServer server;
        ServeIcons(server);
        MeasureStart();
        MeasureNavigation(server, navigations);
        MeasureBrowserNavigation(server, navigations);
        MeasureThroughput(server, 2 * navigations);
        MeasureMemory(server);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qelvari-browser-benchmark: %s\n", error.what());
        return 1;
    }
}
