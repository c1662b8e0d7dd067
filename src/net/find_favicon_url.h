#pragma once

#include <string>

inline constexpr int ICON_URL_NONE = 0;
inline constexpr int ICON_URL_FOUND = 2;
inline constexpr int ICON_URL_GUESSED = 3;

// Fetches an http page and looks in its head for the shortcut-icon link.
// ICON_URL_FOUND: iconUrl holds the link made absolute on the page's host (port dropped).
// ICON_URL_GUESSED: the page holds no usable link; iconUrl holds "favicon.ico" in the page's
// directory. ICON_URL_NONE: not an http URL, the fetch failed, or the link is empty; iconUrl is
// left as it was. Never throws.
int FindFaviconUrl(const std::string& pageUrl, std::string& iconUrl);
