/*
 * Test-side helpers for driving a favicon job. They include a gtest printer for notifications,
 * shortcut and settings builders, and a FakeWorld whose services swap page analysis, download,
 * browser and clock for table lookups and recorders. FakeWorld's mutex guards the recorded
 * downloads, save flags, navigations and waits, because workers write them from their own threads
 * while the test reads copies. RunJob creates and starts the job, then drains its notification
 * queue on the calling thread until the end notification or until the master thread stops. It
 * joins the thread before reading the job's counters.
 */
#include "job_harness.h"

#include "job/favicon_messages.h"
#include "tarn/thread/notification_queue.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>

namespace tarn {

// gtest finds this through argument-dependent lookup to print a failing Notification: message in
// hex, then both parameters, then the text only when there is some.
void PrintTo(const Notification& notification, std::ostream* out) {
    *out << "{0x" << std::hex << notification.message << std::dec << ", " << notification.wParam
         << ", " << notification.lParam;
    if (!notification.text.empty()) {
        *out << ", \"" << notification.text << "\"";
    }
    *out << "}";
}

} // namespace tarn

namespace test {

namespace {

class FakeBrowser : public IconBrowser {
public:
    FakeBrowser(bool creates, std::function<void(const std::string&)> navigated,
                std::function<void(std::uint32_t)> waited)
        : m_creates(creates), m_navigated(std::move(navigated)), m_waited(std::move(waited)) {}

    // Creation succeeds only when the world allows it and no visible window is asked for.
    bool Create(bool visible) override { return m_creates && !visible; }
    bool Navigate(const std::string& url) override {
        m_navigated(url);
        return true;
    }
    // Records the limit and runs the world's duringWait hook through the callback. Waiting never
    // fails.
    bool Wait(std::uint32_t limitMilliseconds) override {
        m_waited(limitMilliseconds);
        return true;
    }

private:
    bool m_creates;
    std::function<void(const std::string&)> m_navigated;
    std::function<void(std::uint32_t)> m_waited;
};

} // namespace

// Lines end in CRLF, and the section header is written even when both values are empty.
void WriteShortcut(const std::filesystem::path& file, const std::string& url,
                   const std::string& iconFile) {
    std::string text = "[InternetShortcut]\r\n";
    if (!url.empty()) {
        text += "URL=" + url + "\r\n";
    }
    if (!iconFile.empty()) {
        text += "IconFile=" + iconFile + "\r\n";
    }
    WriteFile(file, text);
}

FaviconSettings SettingsFor(const std::filesystem::path& favorites) {
    FaviconSettings settings;
    settings.UseUserFolder = 1;
    settings.UserFolder = favorites.string() + "/";
    settings.Connect = 1;
    settings.Timeout = 10;
    return settings;
}

// A URL that was never downloaded counts as zero.
int FakeWorld::Downloads(const std::string& iconUrl) const {
    std::lock_guard lock(m_mutex);
    const auto entry = m_downloads.find(iconUrl);
    return entry == m_downloads.end() ? 0 : entry->second;
}

// Returns a copy taken under the lock, so the caller's snapshot is unaffected by workers still
// running.
std::vector<std::string> FakeWorld::Navigations() const {
    std::lock_guard lock(m_mutex);
    return m_navigations;
}

std::vector<std::uint32_t> FakeWorld::Waits() const {
    std::lock_guard lock(m_mutex);
    return m_waits;
}

std::vector<std::int32_t> FakeWorld::SaveFlags() const {
    std::lock_guard lock(m_mutex);
    return m_saveFlags;
}

JobServices FakeWorld::RealNetworkServices(const std::filesystem::path& logFile) {
    JobServices services = RealJobServices();
    services.createBrowser = BrowserFactory();
    services.logFile = logFile;
    return services;
}

JobServices FakeWorld::Services(const std::filesystem::path& logFile) {
    JobServices services = RealJobServices();
    // The hook runs before the lookup. An unknown page returns 0 and leaves iconUrl untouched.
    services.findFaviconUrl = [this](const std::string& pageUrl, std::string& iconUrl,
                                     const std::atomic<bool>*,
                                     std::vector<IconCandidate>* fallbacks, tarn::AddressReach*) {
        if (duringAnalysis) {
            duringAnalysis(pageUrl);
        }
        const auto page = pages.find(pageUrl);
        if (page == pages.end()) {
            return 0;
        }
        iconUrl = page->second.iconUrl;
        if (fallbacks != nullptr) {
            *fallbacks = page->second.fallbacks;
        }
        return page->second.result;
    };
    // Counts and flags are recorded under the lock, but the hook runs after it is released, so a
    // hook may call Downloads without deadlocking on the non-recursive mutex.
    services.downloadFavicon = [this](const std::string& iconUrl, std::int32_t saveToFolder,
                                      const std::string&, const std::atomic<bool>*,
                                      tarn::AddressReach) {
        {
            std::lock_guard lock(m_mutex);
            ++m_downloads[iconUrl];
            m_saveFlags.push_back(saveToFolder);
        }
        if (duringDownload) {
            duringDownload(iconUrl);
        }
        return icons.count(iconUrl) != 0;
    };
    services.createBrowser = BrowserFactory();
    // The time changes only when a test stores into clock.
    services.now = [this] { return clock.load(); };
    services.logFile = logFile;
    return services;
}

// Each browser captures this world, so the world must outlive every browser the job makes.
std::function<std::unique_ptr<IconBrowser>()> FakeWorld::BrowserFactory() {
    return [this] {
        ++m_browsersMade;
        return std::make_unique<FakeBrowser>(
            browserCreates,
            [this](const std::string& url) {
                std::lock_guard lock(m_mutex);
                m_navigations.push_back(url);
            },
            [this](std::uint32_t limit) {
                {
                    std::lock_guard lock(m_mutex);
                    m_waits.push_back(limit);
                }
                if (duringWait) {
                    duringWait();
                }
            });
    };
}

JobOutcome
RunJob(const FaviconSettings& settings, JobServices services,
       const std::function<void(NFaviconExchange&)>& beforeStart,
       const std::function<void(NFaviconExchange&, const tarn::Notification&)>& onNotification) {
    using namespace std::chrono_literals;
    tarn::NotificationQueue queue;
    // The job keeps pointers to queue and settings. Both outlive it because the job is released
    // first when this function returns.
    auto job = std::make_unique<NFaviconExchange>(&queue, &settings, std::move(services));
    if (beforeStart) {
        beforeStart(*job);
    }
    job->Start();

    JobOutcome outcome;
    // A fixed 60-second limit on the whole run.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!outcome.ended) {
        // Asked before taking, so that nothing the master raised before it ended is missed.
        const bool running = job->IsThreadRunning();
        std::optional<tarn::Notification> notification = queue.Take(20ms);
        if (!notification) {
            // An empty poll after the thread was already seen stopped means the job ended without
            // the end notification.
            if (!running) {
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the job did not end";
                // Asks the job to stop so that the join below can return.
                job->m_bStop = true;
                break;
            }
            continue;
        }
        if (onNotification) {
            onNotification(*job, *notification);
        }
        // The end message counts only when it carries the exchange signature.
        if (notification->message == WM_FAVICON_END &&
            notification->wParam == tarn::EXCHANGE_SIGNATURE) {
            outcome.ended = true;
        }
        outcome.notifications.push_back(std::move(*notification));
    }
    // Joined before the counters are read, so they hold their final values.
    job->m_pThread->Join();
    EXPECT_FALSE(job->IsThreadRunning());
    outcome.exitCode = job->m_pThread->ExitCode();
    outcome.result = job->m_nResult;
    outcome.favorites = job->m_nFavorites;
    outcome.processed = job->m_nProcessed;
    outcome.found = job->m_nFound;
    outcome.notFound = job->m_nNotFound;
    return outcome;
}

// Matches on both the message and its wParam code, keeping the original order.
std::vector<tarn::Notification> Only(const std::vector<tarn::Notification>& notifications,
                                     std::uint32_t message, std::uintptr_t code) {
    std::vector<tarn::Notification> selected;
    for (const tarn::Notification& notification : notifications) {
        if (notification.message == message && notification.wParam == code) {
            selected.push_back(notification);
        }
    }
    return selected;
}

} // namespace test
