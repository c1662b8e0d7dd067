#include "favorites/link_file.h"
#include "job/favicon_exchange.h"
#include "job/favicon_messages.h"
#include "net/find_favicon_url.h"
#include "tarn/profile/private_profile.h"

#include <cerrno>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view SHORTCUT_SECTION = "InternetShortcut";
// Values are read as into a buffer of this size, so a longer value is cut one byte short of it.
constexpr std::size_t VALUE_BUFFER_SIZE = ICON_URL_MAX_LENGTH + 1;

std::string ReadShortcutValue(const std::string& path, std::string_view key) {
    return tarn::GetPrivateProfileString(SHORTCUT_SECTION, key, "", VALUE_BUFFER_SIZE, path);
}

} // namespace

void NFaviconExchange::WriteBackIconUrl(const std::string& path, const std::string& iconUrl) {
    // Only a link the page itself names is recorded; both keys land together or the file stays
    // as it was. A Link file gets its stored icon once the icon has arrived.
    if (m_pSettings->SaveFaviconURL != 0 && !HasLinkFileExtension(path) &&
        !tarn::WritePrivateProfileValues(SHORTCUT_SECTION,
                                         {{"IconFile", iconUrl}, {"IconIndex", "1"}}, path)) {
        ReportWriteBackFailure(path, errno);
    }
}

int NFaviconExchange::ResolveIconUrl(const std::string& path, std::string& iconUrl,
                                     std::vector<IconCandidate>* fallbacks,
                                     tarn::AddressReach* reach) {
    iconUrl.clear();
    if (fallbacks != nullptr) {
        fallbacks->clear();
    }
    // The user's own icon URL may go anywhere; the analysis sets the reach of those it finds.
    if (reach != nullptr) {
        *reach = tarn::AddressReach::DecidedByFirstHop;
    }
    int result = 0;
    // A Link file's Icon names a picture on this machine, never an icon URL.
    const bool linkFile = HasLinkFileExtension(path);
    std::string iconFile = linkFile ? std::string() : ReadShortcutValue(path, "IconFile");
    if (!iconFile.empty()) {
        iconUrl = std::move(iconFile);
        result = 1;
    }
    if (m_pSettings->AnalyzeHtml == 0) {
        return result;
    }
    const std::string pageUrl =
        linkFile ? ReadLinkFileValue(path, "URL") : ReadShortcutValue(path, "URL");
    if (pageUrl.empty()) {
        return result;
    }
    if (result == 1 && m_pSettings->AnalyzeFound == 0) {
        return result;
    }

    Notify(tarn::Notification(WM_FAVICON_STATUS, STATUS_ANALYZE_BEGIN, pageUrl));
    std::string found;
    const int analysis = m_services.findFaviconUrl(pageUrl, found, &m_bStop, fallbacks, reach);
    if (analysis != ICON_URL_NONE) {
        iconUrl = std::move(found);
    }
    Notify(tarn::Notification(WM_FAVICON_STATUS, STATUS_ANALYZE_END, analysis));

    if (analysis == ICON_URL_FOUND) {
        WriteBackIconUrl(path, iconUrl);
        return analysis;
    }
    return analysis != ICON_URL_NONE ? analysis : result;
}
