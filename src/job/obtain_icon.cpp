#include "job/favicon_exchange.h"
#include "job/favicon_messages.h"

std::optional<bool> NFaviconExchange::ObtainIcon(const std::string& path,
                                                 const std::string& iconUrl,
                                                 const std::vector<IconCandidate>& fallbacks,
                                                 std::unique_ptr<IconBrowser>& browser,
                                                 int& restarts) {
    std::optional<bool> obtained = FetchIcon(iconUrl, browser, restarts);
    for (auto fallback = fallbacks.begin(); obtained == false && fallback != fallbacks.end();
         ++fallback) {
        obtained = FetchIcon(fallback->url, browser, restarts);
        // The first choice was written back by the analysis; a declared icon that came in its
        // place replaces it. A guess is never recorded.
        if (obtained == true && fallback->code == ICON_URL_FOUND) {
            WriteBackIconUrl(path, fallback->url);
        }
    }
    return obtained;
}

std::optional<bool> NFaviconExchange::FetchIcon(const std::string& iconUrl,
                                                std::unique_ptr<IconBrowser>& browser,
                                                int& restarts) {
    if (const std::optional<bool> cached = m_pCache->Find(iconUrl)) {
        return cached;
    }
    Notify(tarn::Notification(WM_FAVICON_ITEM, ITEM_DOWNLOAD_BEGIN, iconUrl));
    const bool obtained =
        m_services.downloadFavicon(iconUrl, m_bOutput, m_pSettings->OutputFolder, &m_bStop);
    // An aborted download is no verdict on the icon: it is neither counted nor cached.
    if (m_bStop) {
        return std::nullopt;
    }
    if (obtained && browser && !BrowseIcon(browser, restarts, iconUrl)) {
        return std::nullopt;
    }
    Notify(tarn::Notification(WM_FAVICON_ITEM, ITEM_DOWNLOAD_END, obtained ? 1 : 0));
    m_pCache->Insert(iconUrl, obtained);
    return obtained;
}
