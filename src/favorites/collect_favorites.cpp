#include "favorites/collect_favorites.h"

#include "favorites/read_favorite.h"
#include "res/string_table.h"
#include "tarn/platform/message_sink.h"
#include "tarn/platform/special_folder.h"
#include "tarn/search/find_path_set.h"
#include "tarn/text/multibyte_text.h"

#include <optional>
#include <set>
#include <utility>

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
        tarn::ShowMessage(LoadResString(IDS_FAVORITES_FOLDER_NOT_FOUND));
    }
    if (!userFolder.empty()) {
        pathSet.Add(userFolder, FAVORITE_PATTERN, true);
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
        tarn::ShowMessage(LoadResString(IDS_NO_FAVORITES));
    }
    return favorites;
}
