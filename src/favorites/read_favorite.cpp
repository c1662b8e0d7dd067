#include "favorites/read_favorite.h"

#include "favorites/link_file.h"
#include "tarn/profile/desktop_entry.h"
#include "tarn/profile/private_profile.h"
#include "tarn/profile/profile_file.h"

namespace {

constexpr std::string_view SHORTCUT_SECTION = "InternetShortcut";
// A desktop entry is a few lines; a file beyond this is no Link file worth reading whole.
constexpr std::size_t LINK_FILE_MAX_BYTES = 1024 * 1024;

// KDE marks a value whose environment variables are to be expanded as URL[$e].
std::string LinkFileUrl(std::string_view text) {
    std::optional<std::string> url = tarn::ReadDesktopEntryValue(text, "URL");
    if (!url) {
        url = tarn::ReadDesktopEntryValue(text, "URL[$e]");
    }
    return url.value_or("");
}

} // namespace

std::optional<Favorite> ReadFavorite(std::string path) {
    // A folder matched by the pattern comes with a closing "/".
    const bool linkFile =
        HasLinkFileExtension(std::string_view(path).substr(0, path.find_last_not_of('/') + 1));
    Favorite favorite;
    favorite.path = std::move(path);
    favorite.kind = linkFile ? FavoriteKind::LinkFile : FavoriteKind::InternetShortcut;
    const std::optional<tarn::ProfileFileText> read = tarn::ReadProfileFile(
        favorite.path, linkFile ? LINK_FILE_MAX_BYTES : tarn::ProfileDocument::MAX_FILE_SIZE);
    if (!read || !read->identity) {
        return linkFile ? std::nullopt : std::optional(std::move(favorite));
    }
    favorite.identity = read->identity;
    if (linkFile) {
        if (tarn::ReadDesktopEntryValue(read->text, "Type") != "Link") {
            return std::nullopt;
        }
        favorite.pageUrl = LinkFileUrl(read->text);
        return favorite.pageUrl.empty() ? std::nullopt : std::optional(std::move(favorite));
    }
    constexpr std::size_t VALUE_BUFFER_SIZE = SHORTCUT_VALUE_MAX_LENGTH + 1;
    const tarn::ProfileDocument document(read->text);
    favorite.pageUrl =
        tarn::GetProfileString(document, SHORTCUT_SECTION, "URL", "", VALUE_BUFFER_SIZE);
    favorite.iconFile =
        tarn::GetProfileString(document, SHORTCUT_SECTION, "IconFile", "", VALUE_BUFFER_SIZE);
    return favorite;
}
