#include "favorites/collect_favorites.h"

#include "favorites/read_favorite.h"
#include "res/string_table.h"
#include "tarn/platform/message_sink.h"
#include "tarn/platform/special_folder.h"
#include "tarn/search/find_path_set.h"
#include "tarn/text/multibyte_text.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr const char* FAVORITE_PATTERN = "*.url,*.desktop";

// Reads every match once. Desktop entries that are applications, pages without an address or
// folders (matched with a closing "/") are no favorites; a file already met through another
// folder or link is not one twice.
std::deque<Favorite> ReadFavorites(std::deque<std::string>& paths) {
    std::deque<Favorite> favorites;
    std::set<std::pair<dev_t, ino_t>> seen;
    for (std::string& path : paths) {
        std::optional<Favorite> favorite = ReadFavorite(std::move(path));
        if (favorite &&
            (!favorite->identity ||
             seen.emplace(favorite->identity->device, favorite->identity->inode).second)) {
            favorites.push_back(std::move(*favorite));
        }
    }
    paths.clear();
    return favorites;
}

// What a folder that gave no favorite is: missing, no folder, closed to the user, or without a
// favorite in it.
std::string FolderState(const std::string& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        return errno == ENOENT ? "存在しません" : std::strerror(errno);
    }
    if (!S_ISDIR(status.st_mode)) {
        return "フォルダではありません";
    }
    if (::access(folder.c_str(), R_OK | X_OK) != 0) {
        return std::strerror(errno);
    }
    return "お気に入りがありません";
}

// The message, then each folder on a line of its own with what it is.
std::string NamingFolders(unsigned messageId, const std::vector<std::string>& folders) {
    std::string text(LoadResString(messageId));
    for (const std::string& folder : folders) {
        text += "\n" + folder + "（" + FolderState(folder) + "）";
    }
    return text;
}

// Adds the Favorites folders of all users and of the current user, in that order; false when
// neither exists. A folder whose look-up fails is left out rather than searched blind.
bool AddDefaultFolders(tarn::NFindPathSet& pathSet) {
    bool anyFound = false;
    for (const int folderId : {tarn::CSIDL_COMMON_FAVORITES, tarn::CSIDL_FAVORITES}) {
        std::string path;
        if (!tarn::GetSpecialFolderPath(folderId, path)) {
            continue;
        }
        anyFound = true;
        tarn::AppendSeparatorIfMissing(path, '/');
        pathSet.Add(path, FAVORITE_PATTERN, true);
    }
    return anyFound;
}

} // namespace

std::deque<Favorite> CollectFavorites(tarn::NFileFind& finder, std::int32_t defaultFolder,
                                      const std::string& userFolder) {
    tarn::NFindPathSet pathSet;
    if (defaultFolder != 0 && !AddDefaultFolders(pathSet)) {
        tarn::ShowMessage(
            NamingFolders(IDS_FAVORITES_FOLDER_NOT_FOUND, {tarn::UserFavoritesFolder()}));
    }
    if (!userFolder.empty()) {
        pathSet.Add(userFolder, FAVORITE_PATTERN, true);
    }
    std::vector<std::string> searched;
    for (const auto& folder : pathSet.folders) {
        searched.push_back(folder.path);
    }
    if (pathSet.folders.empty()) {
        return {};
    }
    finder.collect = true;
    std::deque<Favorite> favorites;
    if (finder.Search(pathSet)) {
        favorites = ReadFavorites(finder.found);
    }
    if (favorites.empty()) {
        tarn::ShowMessage(NamingFolders(IDS_NO_FAVORITES, searched));
    }
    return favorites;
}
