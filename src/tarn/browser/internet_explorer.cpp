#include "tarn/browser/internet_explorer.h"

#include "tarn/browser/devtools/browser_page.h"
#include "tarn/platform/message_sink.h"

#include <algorithm>

namespace tarn {

namespace {

constexpr std::uint32_t POLL_INTERVAL_MS = 100;
// The longest a document may take to tell its ready state before it counts as loading: it bounds
// how far a wait can overrun its limit and how late it sees an abort.
constexpr std::uint32_t READY_STATE_PATIENCE_MS = 500;

} // namespace

NInternetExplorer::NInternetExplorer(bool initializeRuntime, TickClock& clock) : m_clock(clock) {
    if (initializeRuntime) {
        m_ownedRuntime.emplace();
        if (!m_ownedRuntime->Succeeded()) {
            ShowMessage("Failed to create Internet Explorer object.", "Lumenwick");
        }
    }
}

NInternetExplorer::~NInternetExplorer() = default;

bool NInternetExplorer::Create(bool /*visible*/) {
    m_createFailure = BrowserFailure::Other;
    try {
        // The new page is opened under a lease of its own before the old page goes, so that
        // releasing the only page does not close the browser just to start it again.
        std::optional<BrowserLease> lease;
        if (!m_ownedRuntime || m_ownedRuntime->Succeeded()) {
            lease = BrowserLease::Acquire(m_createFailure);
        }
        m_pBrowser.reset();
        if (lease) {
            m_pBrowser = BrowserPage::Open(std::move(*lease));
        }
    } catch (...) {
        m_pBrowser.reset();
    }
    if (m_pBrowser) {
        m_createFailure = BrowserFailure::None;
    } else if (m_createFailure == BrowserFailure::None) {
        m_createFailure = BrowserFailure::Other;
    }
    return m_pBrowser != nullptr;
}

bool NInternetExplorer::Navigate(const std::string& url) {
    try {
        return m_pBrowser && m_pBrowser->Navigate(url);
    } catch (...) {
        return false;
    }
}

bool NInternetExplorer::Wait(std::uint32_t limitMilliseconds) {
    if (!m_pBrowser) {
        return false;
    }
    try {
        const std::uint32_t start = m_clock.GetTickCount();
        for (;;) {
            // Unsigned subtraction gives the elapsed time across a wrap of the tick count.
            const std::uint32_t elapsed = m_clock.GetTickCount() - start;
            if ((limitMilliseconds != 0 && elapsed > limitMilliseconds) ||
                (m_abort != nullptr && *m_abort)) {
                m_pBrowser->Stop();
                return false;
            }
            // One tick past the limit is what gives up; the document is not waited for longer.
            const std::uint32_t patience =
                limitMilliseconds == 0
                    ? READY_STATE_PATIENCE_MS
                    : std::min(READY_STATE_PATIENCE_MS, limitMilliseconds - elapsed + 1);
            if (m_pBrowser->ReadyState(std::chrono::milliseconds(patience)) ==
                READYSTATE_COMPLETE) {
                return true;
            }
            // A browser that has gone never completes; a wait without limit would never end.
            if (!m_pBrowser->IsConnected()) {
                return false;
            }
            // An icon is usually complete a moment after its navigation is answered; a fixed
            // sleep would cost every icon a whole poll.
            m_clock.SleepOrWake(POLL_INTERVAL_MS, [this](std::chrono::milliseconds limit) {
                m_pBrowser->AwaitProgress(limit);
            });
        }
    } catch (...) {
        return false;
    }
}

} // namespace tarn
