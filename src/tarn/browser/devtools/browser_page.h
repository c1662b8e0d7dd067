#pragma once

#include "tarn/browser/devtools/browser_lease.h"
#include "tarn/browser/devtools/devtools_connection.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace tarn {

// The ready state of a browser whose document has loaded, as its automation interface reports it.
inline constexpr int READYSTATE_COMPLETE = 4;

// One page (tab) of the shared browser, navigated again and again by one thread.
class BrowserPage {
public:
    // A new page in the leased browser; nullptr when it cannot be opened.
    static std::unique_ptr<BrowserPage> Open(BrowserLease lease);

    // Closes the page; the browser goes with the last lease.
    ~BrowserPage();
    BrowserPage(const BrowserPage&) = delete;
    BrowserPage& operator=(const BrowserPage&) = delete;

    // Starts loading the URL and returns at once; false when the browser did not take the
    // command.
    [[nodiscard]] bool Navigate(const std::string& url);

    // READYSTATE_COMPLETE once the document has loaded; a lower state while it loads and once the
    // browser has gone. A document that does not answer within the patience is taken as still
    // loading.
    int ReadyState(std::chrono::milliseconds patience);

    // Blocks for at most the limit, and only until the page may have moved on: the browser
    // answers the navigation, or the page reports that it stopped loading.
    void AwaitProgress(std::chrono::milliseconds limit);

    // Stops loading; a navigation still waiting for its server ends as aborted.
    void Stop();

    bool IsConnected() const { return m_lease.Connection().IsConnected(); }

private:
    BrowserPage(BrowserLease lease, std::string targetId, std::string sessionId)
        : m_lease(std::move(lease)), m_targetId(std::move(targetId)),
          m_sessionId(std::move(sessionId)) {}

    // What the document says of itself, nullopt when it does not answer in time.
    std::optional<std::string> DocumentReadyState(std::chrono::milliseconds timeout);

    BrowserLease m_lease;
    std::string m_targetId;
    std::string m_sessionId;
    CommandTicket m_navigation;
    std::uint64_t m_loadEventsSeen = 0;
};

} // namespace tarn
