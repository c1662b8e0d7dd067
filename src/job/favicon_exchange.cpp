/*
 * Runs one collection. MasterThreadProc sends WM_FAVICON_BEGIN, and Run fills the queue and starts
 * the browser lane and the workers. WM_FAVICON_END then follows with the result. Workers take
 * favorites one at a time through TakeFavorite under m_cs, obtain each icon and report
 * STATUS_ITEM_DONE. Notify runs on whichever thread sends; it makes the result cache and log at
 * BEGIN and drops them at END, so both outlive every worker.
 */
#include "job/favicon_exchange.h"

#include "job/browser_missing_text.h"
#include "job/favicon_messages.h"
#include "job/output_folder_problem.h"
#include "job/write_back_failure_text.h"
#include "res/string_table.h"
#include "tarn/http/http_connection_pool.h"
#include "tarn/http/http_connection_scope.h"
#include "tarn/platform/message_sink.h"
#include "tarn/platform/thread_runtime.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The settings allow at most 600 seconds; a record filled by other means must not wrap around
// into a short wait.
std::uint32_t ToMilliseconds(std::uint32_t seconds) {
    // The product is taken in 64 bits and clamped: 600 seconds gives 600000, while 5000000 seconds
    // would give 5000000000, above the 32-bit maximum, and becomes 4294967295 instead of wrapping.
    const std::uint64_t milliseconds = std::uint64_t{seconds} * 1000;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(milliseconds, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace

NFaviconExchange::NFaviconExchange(tarn::NotificationTarget* hWnd, const FaviconSettings* settings,
                                   JobServices services)
    : tarn::NThreadExchangeData(hWnd), m_pSettings(settings), m_services(std::move(services)) {
    m_bPost = true;
}

NFaviconExchange::~NFaviconExchange() {
    EndThread();
}

void NFaviconExchange::Start() {
    BeginThread([this] { return MasterThreadProc(this); });
}

void NFaviconExchange::Notify(tarn::Notification notification) {
    const bool logging = m_pSettings->CreateLog != 0;
    // The log is opened at the run's begin notification, only once, and only when the settings ask
    // for one.
    if (logging && notification.message == WM_FAVICON_BEGIN && !m_pLog) {
        m_pLog = std::make_unique<RunLog>(m_services.logFile);
    }
    const std::time_t now = m_services.now();
    const bool itemDone =
        notification.message == WM_FAVICON_STATUS && notification.wParam == STATUS_ITEM_DONE;
    // Finished items are counted, not logged; every other notification goes to the log while it
    // exists.
    if (itemDone) {
        ++m_nProcessed;
    } else if (logging && m_pLog) {
        m_pLog->Record(notification, now, *m_pSettings);
    }
    if (notification.message == WM_FAVICON_BEGIN) {
        // BEGIN is sent before Run starts the workers and END after they have been joined, so the
        // cache is there for every worker.
        m_pCache = std::make_unique<IconCache>();
    }
    if (notification.message == WM_FAVICON_END) {
        m_pCache.reset();
        if (logging) {
            m_pLog.reset();
        }
    }
    tarn::NThreadExchangeData::Notify(std::move(notification));
}

std::uint32_t NFaviconExchange::MasterThreadProc(NFaviconExchange* job) {
    const tarn::ThreadRuntime runtime;
    if (!runtime.Succeeded()) {
        tarn::ShowMessage(LoadResString(IDS_RUNTIME_MISSING));
        // Without the runtime neither BEGIN nor END is sent.
        return JOB_NO_COM;
    }
    std::int32_t result = JOB_EXCEPTION;
    try {
        job->NotifyWithSignature(WM_FAVICON_BEGIN, 0);
        // An exception from Run still ends with END and a recorded JOB_EXCEPTION; the outer catch
        // covers the notifications themselves throwing.
        try {
            result = job->Run();
        } catch (...) {
            result = JOB_EXCEPTION;
        }
        // Stored before END so the owner can read the result while handling it.
        job->m_nResult = result;
        job->NotifyWithSignature(WM_FAVICON_END, 0);
    } catch (...) {
        result = JOB_EXCEPTION;
    }
    return static_cast<std::uint32_t>(result);
}

std::int32_t NFaviconExchange::Run() {
    if (m_bStop) {
        return JOB_STOPPED;
    }
    Notify(tarn::Notification(WM_FAVICON_STATUS, STATUS_COLLECT_BEGIN, 0));
    const std::string userFolder =
        m_pSettings->UseUserFolder != 0 ? m_pSettings->UserFolderPath() : std::string();
    m_queue = m_services.collectFavorites(m_finder, m_pSettings->DefaultFolder, userFolder);
    m_nFavorites = static_cast<std::int32_t>(m_queue.size());
    Notify(tarn::Notification(WM_FAVICON_STATUS, STATUS_COLLECT_END, 0));
    if (m_nFavorites == 0) {
        return JOB_NO_FAVORITES;
    }
    if (m_bStop) {
        return JOB_STOPPED;
    }

    m_bOutput = m_pSettings->UseOutputFolder;
    // A folder with a problem is reported and this run stores no icons there; the settings
    // themselves stay unchanged.
    if (m_bOutput != 0 && !m_pSettings->OutputFolder.empty()) {
        if (const std::optional<std::string> problem =
                OutputFolderProblem(m_pSettings->OutputFolderPath())) {
            tarn::ShowMessage(*problem);
            m_bOutput = 0;
        }
    }

    // Made after m_bOutput is final, since that flag decides where icons are stored.
    m_pIconDisplay = std::make_unique<FavoriteIconDisplay>(
        *m_pSettings, m_bOutput, m_services, [this](const std::string& text) { TellUser(text); },
        [this](const std::string& path, int error) { ReportWriteBackFailure(path, error); });

    Notify(tarn::Notification(WM_FAVICON_STATUS, STATUS_ICONS_BEGIN, 0));
    // Connect of 200 gives 128 workers and min(128, 4) = 4 pages; Connect of 2 gives 2 workers and
    // 2 pages.
    const std::uint32_t workerCount = std::min(m_pSettings->Connect, MAX_WORKERS);
    BrowserLane lane({std::min(workerCount, BROWSER_PAGES), m_services.createBrowser,
                      ToMilliseconds(m_pSettings->Timeout),
                      [this](tarn::BrowserFailure failure) { ReportNoBrowser(failure); }},
                     m_bStop);
    // Valid only while lane lives; it is cleared again before Run returns.
    m_pLane = &lane;
    // Closes the run's connections once the workers are done with them.
    tarn::HttpConnectionPool connections;
    // Set before the workers start, since each one builds its connection scope from it.
    m_pConnections = &connections;
    {
        // A worker that cannot be started ends the run by an exception; leaving this scope still
        // waits for every worker started before it, and then the lane for its pages.
        std::vector<std::jthread> workers;
        for (std::uint32_t i = 0; i < workerCount; ++i) {
            workers.emplace_back(WorkerThreadProc, this);
        }
    }
    m_pConnections = nullptr;
    // Called only after every worker has been joined, so no URL is handed over during or after the
    // wait.
    lane.Finish();
    m_pLane = nullptr;
    Notify(tarn::Notification(WM_FAVICON_STATUS, STATUS_ICONS_END, 0));
    // Workers leave quietly when stopped; a run cut short by the user must not say it completed.
    return m_bStop ? JOB_STOPPED : JOB_DONE;
}

void NFaviconExchange::WorkerThreadProc(NFaviconExchange* job) {
    const tarn::ThreadRuntime runtime;
    // This worker takes no favorite; the others still drain the queue.
    if (!runtime.Succeeded()) {
        tarn::ShowMessage(LoadResString(IDS_RUNTIME_MISSING));
        return;
    }
    // The workers' pages and icons reuse the run's connections, as a browser's do.
    const tarn::HttpConnectionScope connections(*job->m_pConnections);
    try {
        job->ProcessQueue();
    } catch (...) {
        // The favorite in hand is neither counted nor reported; the other workers go on.
    }
}

bool NFaviconExchange::TakeFavorite(Favorite& favorite) {
    std::lock_guard lock(m_cs);
    if (m_queue.empty()) {
        return false;
    }
    favorite = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

void NFaviconExchange::ReportNoBrowser(tarn::BrowserFailure failure) {
    // exchange lets one caller across all threads see false, so the message appears once per run.
    if (m_bNoBrowserReported.exchange(true)) {
        return;
    }
    TellUser(BrowserMissingText(failure));
}

void NFaviconExchange::ReportWriteBackFailure(const std::string& path, int error) {
    if (!m_bWriteBackFailureReported.exchange(true)) {
        TellUser(WriteBackFailureText(path, error));
    }
}

void NFaviconExchange::TellUser(const std::string& text) {
    // The log exists only between BEGIN and END, and only when logging was on at BEGIN.
    if (m_pSettings->CreateLog != 0 && m_pLog) {
        m_pLog->Note(text, m_services.now());
    }
    tarn::ShowMessage(text);
}

int NFaviconExchange::ProcessQueue() {
    for (;;) {
        if (m_bStop) {
            return 1;
        }
        Favorite favorite;
        if (!TakeFavorite(favorite)) {
            return 0;
        }
        // A favorite taken just as the stop flag rose is dropped without being counted.
        if (m_bStop) {
            return 1;
        }
        std::string iconUrl;
        std::vector<IconCandidate> fallbacks;
        tarn::AddressReach reach = tarn::AddressReach::PublicOnly;
        const int resolved = ResolveIconUrl(favorite, iconUrl, &fallbacks, &reach);
        // An aborted analysis finds nothing, which says nothing about the favorite.
        if (m_bStop) {
            return 1;
        }
        // No icon URL: counted as not found, with no download.
        if (resolved == 0) {
            ++m_nNotFound;
            Notify(tarn::Notification(WM_FAVICON_STATUS, STATUS_ITEM_DONE, 0));
            continue;
        }
        const std::optional<bool> obtained =
            ObtainIcon(favorite, {iconUrl, resolved}, fallbacks, reach);
        if (!obtained) {
            // Aborted: the favorite in hand is dropped uncounted.
            return 1;
        }
        // Found and not-found are counted here; the processed count grows in Notify when ITEM_DONE
        // passes through.
        ++(*obtained ? m_nFound : m_nNotFound);
        Notify(tarn::Notification(WM_FAVICON_STATUS, STATUS_ITEM_DONE, 0));
    }
}
