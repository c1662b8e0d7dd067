#pragma once

#include "net/icon_link.h"

#include <cstddef>
#include <string>
#include <vector>

// A page's download attempts are bounded: at most this many of its declared icons are tried.
inline constexpr std::size_t KEPT_DECLARED_ICONS = 4;

// The hrefs of the few declared icons worth trying, from the one that best fits a favorite to the
// last resort: the first "shortcut icon"; then the two best icon links by size (the smallest of
// at least 32 px, else the largest below, else one without sizes, an .ico first, else "any");
// then the best touch icon (the largest not above 192 px, else the smallest above). Scalable
// pictures come after every raster one. Ties keep page order; an href kept once is not kept again
// for the same kind. Every href is taken as usable. Linear in the number of links.
std::vector<std::string> ChooseIconHrefs(const std::vector<IconLink>& links);
