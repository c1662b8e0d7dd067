#include "tarn/browser/devtools/browser_lease.h"

#include "tarn/browser/browser_command.h"
#include "tarn/browser/devtools/devtools_message.h"

#include <mutex>

namespace tarn {

namespace {

// A cold start on a busy machine takes about half a second; this is for a very slow one.
constexpr auto START_TIMEOUT = std::chrono::seconds(30);
// The full browser's exit when another process holds its profile.
constexpr int PROFILE_IN_USE_EXIT_CODE = 21;

// The running browser, the profile it holds and the leases on it. Starting and closing happen
// under the lock, so a new browser never meets the one before it still holding the profile.
struct SharedBrowser {
    std::mutex mutex;
    std::shared_ptr<DevToolsConnection> connection;
    std::optional<BrowserProfile> profile;
    std::size_t leases = 0;

    void Close() {
        connection->Close();
        connection.reset();
        profile.reset();
    }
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
    if (!targets || !targets->contains("targetInfos") || !targets->at("targetInfos").is_array()) {
        return;
    }
    for (const nlohmann::json& target : targets->at("targetInfos")) {
        if (StringMember(target, "type") == "page") {
            connection.Call("Target.closeTarget", {{"targetId", StringMember(target, "targetId")}},
                            {}, START_TIMEOUT);
        }
    }
}

std::shared_ptr<DevToolsConnection> StartBrowser(const std::string& profileFolder,
                                                 BrowserFailure& failure) {
    const std::string executable = FindBrowserExecutable();
    if (!IsStartable(executable)) {
        failure = BrowserFailure::NotInstalled;
        return nullptr;
    }
    failure = BrowserFailure::Other;
    std::shared_ptr<DevToolsConnection> connection =
        DevToolsConnection::Launch(BrowserCommandLine(executable, profileFolder));
    if (!connection) {
        return nullptr;
    }
    // The first answer shows the browser is up. An icon served as a file to save must not land
    // in the user's Downloads folder.
    if (!connection->Call("Browser.setDownloadBehavior", {{"behavior", "deny"}}, {},
                          START_TIMEOUT)) {
        connection->Close();
        // The full browser guards its profile itself, against a process not of this program.
        if (connection->ExitCode() == PROFILE_IN_USE_EXIT_CODE) {
            failure = BrowserFailure::ProfileInUse;
        }
        return nullptr;
    }
    CloseStartPages(*connection);
    failure = BrowserFailure::None;
    return connection;
}

} // namespace

std::optional<BrowserLease> BrowserLease::Acquire(BrowserFailure& failure) {
    SharedBrowser& shared = Shared();
    std::lock_guard lock(shared.mutex);
    if (shared.connection && !shared.connection->IsConnected()) {
        // Pages of the dead browser keep their leases on it; they count for it no more.
        shared.connection->Close();
        shared.connection.reset();
        shared.leases = 0;
    }
    if (!shared.connection) {
        if (!BrowserMayRunAsThisUser()) {
            failure = BrowserFailure::RunsAsRoot;
            return std::nullopt;
        }
        // A browser that died is started again on the profile it held.
        if (!shared.profile) {
            shared.profile = BrowserProfile::Claim(failure);
            if (!shared.profile) {
                return std::nullopt;
            }
        }
        shared.connection = StartBrowser(shared.profile->Folder(), failure);
        if (!shared.connection) {
            shared.profile.reset();
            return std::nullopt;
        }
    }
    failure = BrowserFailure::None;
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
        shared.Close();
    }
    m_connection.reset();
}

} // namespace tarn
