#pragma once

#include "tarn/browser/browser_failure.h"
#include "tarn/platform/thread_runtime.h"
#include "tarn/thread/tick_clock.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tarn {

class BrowserPage;

// An invisible browser that fetches URLs into its own cache: one page of the program's shared
// headless browser. Each object is used only on the thread that created it.
class NInternetExplorer {
public:
    // With initializeRuntime set, the object initialises the thread's browser runtime itself
    // (and shows a message when that fails); otherwise the thread has done so already.
    explicit NInternetExplorer(bool initializeRuntime, TickClock& clock = SystemTickClock());
    virtual ~NInternetExplorer();
    NInternetExplorer(const NInternetExplorer&) = delete;
    NInternetExplorer& operator=(const NInternetExplorer&) = delete;

    // Releases the page held and opens a new one; false when no browser can be found or started
    // or the page cannot be opened. The browser is headless, so visible changes nothing.
    [[nodiscard]] bool Create(bool visible);

    // Why the last Create failed.
    BrowserFailure CreateFailure() const { return m_createFailure; }

    // From now on a wait ends, the loading stopped, soon after the flag is raised. The flag
    // outlives the object.
    void AbortWhen(const std::atomic<bool>& flag) { m_abort = &flag; }

    // Starts loading the URL and returns at once; true when the browser accepted it.
    [[nodiscard]] bool Navigate(const std::string& url);

    // Polls every 100 ms until the page is complete (true) or more than the limit has passed or
    // the abort flag is raised (the loading is stopped; false). A limit of 0 waits without end,
    // unless the browser has gone.
    bool Wait(std::uint32_t limitMilliseconds);

private:
    std::optional<ThreadRuntime> m_ownedRuntime;
    TickClock& m_clock;
    std::unique_ptr<BrowserPage> m_pBrowser;
    BrowserFailure m_createFailure = BrowserFailure::None;
    const std::atomic<bool>* m_abort = nullptr;
};

} // namespace tarn
