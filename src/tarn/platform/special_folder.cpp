/*
 * Answers the platform's special-folder look-up for the two Favorites ids. The common id takes the
 * first data folder in the colon-separated list that holds a Favorites directory. The user's id
 * checks the folder under home. Any other id, or a candidate that is not a directory, returns
 * false and leaves path as it was.
 */
#include "tarn/platform/special_folder.h"

#include "tarn/platform/xdg_folder.h"
#include "tarn/text/split_tokens.h"

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace tarn {

namespace {

bool IsDirectory(const std::string& path) {
    // The error_code overload turns a missing or unreadable path into false instead of throwing.
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

bool FindFavoritesInDataDirs(std::string& path) {
    const char* variable = std::getenv("XDG_DATA_DIRS");
    std::deque<std::string> dirs;
    SplitTokens(variable != nullptr && *variable != '\0' ? variable : "/usr/local/share:/usr/share",
                ":", dirs);
    for (const std::string& dir : dirs) {
        std::string candidate = dir + "/Favorites";
        if (IsDirectory(candidate)) {
            path = std::move(candidate);
            return true;
        }
    }
    return false;
}

} // namespace

bool GetSpecialFolderPath(int folderId, std::string& path) {
    if (folderId == CSIDL_COMMON_FAVORITES) {
        return FindFavoritesInDataDirs(path);
    }
    if (folderId == CSIDL_FAVORITES) {
        std::string candidate = UserFavoritesFolder();
        if (!candidate.empty() && IsDirectory(candidate)) {
            path = std::move(candidate);
            return true;
        }
    }
    return false;
}

std::string UserFavoritesFolder() {
    std::string folder = HomeFolder();
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder + "Favorites";
}

} // namespace tarn
