/*
 * Assembles the production JobServices. The favorites collector, the icon-URL finder and the
 * downloader are plugged in as plain functions, and each worker gets a headless browser page. The
 * clock is time(nullptr), and the log is the executable's path with a .log extension, located as a
 * state file.
 */
#include "favorites/collect_favorites.h"
#include "job/job_services.h"
#include "net/download_favicon.h"
#include "net/find_favicon_url.h"
#include "tarn/browser/internet_explorer.h"
#include "tarn/platform/module_path.h"
#include "tarn/platform/program_file.h"

namespace {

// A page of the program's headless browser. The worker thread has set up the browser runtime
// itself, so the page does not.
class HeadlessBrowser : public IconBrowser {
public:
    // Each override forwards to the wrapped browser unchanged; a worker calls Create before using
    // the page.
    bool Create(bool visible) override { return m_browser.Create(visible); }
    tarn::BrowserFailure CreateFailure() const override { return m_browser.CreateFailure(); }
    bool Navigate(const std::string& url) override { return m_browser.Navigate(url); }
    bool Wait(std::uint32_t limitMilliseconds) override {
        return m_browser.Wait(limitMilliseconds);
    }
    void AbortWhen(const std::atomic<bool>& flag) override { m_browser.AbortWhen(flag); }

private:
    tarn::NInternetExplorer m_browser{false};
};

} // namespace

JobServices RealJobServices() {
    JobServices services;
    services.collectFavorites = CollectFavorites;
    services.findFaviconUrl = FindFaviconUrl;
    services.downloadFavicon = DownloadFavicon;
    // A lambda, so every call hands the calling worker a fresh page that it alone owns.
    services.createBrowser = [] { return std::make_unique<HeadlessBrowser>(); };
    services.now = [] { return std::time(nullptr); };
    services.logFile = tarn::LocateProgramFile(tarn::GetModulePathWithExtension(".log"),
                                               tarn::UserFileKind::State);
    return services;
}
