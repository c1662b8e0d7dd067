#pragma once

#include <string>

namespace tarn {

// Folder ids of the platform's special-folder look-up.
inline constexpr int CSIDL_FAVORITES = 6;
inline constexpr int CSIDL_COMMON_FAVORITES = 31;

// The current user's Favorites are $HOME/Favorites; those of all users the first
// DIR/Favorites for DIR in $XDG_DATA_DIRS (default /usr/local/share:/usr/share). A folder that
// is not an existing directory fails the look-up, which then leaves path unchanged.
bool GetSpecialFolderPath(int folderId, std::string& path);

// Where the current user's Favorites are looked for, whether the folder exists yet or not.
std::string UserFavoritesFolder();

} // namespace tarn
