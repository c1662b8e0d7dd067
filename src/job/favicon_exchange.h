#pragma once

#include "favorites/favorite.h"
#include "job/browser_lane.h"
#include "job/favorite_icon_display.h"
#include "job/icon_cache.h"
#include "job/job_services.h"
#include "job/run_log.h"
#include "settings/favicon_settings.h"
#include "tarn/http/address_reach.h"
#include "tarn/http/http_connection_pool.h"
#include "tarn/search/file_find.h"
#include "tarn/thread/thread_exchange_data.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The icon URL recorded in the shortcut itself, as ResolveIconUrl and the fallbacks name it.
inline constexpr int ICON_URL_RECORDED = 1;

// One run of icon collection over all favorites. The owner creates it, calls Start, receives its
// notifications on its own thread and deletes it once it has handled WM_FAVICON_END. The master
// thread fills the queue with the favorites as read, then a pool of workers drains it: each works
// out a favorite's icon URL, downloads each distinct icon URL once, hands the icon to the browser
// lane, whose pages fetch it into the browser's cache, and counts the outcome.
class NFaviconExchange : public tarn::NThreadExchangeData {
public:
    // The settings are the owner's own record, read during the run; the owner leaves them alone
    // until the run has ended.
    NFaviconExchange(tarn::NotificationTarget* hWnd, const FaviconSettings* settings,
                     JobServices services = RealJobServices());
    ~NFaviconExchange() override;

    // Starts the master thread.
    void Start();

    // Keeps the log, the result cache and the processed count in step with the run, then
    // forwards the notification to the owner.
    void Notify(tarn::Notification notification) override;

    // Decides a favorite's icon URL from what its file recorded and, when the settings ask for
    // it, from its page: 0 none, 1 the file's own, 2 found in the page, 3 guessed. When the page
    // was analysed, fallbacks receives the URLs to try should the icon URL bring no icon, the
    // recorded one before the site's root guess, and reach where the page's own may be fetched
    // from. A link found in the page is written back.
    int ResolveIconUrl(Favorite& favorite, std::string& iconUrl,
                       std::vector<IconCandidate>* fallbacks = nullptr,
                       tarn::AddressReach* reach = nullptr);

    // A table of this size holds the workers; more are never started.
    static constexpr std::uint32_t MAX_WORKERS = 128;
    // Browser pages that fetch the obtained icons, at most one per worker: measured against one
    // and two at 16 workers, four keep the shared renderer busiest.
    static constexpr std::uint32_t BROWSER_PAGES = 4;

    const FaviconSettings* m_pSettings;
    std::atomic<std::int32_t> m_nFavorites{0};
    std::atomic<std::int32_t> m_nProcessed{0};
    std::atomic<std::int32_t> m_nFound{0};
    std::atomic<std::int32_t> m_nNotFound{0};

private:
    static std::uint32_t MasterThreadProc(NFaviconExchange* job);
    std::int32_t Run();
    static void WorkerThreadProc(NFaviconExchange* job);
    // Why the worker left: 0 the queue ran empty, 1 the stop flag.
    int ProcessQueue();
    // Downloads the first choice, then the fallbacks in turn, until one brings an icon, which is
    // written back into the shortcut when the page declared it. Whether an icon was obtained;
    // nullopt when the stop flag cut the attempts short.
    std::optional<bool> ObtainIcon(Favorite& favorite, const IconCandidate& first,
                                   const std::vector<IconCandidate>& fallbacks,
                                   tarn::AddressReach reach);
    // One icon URL, downloaded once in the run, also when several workers want it at once, and
    // handed to the browser lane when it came; its later uses are answered from the result
    // cache. nullopt when the stop flag cut it short.
    std::optional<bool> FetchIcon(const std::string& iconUrl, tarn::AddressReach reach);
    // Records the icon URL the page named into the shortcut file, when the settings ask for it.
    void WriteBackIconUrl(Favorite& favorite, const std::string& iconUrl);
    // Tells the user, the first time in the run, that icons are collected without the browser.
    void ReportNoBrowser(tarn::BrowserFailure failure);
    // Tells the user, the first time in the run, that a favorite could not be given its icon.
    void ReportWriteBackFailure(const std::string& path, int error);
    // Shows the text to the user and, with a log, notes it there.
    void TellUser(const std::string& text);
    bool TakeFavorite(Favorite& favorite);

    JobServices m_services;
    tarn::NFileFind m_finder;
    // The favorites not yet taken by a worker.
    std::deque<Favorite> m_queue;
    std::unique_ptr<IconCache> m_pCache;
    std::unique_ptr<RunLog> m_pLog;
    // The run's browser step while the workers run.
    BrowserLane* m_pLane = nullptr;
    // The connections the workers share while they run.
    tarn::HttpConnectionPool* m_pConnections = nullptr;
    // Made once the run knows whether it stores icons in the output folder.
    std::unique_ptr<FavoriteIconDisplay> m_pIconDisplay;
    // Guards the queue and nothing else.
    std::mutex m_cs;
    std::int32_t m_bOutput = 0;
    std::atomic<bool> m_bNoBrowserReported{false};
    std::atomic<bool> m_bWriteBackFailureReported{false};
};
