#pragma once

#include "favorites/favorite.h"
#include "job/job_services.h"
#include "settings/favicon_settings.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// Makes an obtained icon visible on its favorite in the Linux file manager: the favorite gets
// the desktop's custom-icon attribute and, for a Link file with write-back on, an Icon line, both
// naming the stored copy of the icon. The copy is the output folder's when the run stores icons
// there, else one of the program's own. Workers share one object; each call stands alone.
class FavoriteIconDisplay {
public:
    using TellUser = std::function<void(const std::string& text)>;
    using ReportWriteFailure = std::function<void(const std::string& favorite, int error)>;

    // Decides where the run's icons are stored, making the program's own folder when it is the
    // one; output is the run's effective output flag. Says through tellUser, once, why the file
    // manager will not show the icons, and hands a Link file that cannot be written to
    // reportWriteFailure with the system's reason.
    FavoriteIconDisplay(const FaviconSettings& settings, std::int32_t output,
                        const JobServices& services, TellUser tellUser,
                        ReportWriteFailure reportWriteFailure);

    // What the download is handed: whether to store the icon, and in which folder.
    std::int32_t SaveFlag() const { return m_saveFlag; }
    const std::string& StoreFolder() const { return m_storeFolder; }

    // Called once the favorite's icon URL is known to have given an icon in this run. A stored
    // copy that is no image the file manager can draw leaves the favorite as it was. Once the
    // metadata store has failed, the run asks it no more; a wait for it ends soon after abort.
    void Show(Favorite& favorite, const std::string& iconUrl, const std::atomic<bool>* abort);

private:
    // Says once in the run why the file manager will not show the icons.
    void ReportNotShown(const std::string& text);

    const FaviconSettings& m_settings;
    const JobServices& m_services;
    TellUser m_tellUser;
    ReportWriteFailure m_reportWriteFailure;
    std::int32_t m_saveFlag = 0;
    std::string m_storeFolder;
    bool m_showing = false;
    std::atomic<bool> m_bNotShownReported{false};
};
