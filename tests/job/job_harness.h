#pragma once

#include "job/favicon_exchange.h"
#include "tarn/platform/thread_runtime.h"
#include "tarn/thread/notification_target.h"
#include "testkit/temp_dir.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace tarn {
void PrintTo(const Notification& notification, std::ostream* out);
} // namespace tarn

namespace test {

// Writes an Internet shortcut; an empty value leaves its key out.
void WriteShortcut(const std::filesystem::path& file, const std::string& url,
                   const std::string& iconFile = "");

// Settings that search only the given folder, with one worker and everything else off.
FaviconSettings SettingsFor(const std::filesystem::path& favorites);

// What the fake network and browser have seen; shared by every worker.
class FakeWorld {
public:
    // The page analysis answers from this table; pages not in it have no icon URL.
    struct Page {
        int result;
        std::string iconUrl;
        std::vector<IconCandidate> fallbacks = {};
    };
    std::map<std::string, Page> pages;
    // Icon URLs whose download succeeds.
    std::set<std::string> icons;
    bool browserCreates = true;
    // Run inside each analysis and each download, before its outcome: a test holds workers there,
    // advances the clock or throws.
    std::function<void(const std::string& pageUrl)> duringAnalysis;
    std::function<void(const std::string& iconUrl)> duringDownload;
    // Run inside each browser wait: a test holds a page there or stops the run.
    std::function<void()> duringWait;

    int Downloads(const std::string& iconUrl) const;
    std::vector<std::string> Navigations() const;
    std::vector<std::uint32_t> Waits() const;
    std::vector<std::int32_t> SaveFlags() const;
    int BrowsersMade() const { return m_browsersMade; }

    // The real favorites collection and log writer with this world's network and browser, a
    // clock that stands still unless advanced, and the given log file.
    JobServices Services(const std::filesystem::path& logFile);
    // The real services, the network among them, with this world's browser and the log file.
    JobServices RealNetworkServices(const std::filesystem::path& logFile);
    // Browsers that record what they are told to fetch.
    std::function<std::unique_ptr<IconBrowser>()> BrowserFactory();

    std::atomic<std::time_t> clock{1700000000};

private:
    mutable std::mutex m_mutex;
    std::map<std::string, int> m_downloads;
    std::vector<std::string> m_navigations;
    std::vector<std::uint32_t> m_waits;
    std::vector<std::int32_t> m_saveFlags;
    std::atomic<int> m_browsersMade{0};
};

// The end of a run as the owner sees it.
struct JobOutcome {
    std::vector<tarn::Notification> notifications;
    std::int32_t result = -1;
    std::int32_t favorites = -1;
    std::int32_t processed = -1;
    std::int32_t found = -1;
    std::int32_t notFound = -1;
    // The master thread's exit code, and whether the owner saw WM_FAVICON_END.
    std::uint32_t exitCode = 0;
    bool ended = false;
};

// Runs a job as its owner does: start it, handle its notifications on this thread until
// WM_FAVICON_END or until its master thread ends without one, then delete it. The hooks run on
// this thread before the start and for each notification.
JobOutcome RunJob(
    const FaviconSettings& settings, JobServices services,
    const std::function<void(NFaviconExchange&)>& beforeStart = {},
    const std::function<void(NFaviconExchange&, const tarn::Notification&)>& onNotification = {});

// Replaces the per-thread initialisation for its lifetime.
class ScopedThreadInitializer {
public:
    explicit ScopedThreadInitializer(tarn::ThreadRuntime::Initializer initializer) {
        tarn::ThreadRuntime::SetInitializerForTesting(std::move(initializer));
    }
    ~ScopedThreadInitializer() { tarn::ThreadRuntime::SetInitializerForTesting({}); }
    ScopedThreadInitializer(const ScopedThreadInitializer&) = delete;
    ScopedThreadInitializer& operator=(const ScopedThreadInitializer&) = delete;
};

// The notifications with the given message and code.
std::vector<tarn::Notification> Only(const std::vector<tarn::Notification>& notifications,
                                     std::uint32_t message, std::uintptr_t code);

} // namespace test
