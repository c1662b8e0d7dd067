#include "job/browser_lane.h"

#include "res/string_table.h"
#include "tarn/platform/message_sink.h"
#include "tarn/platform/thread_runtime.h"

#include <utility>

namespace {

// How often one page starts its browser again in a run after it has gone.
constexpr int MAX_BROWSER_RESTARTS = 3;

} // namespace

BrowserLane::BrowserLane(Setup setup, const std::atomic<bool>& stop)
    : m_setup(std::move(setup)), m_stop(stop) {}

BrowserLane::~BrowserLane() {
    Finish();
}

void BrowserLane::Hand(std::string iconUrl) {
    {
        std::lock_guard lock(m_mutex);
        if (m_closed) {
            return;
        }
        // Started here rather than with the lane, so that a run without an icon starts no
        // browser and the workers' threads are all under way before the pages' ones.
        if (m_pages.empty()) {
            for (std::size_t i = 0; i < m_setup.pages; ++i) {
                m_pages.emplace_back([this] { Serve(); });
            }
        }
        m_urls.push_back(std::move(iconUrl));
    }
    m_changed.notify_one();
}

void BrowserLane::Finish() {
    std::vector<std::jthread> pages;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        pages = std::move(m_pages);
    }
    m_changed.notify_all();
    pages.clear();
    std::lock_guard lock(m_mutex);
    m_urls.clear();
}

bool BrowserLane::Take(std::string& iconUrl) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stop || m_closed || !m_urls.empty(); });
    if (m_stop || m_urls.empty()) {
        return false;
    }
    iconUrl = std::move(m_urls.front());
    m_urls.pop_front();
    return true;
}

void BrowserLane::Serve() {
    const tarn::ThreadRuntime runtime;
    if (!runtime.Succeeded()) {
        tarn::ShowMessage(LoadResString(IDS_RUNTIME_MISSING));
        return;
    }
    std::unique_ptr<IconBrowser> browser = OpenBrowser();
    int restarts = 0;
    std::string iconUrl;
    while (browser && Take(iconUrl) && Browse(browser, restarts, iconUrl)) {
    }
}

std::unique_ptr<IconBrowser> BrowserLane::OpenBrowser() {
    std::unique_ptr<IconBrowser> browser = m_setup.createBrowser();
    if (!browser) {
        m_setup.reportNoBrowser(tarn::BrowserFailure::Other);
        return nullptr;
    }
    browser->AbortWhen(m_stop);
    if (!browser->Create(false)) {
        m_setup.reportNoBrowser(browser->CreateFailure());
        return nullptr;
    }
    return browser;
}

bool BrowserLane::Browse(std::unique_ptr<IconBrowser>& browser, int& restarts,
                         const std::string& iconUrl) {
    if (!browser->Navigate(iconUrl)) {
        // The browser has gone; a new page starts another one.
        bool restarted = false;
        if (restarts < MAX_BROWSER_RESTARTS) {
            ++restarts;
            restarted = browser->Create(false) && browser->Navigate(iconUrl);
        }
        if (!restarted) {
            m_setup.reportNoBrowser(browser->CreateFailure());
            return false;
        }
    }
    browser->Wait(m_setup.waitMilliseconds);
    return !m_stop;
}
