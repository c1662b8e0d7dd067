#include "job/browser_lane.h"
#include "job/favicon_exchange.h"
#include "job/favicon_messages.h"
#include "job/icon_cache.h"
#include "job/recorded_icon_reach.h"

#include <variant>

std::optional<bool> NFaviconExchange::ObtainIcon(Favorite& favorite, const IconCandidate& first,
                                                 const std::vector<IconCandidate>& fallbacks,
                                                 tarn::AddressReach reach) {
    const auto reachOf = [&](const IconCandidate& candidate) {
        return candidate.code == ICON_URL_RECORDED ? RecordedIconReach(favorite, reach) : reach;
    };
    std::optional<bool> obtained = FetchIcon(first.url, reachOf(first));
    const std::string* obtainedUrl = &first.url;
    for (auto fallback = fallbacks.begin(); obtained == false && fallback != fallbacks.end();
         ++fallback) {
        obtained = FetchIcon(fallback->url, reachOf(*fallback));
        obtainedUrl = &fallback->url;
        // The first choice was written back by the analysis; a declared icon that came in its
        // place replaces it. A guess is never recorded.
        if (obtained == true && fallback->code == ICON_URL_FOUND) {
            WriteBackIconUrl(favorite, fallback->url);
        }
    }
    if (obtained == true) {
        m_pIconDisplay->Show(favorite, *obtainedUrl, &m_bStop);
    }
    return obtained;
}

std::optional<bool> NFaviconExchange::FetchIcon(const std::string& iconUrl,
                                                tarn::AddressReach reach) {
    std::variant<bool, IconCache::Claim> cached = m_pCache->FindOrClaim(iconUrl, reach);
    if (const bool* found = std::get_if<bool>(&cached)) {
        return *found;
    }
    // The wait for another worker's download may have ended with the stop.
    if (m_bStop) {
        return std::nullopt;
    }
    Notify(tarn::Notification(WM_FAVICON_ITEM, ITEM_DOWNLOAD_BEGIN, iconUrl));
    const bool obtained = m_services.downloadFavicon(
        iconUrl, m_pIconDisplay->SaveFlag(), m_pIconDisplay->StoreFolder(), &m_bStop, reach);
    // An aborted download is no verdict on the icon: it is neither counted nor cached.
    if (m_bStop) {
        return std::nullopt;
    }
    if (obtained) {
        // Without a browser the icons are still obtained, stored and written back.
        m_pLane->Hand(iconUrl);
    }
    Notify(tarn::Notification(WM_FAVICON_ITEM, ITEM_DOWNLOAD_END, obtained ? 1 : 0));
    std::get<IconCache::Claim>(cached).Settle(obtained);
    return obtained;
}
