#pragma once

#include "tarn/search/file_find.h"

#include <cstdint>
#include <string>

// Collects into finder.found the full path of every "*.url" entry beneath the Favorites folder of
// all users and that of the current user (when defaultFolder is non-zero), then beneath
// userFolder (when it is not empty), in that order and recursively. Returns the finder's match
// count, or 0 when there was nothing to search or nothing was found; the user is told when
// neither Favorites folder exists and when nothing was found.
int CollectFavorites(tarn::NFileFind& finder, std::int32_t defaultFolder,
                     const std::string& userFolder);
