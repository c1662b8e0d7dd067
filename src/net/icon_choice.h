#pragma once

#include "net/icon_link.h"

#include <string>
#include <vector>

// The hrefs of the declared icons, from the one that best fits a favorite to the last resort:
// the first "shortcut icon"; then the icon links by size (the smallest of at least 32 px, else
// the largest below, else one without sizes, an .ico first, else "any"); then the touch icons
// (the largest not above 192 px, else the smallest above). Scalable pictures come after every
// raster one. Ties keep page order; links without href are left out.
std::vector<std::string> OrderIconHrefs(const std::vector<IconLink>& links);
