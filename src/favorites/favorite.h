#pragma once

#include "tarn/platform/file_identity.h"

#include <cstddef>
#include <optional>
#include <string>

// A shortcut's values are read as through an 8192-byte buffer: a longer one is cut to this.
inline constexpr std::size_t SHORTCUT_VALUE_MAX_LENGTH = 8191;

enum class FavoriteKind {
    InternetShortcut, // *.url: [InternetShortcut] URL and IconFile
    LinkFile,         // *.desktop with Type=Link: [Desktop Entry] URL and Icon
};

// What the scan read of one favorite, carried to the worker and to the write, so that the file
// is read once and only the file that was read is ever written.
struct Favorite {
    std::string path;
    FavoriteKind kind = FavoriteKind::InternetShortcut;
    // Which file was read, and in which state; nullopt when it could not be read.
    std::optional<tarn::FileIdentity> identity;
    // The page's address, empty when missing.
    std::string pageUrl;
    // The icon URL recorded in a shortcut, empty when missing (a Link file's Icon names a
    // picture on this machine, never an icon URL).
    std::string iconFile;
};
