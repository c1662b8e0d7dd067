#include "settings/favicon_settings.h"

#include "tarn/platform/module_path.h"
#include "tarn/platform/program_file.h"
#include "tarn/platform/special_folder.h"
#include "tarn/platform/xdg_folder.h"
#include "tarn/profile/private_profile.h"
#include "tarn/text/multibyte_text.h"

#include <algorithm>
#include <array>
#include <cerrno>

namespace {

constexpr std::string_view SECTION = "Favicon";

// Room for the longest path of the system and its terminator.
constexpr std::size_t FOLDER_BUFFER_SIZE = FaviconSettings::FOLDER_MAX_BYTES + 1;

// A folder written as "~/…" in the dialog or the file, as in a shell.
std::string WithHomeFolder(const std::string& folder) {
    if (!folder.starts_with("~/")) {
        return folder;
    }
    std::string home = tarn::HomeFolder();
    tarn::AppendSeparatorIfMissing(home, '/');
    return home + folder.substr(2);
}

void LoadFolder(std::string& field, std::string_view key, const std::filesystem::path& file) {
    std::string value = tarn::GetPrivateProfileString(SECTION, key, "", FOLDER_BUFFER_SIZE, file);
    if (!value.empty()) {
        field = std::move(value);
    }
}

std::uint32_t LoadNumber(std::string_view key, std::uint32_t defaultValue, std::uint32_t low,
                         std::uint32_t high, const std::filesystem::path& file) {
    const auto value = static_cast<std::uint32_t>(
        tarn::GetPrivateProfileInt(SECTION, key, static_cast<std::int32_t>(defaultValue), file));
    // A hand-edited 0 or 40 would start no worker or thousands; keep the job to what it can run.
    return std::clamp(value, low, high);
}

std::string FlagText(std::int32_t flag) {
    return flag != 0 ? "1" : "0";
}

// Blanks around a folder, or quotes that belong to it, would be lost on reading it back unless
// the whole value is quoted.
std::string FolderText(const std::string& folder) {
    const bool needsQuotes =
        !folder.empty() && (folder.front() == ' ' || folder.front() == '\t' ||
                            folder.back() == ' ' || folder.back() == '\t' ||
                            (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"'));
    return needsQuotes ? '"' + folder + '"' : folder;
}

} // namespace

std::string FaviconSettings::UserFolderPath() const {
    return WithHomeFolder(UserFolder);
}

std::string FaviconSettings::OutputFolderPath() const {
    return WithHomeFolder(OutputFolder);
}

FaviconSettings FaviconSettings::Defaults() {
    FaviconSettings settings;
    settings.DefaultFolder = 1;
    // No browser on this desktop records icons in its shortcuts: without a look at the pages a
    // first run would find almost nothing.
    settings.AnalyzeHtml = 1;
    settings.AnalyzeFound = 1;
    settings.ShowFileManagerIcon = 1;
    settings.Connect = 4;
    settings.Timeout = 10;
    return settings;
}

std::filesystem::path FaviconSettings::DefaultFile() {
    return tarn::LocateProgramFile(tarn::GetModulePathWithExtension(".ini"),
                                   tarn::UserFileKind::Config);
}

void FaviconSettings::Load(const std::filesystem::path& file) {
    static const FaviconSettings defaults = Defaults();
    auto flag = [&](std::string_view key, std::int32_t defaultValue) {
        return tarn::GetPrivateProfileInt(SECTION, key, defaultValue, file);
    };
    DefaultFolder = flag("DefaultFolder", defaults.DefaultFolder);
    UseUserFolder = flag("UseUserFolder", defaults.UseUserFolder);
    LoadFolder(UserFolder, "UserFolder", file);
    AnalyzeFound = flag("AnalyzeFound", defaults.AnalyzeFound);
    SaveFaviconURL = flag("SaveFaviconURL", defaults.SaveFaviconURL);
    AnalyzeHtml = flag("AnalyzeHtml", defaults.AnalyzeHtml);
    CreateLog = flag("CreateLog", defaults.CreateLog);
    UseOutputFolder = flag("UseOutputFolder", defaults.UseOutputFolder);
    LoadFolder(OutputFolder, "OutputFolder", file);
    ShowFileManagerIcon = flag("ShowFileManagerIcon", defaults.ShowFileManagerIcon);
    Connect = LoadNumber("Connect", defaults.Connect, MIN_CONNECT, MAX_CONNECT, file);
    Timeout = LoadNumber("Timeout", defaults.Timeout, MIN_TIMEOUT, MAX_TIMEOUT, file);
}

std::error_code FaviconSettings::Save(const std::filesystem::path& file) const {
    const tarn::ProfileValues values = {
        {"DefaultFolder", FlagText(DefaultFolder)},
        {"UseUserFolder", FlagText(UseUserFolder)},
        {"UserFolder", FolderText(UserFolder)},
        {"AnalyzeFound", FlagText(AnalyzeFound)},
        {"SaveFaviconURL", FlagText(SaveFaviconURL)},
        {"AnalyzeHtml", FlagText(AnalyzeHtml)},
        {"CreateLog", FlagText(CreateLog)},
        {"UseOutputFolder", FlagText(UseOutputFolder)},
        {"OutputFolder", FolderText(OutputFolder)},
        {"Connect", std::to_string(Connect)},
        {"Timeout", std::to_string(Timeout)},
        {"ShowFileManagerIcon", FlagText(ShowFileManagerIcon)},
    };
    errno = 0;
    if (tarn::WritePrivateProfileValues(SECTION, values, file)) {
        return {};
    }
    // Only a value the format cannot hold (a line break) fails without a system error.
    return std::error_code(errno != 0 ? errno : EINVAL, std::system_category());
}

bool FaviconSettings::GetDefaultFavoritesFolder(std::string& path) {
    return tarn::GetSpecialFolderPath(tarn::CSIDL_FAVORITES, path);
}
