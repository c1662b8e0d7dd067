#include "favorites/collect_favorites.h"
#include "job/job_services.h"
#include "net/download_favicon.h"
#include "net/find_favicon_url.h"
#include "tarn/module_path.h"

namespace {

// Stands in for the browser until the browser library is wired in: a worker without a browser
// takes no favorite, so a run reports every favorite as unprocessed rather than found.
class MissingBrowser : public IconBrowser {
public:
    bool Create(bool) override { return false; }
    bool Navigate(const std::string&) override { return false; }
    bool Wait(std::uint32_t) override { return false; }
};

} // namespace

JobServices RealJobServices() {
    JobServices services;
    services.collectFavorites = CollectFavorites;
    services.findFaviconUrl = FindFaviconUrl;
    services.downloadFavicon = DownloadFavicon;
    services.createBrowser = [] { return std::make_unique<MissingBrowser>(); };
    services.now = [] { return std::time(nullptr); };
    services.logFile = tarn::GetModulePathWithExtension(".log");
    return services;
}
