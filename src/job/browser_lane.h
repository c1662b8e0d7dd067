#pragma once

#include "job/icon_browser.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The browser step of a run, apart from the workers: they hand each obtained icon URL over and
// go on with the next favorite, while a few pages of their own threads fetch the URLs into the
// browser's cache. One renderer serves every page, so more pages than it keeps busy only make
// each navigation slower. A page whose browser has gone is started again a few times, then the
// lane does without it.
class BrowserLane {
public:
    struct Setup {
        std::size_t pages = 0;
        std::function<std::unique_ptr<IconBrowser>()> createBrowser;
        // How long a page waits for one icon (0: no limit).
        std::uint32_t waitMilliseconds = 0;
        // Told whenever a page cannot be had.
        std::function<void(tarn::BrowserFailure)> reportNoBrowser;
    };

    // The pages start with the first URL handed over. Raising stop cuts their waits short.
    BrowserLane(Setup setup, const std::atomic<bool>& stop);
    // Finishes the lane.
    ~BrowserLane();
    BrowserLane(const BrowserLane&) = delete;
    BrowserLane& operator=(const BrowserLane&) = delete;

    void Hand(std::string iconUrl);

    // Returns once every URL handed over has been fetched, or, when the stop flag is up, as soon
    // as the pages have let go of the ones in hand, the rest dropped.
    void Finish();

private:
    void Serve();
    bool Take(std::string& iconUrl);
    std::unique_ptr<IconBrowser> OpenBrowser();
    // False when the page has gone for good or the stop flag cut the wait short.
    bool Browse(std::unique_ptr<IconBrowser>& browser, int& restarts, const std::string& iconUrl);

    Setup m_setup;
    const std::atomic<bool>& m_stop;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_urls;
    bool m_closed = false;
    // Last, so that the pages are joined before anything they use goes.
    std::vector<std::jthread> m_pages;
};
