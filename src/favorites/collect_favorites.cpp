#include "favorites/collect_favorites.h"

#include "favorites/link_file.h"
#include "res/string_table.h"
#include "tarn/platform/message_sink.h"
#include "tarn/platform/special_folder.h"
#include "tarn/search/find_path_set.h"
#include "tarn/text/multibyte_text.h"

namespace {

constexpr const char* FAVORITE_PATTERN = "*.url,*.desktop";

// Desktop entries that are applications, pages without an address or folders (matched with a
// closing "/") are no favorites and are not counted.
void DropNonLinkEntries(tarn::NFileFind& finder) {
    const auto dropped = std::erase_if(finder.found, [](const std::string& path) {
        const std::string_view name =
            std::string_view(path).substr(0, path.find_last_not_of('/') + 1);
        return HasLinkFileExtension(name) && !IsWebLinkFile(path);
    });
    finder.matchCount -= static_cast<std::int32_t>(dropped);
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
    const bool anyFound = finder.Search(pathSet);
    if (anyFound) {
        DropNonLinkEntries(finder);
    }
    if (!anyFound || finder.matchCount == 0) {
        tarn::ShowMessage(LoadResString(IDS_NO_FAVORITES));
        return 0;
    }
    return finder.matchCount;
}
