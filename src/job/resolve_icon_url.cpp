#include "favorites/write_favorite.h"
#include "job/favicon_exchange.h"
#include "job/favicon_messages.h"
#include "net/find_favicon_url.h"

#include <algorithm>
#include <cerrno>
#include <utility>

static_assert(ICON_URL_MAX_LENGTH == SHORTCUT_VALUE_MAX_LENGTH,
              "an icon link is recorded only when the shortcut reads it back whole");

namespace {

// The icon URL recorded in the shortcut is the user's own choice: when the page's own icons do
// not come, it is tried before the site's root guess, which the list ends with.
void AddRecordedIcon(std::vector<IconCandidate>& fallbacks, const std::string& iconUrl,
                     const std::string& recorded) {
    if (recorded.empty() || recorded == iconUrl ||
        std::ranges::any_of(
            fallbacks, [&](const IconCandidate& candidate) { return candidate.url == recorded; })) {
        return;
    }
    auto rootGuess = fallbacks.end();
    if (!fallbacks.empty() && fallbacks.back().code == ICON_URL_GUESSED) {
        rootGuess = std::prev(fallbacks.end());
    }
    fallbacks.insert(rootGuess, {recorded, ICON_URL_RECORDED});
}

} // namespace

void NFaviconExchange::WriteBackIconUrl(Favorite& favorite, const std::string& iconUrl) {
    // Only a link the page itself names is recorded. A Link file gets its stored icon once the
    // icon has arrived.
    if (m_pSettings->SaveFaviconURL != 0 && favorite.kind == FavoriteKind::InternetShortcut &&
        !WriteShortcutIconUrl(favorite, iconUrl)) {
        ReportWriteBackFailure(favorite.path, errno);
    }
}

int NFaviconExchange::ResolveIconUrl(Favorite& favorite, std::string& iconUrl,
                                     std::vector<IconCandidate>* fallbacks,
                                     tarn::AddressReach* reach) {
    iconUrl.clear();
    if (fallbacks != nullptr) {
        fallbacks->clear();
    }
    // Until the page has been seen, nothing says that it may send the program into the private
    // network; the analysis sets the reach of what it finds.
    if (reach != nullptr) {
        *reach = tarn::AddressReach::PublicOnly;
    }
    int result = ICON_URL_NONE;
    if (!favorite.iconFile.empty()) {
        iconUrl = favorite.iconFile;
        result = ICON_URL_RECORDED;
    }
    if (m_pSettings->AnalyzeHtml == 0 || favorite.pageUrl.empty()) {
        return result;
    }
    if (result == ICON_URL_RECORDED && m_pSettings->AnalyzeFound == 0) {
        return result;
    }

    Notify(tarn::Notification(WM_FAVICON_STATUS, STATUS_ANALYZE_BEGIN, favorite.pageUrl));
    std::string found;
    const int analysis =
        m_services.findFaviconUrl(favorite.pageUrl, found, &m_bStop, fallbacks, reach);
    if (analysis != ICON_URL_NONE) {
        iconUrl = std::move(found);
        if (fallbacks != nullptr) {
            AddRecordedIcon(*fallbacks, iconUrl, favorite.iconFile);
        }
    }
    Notify(tarn::Notification(WM_FAVICON_STATUS, STATUS_ANALYZE_END, analysis));

    if (analysis == ICON_URL_FOUND) {
        WriteBackIconUrl(favorite, iconUrl);
        return analysis;
    }
    return analysis != ICON_URL_NONE ? analysis : result;
}
