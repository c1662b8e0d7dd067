/*
 * Times icon navigations one after another through one page of the browser, and picks a rounded
 * nearest-rank percentile from such timings; both benchmarks call these.
 */
#include "navigation_timing.h"

#include "tarn/browser/internet_explorer.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace {

constexpr std::uint32_t WAIT_LIMIT_MS = 30000;

} // namespace

std::vector<double> NavigationSeconds(const std::vector<std::string>& urls) {
    tarn::NInternetExplorer browser(false);
    if (!browser.Create(false)) {
        throw std::runtime_error("no page can be opened");
    }
    std::vector<double> seconds;
    for (const std::string& url : urls) {
        // The clock starts after Create, so opening the page is left out of each time.
        const auto start = std::chrono::steady_clock::now();
        if (!browser.Navigate(url) || !browser.Wait(WAIT_LIMIT_MS)) {
            throw std::runtime_error("an icon navigation did not complete: " + url);
        }
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return seconds;
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    // Rounds to the nearest rank: five values at 0.95 give 0.95*4+0.5 = 4.3, so index 4, the
    // largest.
    const auto index =
        static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}
