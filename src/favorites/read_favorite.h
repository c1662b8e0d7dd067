#pragma once

#include "favorites/favorite.h"

#include <optional>
#include <string>

// Reads a favorite's file once, without ever waiting on a FIFO or a device planted under its
// name: a shortcut's URL and IconFile, a Link file's URL. nullopt for a desktop entry that is no
// link to a page (not Type=Link, no URL, unreadable); a shortcut that cannot be read is a
// favorite without values.
std::optional<Favorite> ReadFavorite(std::string path);
