#pragma once

#include "favorites/favorite.h"
#include "job/icon_browser.h"
#include "net/find_favicon_url.h"
#include "tarn/http/address_reach.h"
#include "tarn/search/file_find.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Everything a favicon job reaches outside itself. A job uses the real set unless a test hands
// it another, to provoke what the real parts cannot or to run without the network.
struct JobServices {
    // The favorites, each read once, searched for with the finder.
    std::function<std::deque<Favorite>(tarn::NFileFind& finder, std::int32_t defaultFolder,
                                       const std::string& userFolder)>
        collectFavorites;
    // Works out the icon URL of a page: 0 none, 2 found in the page, 3 guessed; fallbacks gets
    // the URLs to try after it, iconReach where they may be fetched from. Both exchanges end soon
    // after the job's stop flag, handed in as abort, is raised.
    std::function<int(const std::string& pageUrl, std::string& iconUrl,
                      const std::atomic<bool>* abort, std::vector<IconCandidate>* fallbacks,
                      tarn::AddressReach* iconReach)>
        findFaviconUrl;
    // True when the icon was obtained from where reach allows; stores it in the folder when
    // saveToFolder is non-zero.
    std::function<bool(const std::string& iconUrl, std::int32_t saveToFolder,
                       const std::string& outputFolder, const std::atomic<bool>* abort,
                       tarn::AddressReach reach)>
        downloadFavicon;
    // A new browser object for a worker, not yet created.
    std::function<std::unique_ptr<IconBrowser>()> createBrowser;
    // The current calendar time of the log lines.
    std::function<std::time_t()> now;
    // Where the run log is written.
    std::filesystem::path logFile;
    // Has the file manager show the file with the icon (an absolute path); false when the
    // desktop's metadata store cannot keep it or does not answer in time, and soon after abort.
    std::function<bool(const std::filesystem::path& file, const std::filesystem::path& icon,
                       const std::atomic<bool>* abort)>
        setCustomIcon;
    // The program's own copies of the icons, when they are not stored in the output folder.
    std::filesystem::path iconStore;
};

// The program's own collaborators, the clock and the log beside the executable.
JobServices RealJobServices();
