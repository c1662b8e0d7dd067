// Measures the invisible browser against the demo site spread over many loopback addresses (each
// a distinct site to the browser, as real favorites are), for each installed browser build side
// by side in one run: how long it takes to start, how long one icon navigation takes, and with 1,
// 4 and 16 pages navigating at once, how many navigations it sustains, at what CPU cost, and how
// much memory (PSS) and how many processes its tree holds. Its profiles live in a temporary
// folder.
//
//   qelvari-browser-benchmark [navigations [hosts]]

#include "navigation_timing.h"
#include "tarn/browser/browser_command.h"
#include "tarn/browser/devtools/browser_lease.h"
#include "tarn/browser/internet_explorer.h"
#include "testkit/demo_site.h"
#include "testkit/process_stats.h"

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
constexpr int THROUGHPUT_PAGES[] = {1, 4, 16};
constexpr int DEFAULT_HOSTS = 50;

struct Build {
    const char* name;
    const char* executable;
};

constexpr Build BUILDS[] = {
    {"chromium-headless-shell", "/usr/lib/chromium/chromium-headless-shell"},
    {"chromium --headless=new", "/usr/lib/chromium/chromium"},
};

struct Throughput {
    int pages = 0;
    double navigationsPerSecond = 0;
    double cpuMsPerNavigation = 0;
    double pssMiB = 0;
    std::size_t processes = 0;
};

// Icon URLs never asked for before in this run, spread over the site's addresses.
class IconUrls {
public:
    explicit IconUrls(const DemoSite& site) : m_site(site) {}

    std::vector<std::string> Next(int count) {
        std::vector<std::string> urls;
        for (int i = 0; i < count; ++i, ++m_next) {
            urls.push_back(
                m_site.HostUrl(m_next, "/icons/bench-" + std::to_string(m_next) + ".ico"));
        }
        return urls;
    }

private:
    const DemoSite& m_site;
    int m_next = 0;
};

void Report(const char* what, const std::vector<double>& seconds) {
    std::printf("  %-32s median %.3f s  p95 %.3f s  max %.3f s  (%zu runs)\n", what,
                Percentile(seconds, 0.5), Percentile(seconds, 0.95),
                *std::max_element(seconds.begin(), seconds.end()), seconds.size());
}

void MeasureStart() {
    std::vector<double> toFirstReply;
    std::vector<double> toPage;
    for (int run = 0; run < STARTS; ++run) {
        auto start = Clock::now();
        {
            tarn::BrowserFailure failure = tarn::BrowserFailure::None;
            const std::optional<tarn::BrowserLease> lease = tarn::BrowserLease::Acquire(failure);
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
    Report("start-up, spawn to first reply", toFirstReply);
    Report("start-up, spawn to open page", toPage);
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
// workers do. The icons come without delay, so the figures are the browser's own. The memory is
// taken once the pages have loaded their icons from every site.
Throughput MeasureThroughput(int pages, const std::vector<std::string>& urls) {
    const std::vector<std::unique_ptr<tarn::NInternetExplorer>> browsers = OpenPages(pages);
    SettleRenderers();
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const double cpuBefore = BrowserCpuSeconds();
    const auto start = Clock::now();
    {
        std::vector<std::jthread> threads;
        for (auto& browser : browsers) {
            threads.emplace_back([&, page = browser.get()] {
                for (std::size_t number = next++; number < urls.size(); number = next++) {
                    if (!page->Navigate(urls[number]) || !page->Wait(WAIT_LIMIT_MS)) {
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
    SettleRenderers();
    const std::vector<ProcessStat> tree = ChildGroup(::getpid());
    const auto count = static_cast<double>(urls.size());
    return {pages, count / wall, cpu * 1000 / count, PssMiB(tree), tree.size()};
}

std::vector<Throughput> MeasureBuild(const Build& build, IconUrls& icons, int navigations) {
    tarn::SetBrowserExecutableForTesting(build.executable);
    std::printf("%s\n", build.name);
    MeasureStart();
    const std::vector<double> uncontended = NavigationSeconds(icons.Next(navigations));
    Report("one icon navigation, one page", uncontended);
    std::vector<Throughput> rows;
    for (const int pages : THROUGHPUT_PAGES) {
        rows.push_back(MeasureThroughput(pages, icons.Next(2 * navigations)));
    }
    tarn::SetBrowserExecutableForTesting({});
    return rows;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const int navigations = argc > 1 ? std::max(2, std::atoi(argv[1])) : 100;
        const int hosts = argc > 2 ? std::max(1, std::atoi(argv[2])) : DEFAULT_HOSTS;
        char folder[] = "/tmp/qelvari-browser-benchmark-XXXXXX";
        if (::mkdtemp(folder) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        ::setenv("XDG_CACHE_HOME", folder, 1);
        DemoSite site({0, std::chrono::milliseconds(0), {}, hosts, {}});
        IconUrls icons(site);
        std::printf("icons over %d sites (127.0.0.1 to 127.0.0.%d)\n\n", site.Hosts(),
                    site.Hosts());

        std::vector<std::pair<const Build*, std::vector<Throughput>>> results;
        for (const Build& build : BUILDS) {
            if (!tarn::IsStartable(build.executable)) {
                std::printf("%s: not installed\n\n", build.name);
                continue;
            }
            results.emplace_back(&build, MeasureBuild(build, icons, navigations));
            std::printf("\n");
        }

        std::printf("%-24s %5s %8s %14s %9s %10s\n", "build", "pages", "nav/s", "CPU ms per nav",
                    "PSS MiB", "processes");
        for (const auto& [build, rows] : results) {
            for (const Throughput& row : rows) {
                std::printf("%-24s %5d %8.1f %14.0f %9.0f %10zu\n", build->name, row.pages,
                            row.navigationsPerSecond, row.cpuMsPerNavigation, row.pssMiB,
                            row.processes);
            }
        }
        std::filesystem::remove_all(folder);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qelvari-browser-benchmark: %s\n", error.what());
        return 1;
    }
}
