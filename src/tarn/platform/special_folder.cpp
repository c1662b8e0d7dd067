#include "tarn/platform/special_folder.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace tarn {

namespace {

bool IsDirectory(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

bool FindFavoritesInDataDirs(std::string& path) {
    const char* variable = std::getenv("XDG_DATA_DIRS");
    std::string_view dirs =
        variable != nullptr && *variable != '\0' ? variable : "/usr/local/share:/usr/share";
    while (!dirs.empty()) {
        const std::size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
        if (dir.empty()) {
            continue;
        }
        std::string candidate = std::string(dir) + "/Favorites";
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
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        return {};
    }
    return std::string(home) + "/Favorites";
}

} // namespace tarn
