#pragma once

#include "tarn/http/address_reach.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

inline constexpr int ICON_URL_NONE = 0;
inline constexpr int ICON_URL_FOUND = 2;
inline constexpr int ICON_URL_GUESSED = 3;

// The longest value a shortcut file gives back: it is read through an 8192-byte buffer. A longer
// icon link could not be recorded and read again whole.
inline constexpr std::size_t ICON_URL_MAX_LENGTH = 8191;

// An icon URL worth trying for a page, with how it was arrived at: ICON_URL_FOUND for an icon
// the page declares, ICON_URL_GUESSED for a guess.
struct IconCandidate {
    std::string url;
    int code;

    bool operator==(const IconCandidate&) const = default;
};

// Fetches an http or https page and looks in its head for the icons it declares.
// ICON_URL_FOUND: iconUrl holds the declared icon that best fits a favorite, resolved against the
// page's URL after redirects (or its base); a declared icon longer than ICON_URL_MAX_LENGTH is
// none. ICON_URL_GUESSED: the page declares no usable icon;
// iconUrl holds "favicon.ico" in the directory of the page's URL after redirects.
// ICON_URL_NONE: not an http or https URL, or the fetch failed or was aborted; iconUrl is left
// as it was. When fallbacks is given it receives, for codes 2 and 3, the URLs to try in turn
// should iconUrl bring no icon, each once: the other declared icons kept (at most
// KEPT_DECLARED_ICONS in all), then the guess beside the page, then the site's root
// favicon.ico. The page itself may be anywhere, a redirect after a public address only to public
// ones; iconReach receives, for codes 2 and 3, where its icons may be fetched from: anywhere when
// the page is on a non-public address (the user's router or intranet), else public addresses
// only. Raising abort cuts the fetch short. Never throws.
int FindFaviconUrl(const std::string& pageUrl, std::string& iconUrl,
                   const std::atomic<bool>* abort = nullptr,
                   std::vector<IconCandidate>* fallbacks = nullptr,
                   tarn::AddressReach* iconReach = nullptr);
