#include "tarn/browser_lease.h"

#include "tarn/browser_command.h"

#include <filesystem>
#include <mutex>
#include <system_error>

namespace tarn {

namespace {

// A cold start on a busy machine takes about half a second; this is for a very slow one.
constexpr auto START_TIMEOUT = std::chrono::seconds(30);

// The running browser and the leases on it. Starting and closing happen under the lock, so a
// new browser never meets the one before it still holding the profile.
struct SharedBrowser {
    std::mutex mutex;
    std::shared_ptr<DevToolsConnection> connection;
    std::size_t leases = 0;
};

SharedBrowser& Shared() {
    static SharedBrowser browser;
    return browser;
}

// The browser opens a blank page of its own; every page the program uses is opened for one
// object, so this one would only hold a renderer.
void CloseStartPages(DevToolsConnection& connection) {
    const std::optional<nlohmann::json> targets =
        connection.Call("Target.getTargets", {}, {}, START_TIMEOUT);
    if (!targets || !targets->contains("targetInfos")) {
        return;
    }
    for (const nlohmann::json& target : targets->at("targetInfos")) {
        if (target.value("type", "") == "page") {
            connection.Call("Target.closeTarget", {{"targetId", target.value("targetId", "")}}, {},
                            START_TIMEOUT);
        }
    }
}

std::shared_ptr<DevToolsConnection> StartBrowser() {
    const std::filesystem::path profile = BrowserProfileFolder();
    std::error_code error;
    std::filesystem::create_directories(profile, error);
    // The cache records what the user's favorites point to.
    std::filesystem::permissions(profile, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
    if (error) {
        return nullptr;
    }
    std::shared_ptr<DevToolsConnection> connection =
        DevToolsConnection::Launch(BrowserCommandLine(FindBrowserExecutable(), profile));
    if (!connection) {
        return nullptr;
    }
    // The first answer shows the browser is up. An icon served as a file to save must not land
    // in the user's Downloads folder.
    if (!connection->Call("Browser.setDownloadBehavior", {{"behavior", "deny"}}, {},
                          START_TIMEOUT)) {
        connection->Close();
        return nullptr;
    }
    CloseStartPages(*connection);
    return connection;
}

} // namespace

std::optional<BrowserLease> BrowserLease::Acquire() {
    SharedBrowser& shared = Shared();
    std::lock_guard lock(shared.mutex);
    if (shared.connection && !shared.connection->IsConnected()) {
        shared.connection->Close();
        shared.connection.reset();
        shared.leases = 0;
    }
    if (!shared.connection) {
        shared.connection = StartBrowser();
        if (!shared.connection) {
            return std::nullopt;
        }
    }
    ++shared.leases;
    return BrowserLease(shared.connection);
}

BrowserLease::~BrowserLease() {
    Return();
}

BrowserLease& BrowserLease::operator=(BrowserLease&& other) noexcept {
    if (this != &other) {
        Return();
        m_connection = std::move(other.m_connection);
    }
    return *this;
}

void BrowserLease::Return() {
    if (!m_connection) {
        return;
    }
    SharedBrowser& shared = Shared();
    std::lock_guard lock(shared.mutex);
    if (m_connection == shared.connection && --shared.leases == 0) {
        shared.connection->Close();
        shared.connection.reset();
    }
    m_connection.reset();
}

} // namespace tarn
