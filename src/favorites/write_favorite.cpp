/*
 * Carries out a run's two writes into favorites. Both go through EditFavorite, which refuses a
 * favorite that was never read. Otherwise it hands EditProfileFile the path, an editor for the
 * parsed document and the identity the scan read, then keeps the identity it returns for the next
 * write.
 */
#include "favorites/write_favorite.h"

#include "favorites/link_file.h"
#include "tarn/profile/desktop_entry.h"
#include "tarn/profile/private_profile.h"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

constexpr std::string_view SHORTCUT_SECTION = "InternetShortcut";
constexpr std::string_view ICON_KEY = "Icon";

bool EditFavorite(Favorite& favorite, tarn::NameMatch match, const tarn::ProfileEditor& edit) {
    if (!favorite.identity) {
        errno = ESTALE; // never read, so never written
        return false;
    }
    const std::optional<tarn::FileIdentity> written =
        tarn::EditProfileFile(favorite.path, match, edit, &*favorite.identity);
    // On failure the favorite keeps the identity it had.
    if (!written) {
        return false;
    }
    favorite.identity = written;
    return true;
}

// Only a bracketed, non-empty suffix counts: "Icon[de]" matches, while "Icon", "Icon[]" (no longer
// than six) and "IconSize" do not.
bool IsLocalizedIconKey(std::string_view key) {
    return key.size() > ICON_KEY.size() + 2 && key.starts_with(ICON_KEY) &&
           key[ICON_KEY.size()] == '[' && key.ends_with(']');
}

} // namespace

bool WriteShortcutIconUrl(Favorite& favorite, const std::string& iconUrl) {
    return EditFavorite(favorite, tarn::NameMatch::IgnoringAsciiCase,
                        [&](tarn::ProfileDocument& document) {
                            // The && skips IconIndex once IconFile fails, and the editor then
                            // returns false.
                            return document.Set(SHORTCUT_SECTION, "IconFile", iconUrl) &&
                                   document.Set(SHORTCUT_SECTION, "IconIndex", "1");
                        });
}

bool WriteLinkFileIcon(Favorite& favorite, const std::string& picturePath) {
    // Escaped once and written alike under every key the editor collects.
    const std::string value = tarn::EscapeDesktopEntryValue(picturePath);
    // Group and key names of desktop entries are case-sensitive, as their reader takes them.
    return EditFavorite(favorite, tarn::NameMatch::Exact, [&](tarn::ProfileDocument& document) {
        std::vector<std::string> keys{std::string(ICON_KEY)};
        for (const std::string_view key : document.Keys(LINK_FILE_SECTION)) {
            if (IsLocalizedIconKey(key)) {
                keys.emplace_back(key);
            }
        }
        // Stops at the first key whose Set fails, so the editor returns false for the whole list.
        return std::ranges::all_of(keys, [&](const std::string& key) {
            return document.Set(LINK_FILE_SECTION, key, value);
        });
    });
}
