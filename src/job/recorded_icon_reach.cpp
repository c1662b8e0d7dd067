/*
 * Grants first-hop private reach to a recorded icon only on its page's host, compared ignoring
 * ASCII case; an unparsable URL or any other host keeps pageReach.
 */
#include "job/recorded_icon_reach.h"

#include "tarn/http/url_parts.h"
#include "tarn/text/ascii_case.h"

#include <optional>

tarn::AddressReach RecordedIconReach(const Favorite& favorite, tarn::AddressReach pageReach) {
    const std::optional<tarn::UrlParts> icon = tarn::ParseUrl(favorite.iconFile);
    const std::optional<tarn::UrlParts> page = tarn::ParseUrl(favorite.pageUrl);
    if (icon && page && tarn::EqualsIgnoringAsciiCase(icon->host, page->host)) {
        return tarn::AddressReach::DecidedByFirstHop;
    }
    return pageReach;
}
