#include "settings/favicon_settings.h"

#include "tarn/platform/module_path.h"
#include "tarn/platform/program_file.h"
#include "tarn/platform/special_folder.h"
#include "tarn/platform/xdg_folder.h"
#include "tarn/profile/private_profile.h"
#include "tarn/profile/profile_file.h"
#include "tarn/text/multibyte_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <limits>
#include <optional>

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

// A whole decimal number, a sign allowed; nullopt for any other text.
std::optional<std::int64_t> ParseWholeNumber(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const char* begin = text.starts_with('+') ? text.data() + 1 : text.data();
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || begin == end) {
        return std::nullopt;
    }
    return value;
}

// Reads the file's values once, telling what could not be used as written.
class SettingsReader {
public:
    SettingsReader(const std::filesystem::path& file, std::vector<std::string>* corrections)
        : m_corrections(corrections) {
        std::optional<tarn::ProfileFileText> read =
            tarn::ReadProfileFile(file, tarn::ProfileDocument::MAX_FILE_SIZE);
        if (read) {
            m_document = tarn::ProfileDocument(std::move(read->text));
        }
    }

    std::int32_t Flag(std::string_view key, std::int32_t defaultValue) {
        return static_cast<std::int32_t>(Number(key, std::int64_t{defaultValue},
                                                std::numeric_limits<std::int32_t>::min(),
                                                std::numeric_limits<std::int32_t>::max()));
    }

    std::uint32_t Count(std::string_view key, std::uint32_t defaultValue, std::uint32_t low,
                        std::uint32_t high) {
        return static_cast<std::uint32_t>(Number(key, std::int64_t{defaultValue}, low, high));
    }

    void Folder(std::string& field, std::string_view key) {
        std::string value =
            tarn::GetProfileString(m_document, SECTION, key, "", FOLDER_BUFFER_SIZE);
        if (!value.empty()) {
            field = std::move(value);
        }
    }

private:
    // A hand-edited 0 or 40 workers would start none or thousands, and "yes" for a flag was read
    // as off: the value used is the default, or the nearest in range, and the user is told.
    std::int64_t Number(std::string_view key, std::int64_t defaultValue, std::int64_t low,
                        std::int64_t high) {
        const std::string text = tarn::GetProfileString(m_document, SECTION, key, "", 64);
        if (text.empty()) {
            return defaultValue;
        }
        const std::optional<std::int64_t> number = ParseWholeNumber(text);
        const std::int64_t used = number ? std::clamp(*number, low, high) : defaultValue;
        if (m_corrections != nullptr && (!number || used != *number)) {
            m_corrections->push_back(
                "設定ファイルの " + std::string(key) + "=" + text +
                (number ? " は範囲（" + std::to_string(low) + "～" + std::to_string(high) + "）外の"
                        : " は数値ではない") +
                "ため、" + std::to_string(used) + " を使用します。");
        }
        return used;
    }

    tarn::ProfileDocument m_document;
    std::vector<std::string>* m_corrections;
};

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

void FaviconSettings::Load(const std::filesystem::path& file,
                           std::vector<std::string>* corrections) {
    static const FaviconSettings defaults = Defaults();
    SettingsReader read(file, corrections);
    DefaultFolder = read.Flag("DefaultFolder", defaults.DefaultFolder);
    UseUserFolder = read.Flag("UseUserFolder", defaults.UseUserFolder);
    read.Folder(UserFolder, "UserFolder");
    AnalyzeFound = read.Flag("AnalyzeFound", defaults.AnalyzeFound);
    SaveFaviconURL = read.Flag("SaveFaviconURL", defaults.SaveFaviconURL);
    AnalyzeHtml = read.Flag("AnalyzeHtml", defaults.AnalyzeHtml);
    CreateLog = read.Flag("CreateLog", defaults.CreateLog);
    UseOutputFolder = read.Flag("UseOutputFolder", defaults.UseOutputFolder);
    read.Folder(OutputFolder, "OutputFolder");
    ShowFileManagerIcon = read.Flag("ShowFileManagerIcon", defaults.ShowFileManagerIcon);
    Connect = read.Count("Connect", defaults.Connect, MIN_CONNECT, MAX_CONNECT);
    Timeout = read.Count("Timeout", defaults.Timeout, MIN_TIMEOUT, MAX_TIMEOUT);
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
