#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// The user's choices for a collection run, kept in the settings file beside the executable (or,
// for an installed program, in the user's configuration folder).
// Flags are tested for zero or non-zero only; a new record is all zero and empty and means
// something only once loaded or copied from a loaded one.
struct FaviconSettings {
    std::int32_t AnalyzeHtml = 0;
    std::int32_t DefaultFolder = 0;
    std::int32_t SaveFaviconURL = 0;
    std::int32_t UseUserFolder = 0;
    std::string UserFolder;
    std::uint32_t Connect = 0;
    std::uint32_t Timeout = 0;
    std::int32_t CreateLog = 0;
    std::int32_t AnalyzeFound = 0;
    std::int32_t UseOutputFolder = 0;
    std::string OutputFolder;
    // Whether each favorite is shown in the file manager with its icon.
    std::int32_t ShowFileManagerIcon = 0;

    static constexpr std::uint32_t MIN_CONNECT = 1;
    static constexpr std::uint32_t MAX_CONNECT = 16;
    static constexpr std::uint32_t MIN_TIMEOUT = 1;
    static constexpr std::uint32_t MAX_TIMEOUT = 600;
    // The longest path the system takes, in bytes, without its terminator.
    static constexpr std::size_t FOLDER_MAX_BYTES = 4095;

    // What a missing settings file gives: the default folders searched, the pages analysed, also
    // those whose shortcut records an icon URL, the icons shown in the file manager,
    // 4 connections, 10 seconds.
    static FaviconSettings Defaults();

    // The settings file: the executable's path with the extension ".ini" while the program's
    // folder is writable, else qelvari.ini in $XDG_CONFIG_HOME/qelvari.
    static std::filesystem::path DefaultFile();

    // Fills the record from the file; a missing file or key gives that key's default. A value
    // that is no number gives the default, one out of range the nearest value in range; each
    // such value is named in corrections (key, value read, value used), when given.
    void Load() { Load(DefaultFile()); }
    void Load(const std::filesystem::path& file, std::vector<std::string>* corrections = nullptr);

    // Writes every key; a failed write leaves the old file whole and returns the reason.
    [[nodiscard]] std::error_code Save() const { return Save(DefaultFile()); }
    [[nodiscard]] std::error_code Save(const std::filesystem::path& file) const;

    // The folder to search and the output folder as the run uses them: a leading "~/" is the
    // user's home folder.
    std::string UserFolderPath() const;
    std::string OutputFolderPath() const;

    // The current user's Favorites folder; false, with path unchanged, when there is none.
    static bool GetDefaultFavoritesFolder(std::string& path);

    // Appends the record's summary, 8 to 13 lines in Japanese, to the caller's list.
    void BuildSettingsSummary(std::vector<std::string>& lines) const;

    bool operator==(const FaviconSettings&) const = default;
};
