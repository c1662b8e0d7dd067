#include "favorites/collect_favorites.h"

#include "res/string_table.h"
#include "tarn/platform/message_sink.h"
#include "tarn/platform/special_folder.h"
#include "tarn/search/find_path_set.h"
#include "tarn/text/multibyte_text.h"

namespace {

constexpr const char* FAVORITE_PATTERN = "*.url";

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

int CollectFavorites(tarn::NFileFind& finder, std::int32_t defaultFolder,
                     const std::string& userFolder) {
    tarn::NFindPathSet pathSet;
    if (defaultFolder != 0 && !AddDefaultFolders(pathSet)) {
        tarn::ShowMessage(LoadResString(IDS_FAVORITES_FOLDER_NOT_FOUND));
    }
    if (!userFolder.empty()) {
        pathSet.Add(userFolder, FAVORITE_PATTERN, true);
    }
    if (pathSet.folders.empty()) {
        return 0;
    }
    finder.collect = true;
    if (!finder.Search(pathSet)) {
        tarn::ShowMessage(LoadResString(IDS_NO_FAVORITES));
        return 0;
    }
    return finder.matchCount;
}
