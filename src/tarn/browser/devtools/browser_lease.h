#pragma once

#include "tarn/browser/browser_profile.h"
#include "tarn/browser/devtools/devtools_connection.h"

#include <memory>
#include <optional>

namespace tarn {

// A share in the program's one browser process. The first lease starts the browser, the last
// one returned closes it, and a lease asked for after the browser has died starts a new one.
// Pages of a browser that died keep their lease on it; it only tells them the browser is gone.
class BrowserLease {
public:
    // nullopt when no browser can be found or started; failure then says why.
    static std::optional<BrowserLease> Acquire(BrowserFailure& failure);

    ~BrowserLease();
    BrowserLease(BrowserLease&& other) noexcept = default;
    BrowserLease& operator=(BrowserLease&& other) noexcept;
    BrowserLease(const BrowserLease&) = delete;
    BrowserLease& operator=(const BrowserLease&) = delete;

    DevToolsConnection& Connection() const { return *m_connection; }

private:
    explicit BrowserLease(std::shared_ptr<DevToolsConnection> connection)
        : m_connection(std::move(connection)) {}

    void Return();

    std::shared_ptr<DevToolsConnection> m_connection;
};

} // namespace tarn
