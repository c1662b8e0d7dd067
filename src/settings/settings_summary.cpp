/*
 * Each flag becomes a line of its label text followed by the on or off text. A folder chosen by a
 * set flag follows on a line of its own. The two page-analysis choices are listed only when
 * analysis is on. Connections and timeout always end the list, and lines already in the caller's
 * list are kept.
 */
#include "res/string_table.h"
#include "settings/favicon_settings.h"
#include "tarn/platform/special_folder.h"

namespace {

// Label and state are joined with no separator, so any spacing comes from the resource texts.
std::string FlagLine(unsigned labelId, std::int32_t flag) {
    return std::string(LoadResString(labelId)) +
           std::string(LoadResString(flag != 0 ? IDS_FLAG_ON : IDS_FLAG_OFF));
}

// The leading blank indents the folder under its flag, and the quotes show blanks at its ends.
std::string QuotedFolder(const std::string& folder) {
    return " \"" + folder + "\"";
}

} // namespace

void FaviconSettings::BuildSettingsSummary(std::vector<std::string>& lines) const {
    lines.push_back(FlagLine(IDS_SUMMARY_DEFAULT_FOLDER, DefaultFolder));
    if (DefaultFolder != 0) {
        // A folder not made yet is still where the run will look, so it is named all the same.
        std::string favorites;
        if (!GetDefaultFavoritesFolder(favorites)) {
            favorites = tarn::UserFavoritesFolder();
        }
        lines.push_back(QuotedFolder(favorites));
    }
    lines.push_back(FlagLine(IDS_SUMMARY_USER_FOLDER, UseUserFolder));
    if (UseUserFolder != 0) {
        lines.push_back(QuotedFolder(UserFolder));
    }
    lines.push_back(FlagLine(IDS_SUMMARY_OUTPUT_FOLDER, UseOutputFolder));
    if (UseOutputFolder != 0) {
        lines.push_back(QuotedFolder(OutputFolder));
    }
    lines.push_back(FlagLine(IDS_SUMMARY_ANALYZE_HTML, AnalyzeHtml));
    if (AnalyzeHtml != 0) {
        // The leading blank nests these lines under the analysis line.
        lines.push_back(" " + FlagLine(IDS_SUMMARY_ANALYZE_FOUND, AnalyzeFound));
        lines.push_back(" " + FlagLine(IDS_SUMMARY_SAVE_FAVICON_URL, SaveFaviconURL));
    }
    lines.push_back(FlagLine(IDS_SUMMARY_CREATE_LOG, CreateLog));
    lines.push_back(std::string(LoadResString(IDS_SUMMARY_CONNECT)) + std::to_string(Connect));
    lines.push_back(std::string(LoadResString(IDS_SUMMARY_TIMEOUT)) + std::to_string(Timeout) +
                    "sec");
}
