#pragma once

#include "favorites/favorite.h"
#include "tarn/search/file_find.h"

#include <cstdint>
#include <deque>
#include <string>

// Searches, with the finder, the Favorites folder of all users and that of the current user
// (when defaultFolder is non-zero), then userFolder (when it is not empty), in that order and
// recursively, for every "*.url" entry and every Link file ("*.desktop" with Type=Link and a
// URL), and reads each once. Folders that overlap give each file once: a file met again, by
// whatever path, is left out. Returns the favorites in the order found, empty when there was
// nothing to search or nothing was found; the user is told when neither Favorites folder exists
// and when nothing was found.
std::deque<Favorite> CollectFavorites(tarn::NFileFind& finder, std::int32_t defaultFolder,
                                      const std::string& userFolder);
