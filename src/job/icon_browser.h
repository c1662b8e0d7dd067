#pragma once

#include "tarn/browser/browser_failure.h"

#include <atomic>
#include <cstdint>
#include <string>

// The invisible browser a worker makes fetch each obtained icon, so that the icon lands in the
// browser's own cache.
class IconBrowser {
public:
    virtual ~IconBrowser() = default;

    // True when the browser is usable afterwards.
    virtual bool Create(bool visible) = 0;
    // Why the last Create failed.
    virtual tarn::BrowserFailure CreateFailure() const { return tarn::BrowserFailure::Other; }
    // Starts loading the URL without waiting; false when the browser has gone.
    virtual bool Navigate(const std::string& url) = 0;
    // Waits until the page is complete, at most the limit (0: no limit), then stops it.
    virtual bool Wait(std::uint32_t limitMilliseconds) = 0;
    // From now on a wait ends soon after the flag is raised; the flag outlives the browser.
    virtual void AbortWhen(const std::atomic<bool>& /*flag*/) {}
};
