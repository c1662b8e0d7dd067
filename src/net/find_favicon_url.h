#pragma once

#include <atomic>
#include <cstddef>
#include <string>

inline constexpr int ICON_URL_NONE = 0;
inline constexpr int ICON_URL_FOUND = 2;
inline constexpr int ICON_URL_GUESSED = 3;

// The longest value a shortcut file gives back: it is read through an 8192-byte buffer. A longer
// icon link could not be recorded and read again whole.
inline constexpr std::size_t ICON_URL_MAX_LENGTH = 8191;

// Fetches an http or https page and looks in its head for the shortcut-icon link.
// ICON_URL_FOUND: iconUrl holds the link resolved against the page's URL after redirects (or its
// base), never longer than ICON_URL_MAX_LENGTH. ICON_URL_GUESSED: the page holds no usable link;
// iconUrl holds "favicon.ico" in the directory of the page's URL after redirects. ICON_URL_NONE:
// not an http or https URL, or the fetch failed or was aborted; iconUrl is left as it was. Raising
// abort cuts the fetch short. Never throws.
int FindFaviconUrl(const std::string& pageUrl, std::string& iconUrl,
                   const std::atomic<bool>* abort = nullptr);
